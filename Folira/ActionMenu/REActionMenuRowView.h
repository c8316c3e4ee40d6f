#pragma once

#include "MenuItemWithAccessory.h"
#include "OsDeclView.h"

#include <memory>

class ActionMenuHandler;

// The face of every action-menu row: the label on the leading side and the
// accessory in its own column, padded, on the menu material, in a rounded
// capsule that fades its content and shrinks a little while pressed.
struct REActionMenuButtonStyle {
    OsFloat accessoryWidth { 44 };
    OsFloat width { 0 };
    OsFloat height { 0 };
    OsDeclView view;

    static constexpr OsFloat cornerRadius = 16;
    // 0.99 at rest, 0.96 pressed (1 under reduce motion).
    static OsFloat scale(bool isPressed, bool reduceMotion);
    // The accessory column's width at a text size (44 at the default size).
    static OsFloat scaledAccessoryWidth(OsContentSizeCategory);

    OsDeclView operator()(OsDeclButtonStyleConfiguration const&) const;
};

// Grows a menu item by 8 points of its width while a pointer hovers it.
struct HoverActionMenuItem : OsDeclComponentOf<HoverActionMenuItem> {
    OsDeclView content;
    OsFloat buttonWidth { 0 };
    static OsFloat hoverScale(OsFloat buttonWidth) { return buttonWidth > 0 ? (buttonWidth + 8) / buttonWidth : 1; }
    OsDeclView body(OsDeclContext&) const override;
};

// One row of the action menu: a button with the item's title and accessory
// that runs the item's action with the menu's handler; invisible but still
// laid out while hidden.
struct REActionMenuRowView : OsDeclComponentOf<REActionMenuRowView> {
    MenuItemWithAccessory item;
    OsFloat width { 0 };
    OsFloat height { 0 };
    std::weak_ptr<ActionMenuHandler> actionHandler;
    OsDeclBinding<bool> hidden;

    OsDeclView body(OsDeclContext&) const override;
};
