#pragma once

#include "OsTextLayout.h"
#include "OsView.h"

#include <optional>
#include <string>

// A view that shows a line or more of text, laid out with the platform's
// fonts and centred vertically in its bounds. Its accessibility label is the
// text unless one was set.
class OsLabel : public OsView {
public:
    static std::shared_ptr<OsLabel> create(std::string text = {}, OsRect frame = OsRectZero);

    std::string const& text() const { return m_text; }
    void setText(std::string);
    // Attributed text replaces the text (and its font, colour and alignment
    // where its runs set them).
    std::optional<OsAttributedString> const& attributedText() const { return m_attributedText; }
    void setAttributedText(std::optional<OsAttributedString>);
    // Unset: the label colour.
    std::optional<OsColor> textColor() const { return m_textColor; }
    void setTextColor(std::optional<OsColor>);
    // Unset: the system font of 17 points.
    OsFont font() const { return m_font.value_or(OsFont::systemFontOfSize(17)); }
    void setFont(std::optional<OsFont>);
    OsTextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(OsTextAlignment);
    OsLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(OsLineBreakMode);
    // 0: as many lines as the text needs.
    int64_t numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int64_t);

    // Whether the text does not fit the bounds as laid out now.
    bool isTextTruncated() const;

    std::string accessibilityLabel() const override;
    bool isAccessibilityElement() const override { return true; }
    OsSize sizeThatFits(OsSize) const override;
    // The text's own size, measured with its fonts (one line per paragraph
    // unless the bounds' width wraps a multi-line label).
    OsSize intrinsicContentSize() const override;
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;
    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsLabel(OsRect frame) : OsView(frame) { }

private:
    OsAttributedString displayedText() const;
    OsTextLayout layoutFor(double width) const;

    std::string m_text;
    std::optional<OsAttributedString> m_attributedText;
    std::optional<OsColor> m_textColor;
    std::optional<OsFont> m_font;
    OsTextAlignment m_textAlignment { OsTextAlignment::Natural };
    OsLineBreakMode m_lineBreakMode { OsLineBreakMode::ByTruncatingTail };
    int64_t m_numberOfLines { 1 };
};
