#pragma once

#include "OsDeclView.h"

#include <memory>

class ActionMenuHandler;

// The action menu's bookmark button: the outline or filled bookmark, white
// on red while the page is bookmarked. A press asks the handler to toggle
// the bookmark and close the menu; the state updates the binding.
struct MenuBookmarkItem : OsDeclComponentOf<MenuBookmarkItem> {
    OsDeclBinding<bool> bookmarked;
    OsFloat width { 0 };
    OsFloat height { 0 };
    std::weak_ptr<ActionMenuHandler> handler;

    OsDeclView body(OsDeclContext&) const override;
};
