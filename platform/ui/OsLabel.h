#pragma once

#include "OsView.h"

#include <optional>
#include <string>

// A view that shows a line or more of text. Its accessibility label is the
// text unless one was set.
class OsLabel : public OsView {
public:
    static std::shared_ptr<OsLabel> create(std::string text = {}, OsRect frame = OsRectZero);

    std::string const& text() const { return m_text; }
    void setText(std::string);
    std::optional<OsColor> textColor() const { return m_textColor; }
    void setTextColor(std::optional<OsColor> color) { m_textColor = color; }
    int64_t numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int64_t lines) { m_numberOfLines = lines; }

    std::string accessibilityLabel() const override;
    bool isAccessibilityElement() const override { return true; }
    // An estimate: the headless screen measures text at 8 points per
    // character and 20 points per line.
    OsSize sizeThatFits(OsSize) const override;
    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsLabel(OsRect frame) : OsView(frame) { }

private:
    std::string m_text;
    std::optional<OsColor> m_textColor;
    int64_t m_numberOfLines { 1 };
};
