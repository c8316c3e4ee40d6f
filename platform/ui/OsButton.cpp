#include "OsButton.h"

#include "OsGraphicsContext.h"
#include "OsRenderer.h"
#include "OsTextLayout.h"

#include <cmath>

namespace OsButtonDetail {
inline constexpr double imageTitleSpacing = 6;
}

std::shared_ptr<OsButton> OsButton::create(std::string title, OsRect frame)
{
    std::shared_ptr<OsButton> button(new OsButton(frame));
    button->m_title = std::move(title);
    return button;
}

OsButton::OsButton(OsRect frame)
    : OsControl(frame)
{
    // Touch up inside runs the button's actions, as a tap would.
    addActionForControlEvents([](OsControl& control, OsEvent const*) { static_cast<OsButton&>(control).runActions(); }, OsControlEventTouchUpInside);
}

void OsButton::runActions()
{
    auto keepAlive = sharedAs<OsButton>();
    auto actions = m_actions;
    for (auto& action : actions)
        action(*this);
    OsView::accessibilityActivate();
}

void OsButton::setTitle(std::string title)
{
    m_title = std::move(title);
    setNeedsDisplay();
}

void OsButton::setTitleColor(std::optional<OsColor> color)
{
    m_titleColor = color;
    setNeedsDisplay();
}

void OsButton::setTitleFont(std::optional<OsFont> font)
{
    m_titleFont = std::move(font);
    setNeedsDisplay();
}

void OsButton::setImage(std::optional<OsImage> image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void OsButton::setContentEdgeInsets(OsEdgeInsets insets)
{
    m_contentEdgeInsets = insets;
    setNeedsDisplay();
}

void OsButton::addAction(std::function<void(OsButton&)> action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

bool OsButton::sendActions()
{
    return sendActionsForControlEvents(OsControlEventTouchUpInside | OsControlEventPrimaryActionTriggered);
}

bool OsButton::accessibilityActivate()
{
    return sendActions();
}

std::string OsButton::accessibilityLabel() const
{
    std::string label = OsView::accessibilityLabel();
    return label.empty() ? m_title : label;
}

OsSize OsButton::sizeThatFits(OsSize) const
{
    OsSize content;
    if (!m_title.empty())
        content = OsTextLayout(m_title, titleFont()).size();
    if (m_image && !m_image->isEmpty()) {
        OsSize image = m_image->size();
        content.width += image.width + (m_title.empty() ? 0 : OsButtonDetail::imageTitleSpacing);
        content.height = std::max(content.height, image.height);
    }
    double width = std::ceil(content.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right);
    double height = std::max(44.0, std::ceil(content.height + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom));
    return { width, height };
}

void OsButton::drawRect(OsGraphicsContext& context, OsRect const& bounds)
{
    OsColor color = isEnabled() ? OsRenderer::resolvedColor(m_titleColor.value_or(tintColor()))
                              : OsRenderer::resolvedColor(OsColor::tertiaryLabelColor());
    if (isHighlighted())
        color = color.withAlphaComponent(color.alpha * 0.3);
    OsRect content = bounds.insetBy(m_contentEdgeInsets);
    if (content.isNull())
        content = bounds;
    std::optional<OsTextLayout> title;
    OsSize titleSize;
    if (!m_title.empty()) {
        OsTextAttributes attributes;
        attributes.font = titleFont();
        attributes.color = color;
        OsParagraphStyle paragraph;
        paragraph.lineBreakMode = OsLineBreakMode::ByTruncatingMiddle;
        attributes.paragraphStyle = paragraph;
        double imageWidth = m_image && !m_image->isEmpty() ? m_image->size().width + OsButtonDetail::imageTitleSpacing : 0;
        title.emplace(OsAttributedString(m_title, attributes), std::max(1.0, content.width() - imageWidth), 1);
        titleSize = title->size();
    }
    OsSize imageSize = m_image && !m_image->isEmpty() ? m_image->size() : OsSize {};
    double spacing = (imageSize.width > 0 && title) ? OsButtonDetail::imageTitleSpacing : 0;
    double total = imageSize.width + spacing + titleSize.width;
    double x = content.midX() - total / 2;
    if (imageSize.width > 0) {
        OsImage image = *m_image;
        context.saveGState();
        if (isHighlighted())
            context.setAlpha(0.3);
        if (!isEnabled() && image.drawsAsTemplate())
            image = image.imageWithTintColor(color, OsImageRenderingMode::AlwaysTemplate);
        context.drawImage(image, { x, content.midY() - imageSize.height / 2, imageSize.width, imageSize.height }, color);
        context.restoreGState();
        x += imageSize.width + spacing;
    }
    if (title)
        title->draw(context, { x, content.midY() - titleSize.height / 2 }, color);
}

void OsButton::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (!m_title.empty() && m_title != accessibilityLabel())
        out += " title=" + dumpQuoted(m_title);
    if (!isEnabled())
        out += " disabled";
}
