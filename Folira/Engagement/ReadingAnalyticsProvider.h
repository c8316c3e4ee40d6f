#pragma once

#include "OsObject.h"

#include <cstdint>

// Reading analytics of one open book: the annotation-action event (view type
// 2 for a bookmark, 4 for a highlight; view action 5, view location 2).
class ReadingAnalyticsProvider : public OsObject {
public:
    virtual void submitReadingActionEvent(int64_t viewType, bool isWantListAdd) = 0;
};
