#pragma once

#include "OsDeclView.h"

#include <memory>
#include <string>

class ActionMenuHandler;
class REActionMenuState;

// What the action menu hands its page scrubber: the menu state, the glyph
// of its contents button, the handler, and its extents along and across its
// axis with the size of one menu row.
struct ActionMenuScrubberArguments {
    std::shared_ptr<REActionMenuState> actionMenuState;
    std::string glyph;
    std::weak_ptr<ActionMenuHandler> actionHandler;
    OsFloat accessoryWidth { 44 };
    OsFloat length { 0 };
    OsFloat secondaryLength { 0 };
    OsSize menuRowSize {};
    bool vertical { false };
};

// The page scrubber in the action menu's scrubber slot.
OsDeclView makeActionMenuScrubber(ActionMenuScrubberArguments const&);
