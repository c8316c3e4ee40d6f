#include "OsLabel.h"

#include "OsGraphicsContext.h"
#include "OsRenderer.h"

#include <cmath>

std::shared_ptr<OsLabel> OsLabel::create(std::string text, OsRect frame)
{
    std::shared_ptr<OsLabel> label(new OsLabel(frame));
    label->m_text = std::move(text);
    return label;
}

void OsLabel::setText(std::string text)
{
    m_text = std::move(text);
    m_attributedText.reset();
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void OsLabel::setAttributedText(std::optional<OsAttributedString> text)
{
    m_attributedText = std::move(text);
    if (m_attributedText)
        m_text = m_attributedText->string();
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void OsLabel::setTextColor(std::optional<OsColor> color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void OsLabel::setFont(std::optional<OsFont> font)
{
    m_font = std::move(font);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void OsLabel::setTextAlignment(OsTextAlignment alignment)
{
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void OsLabel::setLineBreakMode(OsLineBreakMode mode)
{
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

void OsLabel::setNumberOfLines(int64_t lines)
{
    m_numberOfLines = std::max<int64_t>(0, lines);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

OsAttributedString OsLabel::displayedText() const
{
    OsTextAttributes base;
    base.font = font();
    base.color = m_textColor.value_or(OsColor::labelColor());
    OsParagraphStyle paragraph;
    paragraph.alignment = m_textAlignment;
    paragraph.lineBreakMode = m_lineBreakMode;
    base.paragraphStyle = paragraph;
    if (!m_attributedText)
        return OsAttributedString(m_text, base);
    // The label's own values under the runs' attributes.
    OsAttributedString text(m_attributedText->string(), base);
    for (auto const& run : m_attributedText->runs())
        text.addAttributes(run.attributes, run.location, run.length);
    return text;
}

OsTextLayout OsLabel::layoutFor(double width) const
{
    OsAttributedString text = displayedText();
    // Colours are resolved for the appearance being drawn.
    for (auto const& run : std::vector<OsAttributedString::Run>(text.runs())) {
        OsTextAttributes attributes = run.attributes;
        bool changed = false;
        if (attributes.color && attributes.color->isDynamic()) {
            attributes.color = OsRenderer::resolvedColor(*attributes.color);
            changed = true;
        }
        if (attributes.backgroundColor && attributes.backgroundColor->isDynamic()) {
            attributes.backgroundColor = OsRenderer::resolvedColor(*attributes.backgroundColor);
            changed = true;
        }
        if (changed)
            text.setAttributes(attributes, run.location, run.length);
    }
    return OsTextLayout(text, width, m_numberOfLines);
}

bool OsLabel::isTextTruncated() const
{
    OsRect bounds = this->bounds();
    OsTextLayout layout = layoutFor(bounds.width());
    return layout.isTruncated() || layout.size().height > bounds.height() + 0.5;
}

OsSize OsLabel::sizeThatFits(OsSize size) const
{
    double width = size.width > 0 ? size.width : INFINITY;
    OsSize measured = layoutFor(width).size();
    return { std::ceil(measured.width), std::ceil(measured.height) };
}

OsSize OsLabel::intrinsicContentSize() const
{
    double width = m_numberOfLines != 1 && bounds().width() > 0 ? bounds().width() : INFINITY;
    OsSize measured = layoutFor(width).size();
    return { std::ceil(measured.width), std::ceil(measured.height) };
}

void OsLabel::drawRect(OsGraphicsContext& context, OsRect const& bounds)
{
    if (m_text.empty())
        return;
    OsTextLayout layout = layoutFor(bounds.width());
    double height = layout.size().height;
    double y = bounds.minY() + (bounds.height() - height) / 2;
    layout.draw(context, { bounds.minX(), y }, OsRenderer::resolvedColor(OsColor::labelColor()));
}

std::string OsLabel::accessibilityLabel() const
{
    std::string label = OsView::accessibilityLabel();
    return label.empty() ? m_text : label;
}

void OsLabel::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (!m_text.empty() && m_text != accessibilityLabel())
        out += " text=" + dumpQuoted(m_text);
}
