#pragma once

#include "MWUILibraryItemStateCenter.h"

// One store item's library state; the store UI sees everything but the
// family-purchase mark.
struct RDLibraryItemState : MWUILibraryItemState {
    bool isFamilyPurchase { false };
    bool operator==(RDLibraryItemState const&) const = default;
};

// The names the script application's simulation calls accept; a name the
// table lacks stands for 0.
uint64_t RDLibraryItemStateLibraryValueForName(std::string const& name);
uint64_t RDLibraryItemStateDownloadValueForName(std::string const& name);
