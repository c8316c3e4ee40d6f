#include "ToolbarStyleButton.h"

#include "OsAccessibilitySettings.h"
#include "OsLayer.h"
#include "OsPinchGestureRecognizer.h"

ToolbarStyleButtonBase::ToolbarStyleButtonBase(OsRect frame)
    : OsButton(frame)
{
}

void ToolbarStyleButtonBase::finishCreation()
{
    std::weak_ptr<ToolbarStyleButtonBase> weakSelf = std::static_pointer_cast<ToolbarStyleButtonBase>(shared_from_this());
    m_hoverRecognizer = OsHoverGestureRecognizer::create([weakSelf](OsGestureRecognizer& recognizer) {
        if (auto self = weakSelf.lock())
            self->didHover(recognizer);
    });
    addGestureRecognizer(m_hoverRecognizer);
}

void ToolbarStyleButtonBase::didHover(OsGestureRecognizer& recognizer)
{
    switch (recognizer.state()) {
    case OsGestureRecognizerState::Began:
    case OsGestureRecognizerState::Changed:
        setIsHovering(true);
        break;
    case OsGestureRecognizerState::Ended:
    case OsGestureRecognizerState::Cancelled:
        setIsHovering(false);
        break;
    default:
        break;
    }
}

std::shared_ptr<ToolbarStyleButton> ToolbarStyleButton::create(OsRect frame)
{
    auto button = std::shared_ptr<ToolbarStyleButton>(new ToolbarStyleButton(frame));
    button->finishCreation();
    button->addSubview(button->m_highlightView);
    return button;
}

ToolbarStyleButton::ToolbarStyleButton(OsRect frame)
    : ToolbarStyleButtonBase(frame)
    , m_highlightView(OsView::create(frame))
{
    m_highlightView->setBackgroundColor(OsColor::clearColor());
    m_highlightView->layer()->setCornerRadius(highlightCornerRadius);
    m_highlightView->layer()->setCornerCurve(OsCornerCurve::Continuous);
    // Touches reach the button through the plate.
    m_highlightView->setUserInteractionEnabled(false);
}

void ToolbarStyleButton::layoutSubviews()
{
    ToolbarStyleButtonBase::layoutSubviews();
    m_highlightView->setFrame(bounds());
}

OsColor ToolbarStyleButton::highlightColor() const
{
    if (!isHighlighted() && !isSelected() && !isHovering())
        return OsColor::clearColor();
    bool light = traitCollection().userInterfaceStyle == OsUserInterfaceStyle::Light;
    double alpha = isHovering() ? hoveringAlphaDelta : 0;
    if (isHighlighted())
        alpha += OsAccessibilitySettings::isReduceTransparencyEnabled() ? highlightedTransparencyReducedDelta : highlightedTransparencyNormalDelta;
    if (isSelected())
        alpha += selectedAlphaDelta;
    return OsColor::colorWithWhite(light ? lightInitialWhite : darkInitialWhite, alpha);
}

void ToolbarStyleButton::setIsHovering(bool hovering)
{
    ToolbarStyleButtonBase::setIsHovering(hovering);
    m_highlightView->setBackgroundColor(highlightColor());
}

std::shared_ptr<ToolbarStyleVolumeButton> ToolbarStyleVolumeButton::create(OsRect frame)
{
    auto button = std::shared_ptr<ToolbarStyleVolumeButton>(new ToolbarStyleVolumeButton(frame));
    button->finishCreation();
    return button;
}

void ToolbarStyleVolumeButton::setIsHovering(bool hovering)
{
    ToolbarStyleButtonBase::setIsHovering(hovering);
    setTintColor(hovering ? OsColor::secondaryLabelColor() : OsColor::tertiaryLabelColor());
}
