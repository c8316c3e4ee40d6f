#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsObservableObject.h"

#include <memory>
#include <vector>

class OsLog;

// The screen rectangles (in window coordinates) in which the gestures that
// close the open book may not begin: the action menu registers its panel
// while it is open, so that a downward swipe on the menu does not close the
// book. One per open book, shared by the reader container and the menu.
// Main thread only.
class CloseGestureManager : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<CloseGestureManager> create() { return std::shared_ptr<CloseGestureManager>(new CloseGestureManager); }
    std::string className() const override { return "CloseGestureManager"; }

    std::vector<OsRect> const& disallowedRects() const { return m_disallowedRects; }
    // Registers a rectangle; one already registered is left as it is.
    void disallow(OsRect);
    // Unregisters the first equal rectangle; an unknown one is only logged.
    void allow(OsRect);
    // Whether a point falls in none of the rectangles.
    bool allowsGestureAt(OsPoint) const;

    static OsLog const& logger();

private:
    CloseGestureManager() = default;
    std::vector<OsRect> m_disallowedRects;
};
