#pragma once

#include "OsGeometry.h"
#include "OsObject.h"

#include <memory>
#include <vector>

// Where the reader's close gestures may not start: the reader's controls
// report their frames here (in the container view's coordinates) so that a
// drag or swipe that begins on them stays theirs. Main thread.
class CloseGestureManager : public OsObject {
public:
    static std::shared_ptr<CloseGestureManager> create(std::vector<OsRect> disallowedRects = {})
    {
        auto manager = std::shared_ptr<CloseGestureManager>(new CloseGestureManager);
        manager->disallowedRects = std::move(disallowedRects);
        return manager;
    }

    std::vector<OsRect> disallowedRects;

    std::string className() const override { return "Folira.CloseGestureManager"; }

private:
    CloseGestureManager() = default;
};
