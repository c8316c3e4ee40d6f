#pragma once

#include "OsButton.h"

#include <memory>

class OsGestureRecognizer;
class OsHoverGestureRecognizer;

// A button that follows a hovering pointer. It is an accessibility element
// exactly while it is shown; setting that flag changes nothing.
class ToolbarStyleButtonBase : public OsButton {
public:
    std::shared_ptr<OsHoverGestureRecognizer> const& hoverRecognizer() const { return m_hoverRecognizer; }
    void setHoverRecognizer(std::shared_ptr<OsHoverGestureRecognizer> recognizer) { m_hoverRecognizer = std::move(recognizer); }
    bool isHovering() const { return m_isHovering; }
    // Subclasses restyle here.
    virtual void setIsHovering(bool hovering) { m_isHovering = hovering; }
    // Began or changed: hovering; ended or cancelled: not; possible and
    // failed change nothing.
    void didHover(OsGestureRecognizer&);
    bool isAccessibilityElement() const override { return !isHidden(); }

protected:
    explicit ToolbarStyleButtonBase(OsRect frame);
    // Attaches the hover recogniser once the button is owned.
    void finishCreation();

private:
    std::shared_ptr<OsHoverGestureRecognizer> m_hoverRecognizer;
    bool m_isHovering { false };
};

// Lights a rounded plate across its bounds while hovered, pressed or
// selected: black in the light style, white otherwise, more opaque for each.
// The plate is recomputed on hover changes only.
class ToolbarStyleButton : public ToolbarStyleButtonBase {
public:
    static std::shared_ptr<ToolbarStyleButton> create(OsRect frame = OsRectZero);

    std::shared_ptr<OsView> const& highlightView() const { return m_highlightView; }
    OsColor highlightColor() const;
    void setIsHovering(bool hovering) override;
    void layoutSubviews() override;

    OsFloat const highlightCornerRadius = 6;
    OsFloat const lightInitialWhite = 0;
    OsFloat const darkInitialWhite = 1;
    OsFloat const hoveringAlphaDelta = 0.05;
    OsFloat const highlightedTransparencyReducedDelta = 0.15;
    OsFloat const highlightedTransparencyNormalDelta = 0.05;
    OsFloat const selectedAlphaDelta = 0.05;

private:
    explicit ToolbarStyleButton(OsRect frame);
    std::shared_ptr<OsView> m_highlightView;
};

// Brightens its tint while hovered: secondary label colour, tertiary when not.
class ToolbarStyleVolumeButton : public ToolbarStyleButtonBase {
public:
    static std::shared_ptr<ToolbarStyleVolumeButton> create(OsRect frame = OsRectZero);
    void setIsHovering(bool hovering) override;

private:
    explicit ToolbarStyleVolumeButton(OsRect frame) : ToolbarStyleButtonBase(frame) { }
};
