#include "OsLabel.h"

#include <algorithm>

std::shared_ptr<OsLabel> OsLabel::create(std::string text, OsRect frame)
{
    std::shared_ptr<OsLabel> label(new OsLabel(frame));
    label->m_text = std::move(text);
    return label;
}

void OsLabel::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsLayout();
}

std::string OsLabel::accessibilityLabel() const
{
    std::string label = OsView::accessibilityLabel();
    return label.empty() ? m_text : label;
}

OsSize OsLabel::sizeThatFits(OsSize) const
{
    size_t characters = 0;
    size_t longest = 0;
    size_t lines = 1;
    for (unsigned char c : m_text) {
        if (c == '\n') {
            ++lines;
            characters = 0;
            continue;
        }
        if ((c & 0xC0) != 0x80) // count code points, not bytes
            longest = std::max(longest, ++characters);
    }
    if (m_numberOfLines > 0)
        lines = std::min<size_t>(lines, size_t(m_numberOfLines));
    return { double(longest) * 8, double(lines) * 20 };
}

void OsLabel::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (!m_text.empty() && m_text != accessibilityLabel())
        out += " text=" + dumpQuoted(m_text);
}
