#pragma once

#include "BookReaderOverlay.h"
#include "OsGeometry.h"

// The reader's event handler (the reader presenter): what the reader's
// views hand it when a person acts on the page.
class BookReaderEventHandling {
public:
    virtual ~BookReaderEventHandling() = default;
    // A tap at a point of the page-turn view: turns one spread forward or
    // back by where it lands.
    virtual void handleTap(OsPoint location) { handleTapAtX(location.x); }
    // A tap on the page area, x in the content view's coordinates.
    virtual void handleTapAtX(double) { }
    virtual void handleRootActionButtonTap() { }
    virtual void presentSheet(BookReaderOverlay::Sheet const&) { }
};
