#pragma once

#include "OsGeometry.h"

// Carries out the action menu's commands (the reader presenter).
class ActionMenuHandler {
public:
    virtual ~ActionMenuHandler() = default;
    virtual void showLibrary() = 0;
    virtual void showSearchFocussingSearchField(bool focus) = 0;
    virtual void showTableOfContents() = 0;
    virtual void showBookmarks() = 0;
    virtual void showSettings() = 0;
    virtual void shareBook() = 0;
    virtual void toggleBookmarkAndDismissActionMenu() = 0;
    virtual void updateSampleHeaderHeight(OsFloat height) = 0;
};
