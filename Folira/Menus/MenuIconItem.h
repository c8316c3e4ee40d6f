#pragma once

#include "IconButtonStyle.h"
#include "OsDeclView.h"

#include <functional>
#include <memory>

class ActionMenuHandler;

// An icon button of the action menu's icon bar: one image on the menu
// material; a tap runs the action with the menu's handler (none once it
// went away). Reads the chrome style from the environment.
struct MenuIconItem : OsDeclComponentOf<MenuIconItem> {
    IconImage image;
    OsFloat width { 0 };
    OsFloat height { 0 };
    std::weak_ptr<ActionMenuHandler> handler;
    std::function<void(std::shared_ptr<ActionMenuHandler> const&)> action;

    OsDeclView body(OsDeclContext&) const override;
};

// What an animated toggle plays: the animation package, and the playback
// times at which its on and its off states end.
struct BrisaViewConfig {
    std::string brisa;
    double onTimeEnd { 0 };
    double offTimeEnd { 0 };
    bool operator==(BrisaViewConfig const&) const = default;
};

// An animated toggle of the action menu's icon bar. The platform has no
// player for the animation packages, so the two end states are drawn as
// their symbols: the closed lock while on, the open one while off.
struct MenuBrisaItem : OsDeclComponentOf<MenuBrisaItem> {
    OsDeclBinding<bool> isOn;
    BrisaViewConfig brisaViewConfig;
    OsFloat width { 0 };
    OsFloat height { 0 };
    std::weak_ptr<ActionMenuHandler> handler;
    std::function<void(std::shared_ptr<ActionMenuHandler> const&)> action;

    OsDeclView body(OsDeclContext&) const override;
};
