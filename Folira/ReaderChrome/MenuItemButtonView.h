#pragma once

#include "OsColor.h"
#include "OsDeclView.h"

#include <optional>

// The application's "sliderFill" colour: the on-state highlight of menu
// buttons and the filled part of sliders.
OsColor sliderFillColor();

// The translucent material behind a menu button or row: the chrome style's
// fill over a platform blur of the primary or secondary kind.
struct MenuMaterial : OsDeclComponentOf<MenuMaterial> {
    OsDeclView content;
    bool primary { true };
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView menuMaterial(OsDeclView content, bool primary);

// A clear colour carrying the menu material: fills its space with it.
struct MenuButtonMaterialView : OsDeclComponentOf<MenuButtonMaterialView> {
    bool primary { true };
    explicit MenuButtonMaterialView(bool p) : primary(p) { }
    bool operator==(MenuButtonMaterialView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};

// The face of one menu button: a rounded tile of the menu material with an
// optional on highlight and fill, the content on top, and a small press
// effect (the content fades, the tile shrinks a little).
struct MenuItemButtonView : OsDeclComponentOf<MenuItemButtonView> {
    OsDeclView content;
    OsFloat width { 0 };
    OsFloat height { 0 };
    bool isPressed { false };
    bool isOn { false };
    std::optional<OsColor> foregroundColor;

    static constexpr OsFloat cornerRadius = 16;
    // Not pressed the view is drawn at 0.99, so that a press is the step
    // from 0.99 to 0.96 (none under reduce motion).
    static OsFloat scale(bool isPressed, bool reduceMotion);
    static OsDeclAnimation pressAnimation(bool isPressed);
    OsDeclView body(OsDeclContext&) const override;
};

// Times one row of the action menu: a spring delayed by the row's place,
// so that rows changing together appear one after another.
struct RowFadeCascadeAnimation : OsDeclComponentOf<RowFadeCascadeAnimation> {
    OsDeclView content;
    int64_t index { 0 };
    bool ascending { true };
    static OsDeclAnimation animation(int64_t index);
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView rowFadeCascadeAnimation(OsDeclView content, int64_t index, bool ascending);
