#pragma once

#include "OsControl.h"
#include "OsFont.h"
#include "OsImage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A tappable view with a title and an optional image, drawn as the
// platform's plain system button: the image then the title, centred, in the
// tint colour (grey when disabled, dimmed while highlighted). A touch that
// ends inside it (or accessibilityActivate) runs its actions in the order
// added, while the button is enabled.
class OsButton : public OsControl {
public:
    static std::shared_ptr<OsButton> create(std::string title = {}, OsRect frame = OsRectZero);

    std::string const& title() const { return m_title; }
    void setTitle(std::string);
    // Unset: the tint colour.
    std::optional<OsColor> titleColor() const { return m_titleColor; }
    void setTitleColor(std::optional<OsColor>);
    // Unset: the system font of 17 points.
    OsFont titleFont() const { return m_titleFont.value_or(OsFont::systemFontOfSize(17)); }
    void setTitleFont(std::optional<OsFont>);
    std::optional<OsImage> const& image() const { return m_image; }
    void setImage(std::optional<OsImage>);
    OsEdgeInsets contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(OsEdgeInsets);

    void addAction(std::function<void(OsButton&)>);
    // Runs the actions as a tap would; false when the button is disabled.
    bool sendActions();

    std::string accessibilityLabel() const override;
    bool isAccessibilityElement() const override { return true; }
    bool accessibilityActivate() override;
    OsSize sizeThatFits(OsSize) const override;
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;
    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsButton(OsRect frame);

private:
    void runActions();
    std::string m_title;
    std::optional<OsColor> m_titleColor;
    std::optional<OsFont> m_titleFont;
    std::optional<OsImage> m_image;
    OsEdgeInsets m_contentEdgeInsets { 6, 12, 6, 12 };
    std::vector<std::function<void(OsButton&)>> m_actions;
};
