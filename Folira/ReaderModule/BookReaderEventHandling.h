#pragma once

#include "OsGeometry.h"

// The reader's event handler (the reader presenter): what the reader's
// views hand it when a person acts on the page.
class BookReaderEventHandling {
public:
    virtual ~BookReaderEventHandling() = default;
    // A tap at a point of the page-turn view: turns one spread forward or
    // back by where it lands.
    virtual void handleTap(OsPoint location) = 0;
};
