#pragma once

#include "BEBookLayoutMode.h"
#include "OsPublisher.h"

// The current layout mode of an open book.
class BookLayoutModeProviding {
public:
    virtual ~BookLayoutModeProviding() = default;
    virtual BEBookLayoutMode layoutMode() const = 0;
    // Every change of the mode.
    virtual OsPublisher<BEBookLayoutMode> layoutModePublisher() const = 0;
};

class BookLayoutModeManaging : public BookLayoutModeProviding {
public:
    // A different mode is stored and sent; an equal one changes nothing.
    virtual void updateLayoutMode(BEBookLayoutMode) = 0;
};
