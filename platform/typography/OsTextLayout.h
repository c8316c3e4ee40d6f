#pragma once

#include "OsColor.h"
#include "OsFont.h"
#include "OsGeometry.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OsGraphicsContext;

// Raw values are the platform's.
enum class OsTextAlignment : int64_t { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class OsLineBreakMode : int64_t {
    ByWordWrapping = 0, ByCharWrapping = 1, ByClipping = 2, ByTruncatingHead = 3, ByTruncatingTail = 4, ByTruncatingMiddle = 5,
};
enum class OsUnderlineStyle : int64_t { None = 0, Single = 1, Thick = 2, Double = 9 };

struct OsParagraphStyle {
    OsTextAlignment alignment { OsTextAlignment::Natural };
    OsLineBreakMode lineBreakMode { OsLineBreakMode::ByWordWrapping };
    double lineSpacing { 0 };        // extra space between lines
    double paragraphSpacing { 0 };   // extra space after a paragraph
    double firstLineHeadIndent { 0 };
    double headIndent { 0 };
    double lineHeightMultiple { 0 }; // 0: the font's own
    bool operator==(OsParagraphStyle const&) const = default;
};

// The attributes of a run of text. Unset values fall back to the layout's
// defaults (system font of 17 points, label colour).
struct OsTextAttributes {
    std::optional<OsFont> font;
    std::optional<OsColor> color;
    std::optional<OsColor> backgroundColor;
    std::optional<double> kern;
    std::optional<double> baselineOffset;
    OsUnderlineStyle underlineStyle { OsUnderlineStyle::None };
    OsUnderlineStyle strikethroughStyle { OsUnderlineStyle::None };
    std::optional<OsColor> underlineColor;
    std::optional<std::string> link;
    std::optional<OsParagraphStyle> paragraphStyle;

    // The set values of other replace these.
    void merge(OsTextAttributes const& other);
    bool operator==(OsTextAttributes const&) const = default;
};

// Text with attributes over ranges. Locations and lengths count UTF-16
// units, as the platform's strings do.
class OsAttributedString {
public:
    struct Run {
        size_t location { 0 };
        size_t length { 0 };
        OsTextAttributes attributes;
        bool operator==(Run const&) const = default;
    };

    OsAttributedString() = default;
    explicit OsAttributedString(std::string text, OsTextAttributes attributes = {});

    std::string const& string() const { return m_string; }
    size_t length() const { return m_length; }
    // Runs cover the text without gaps, in order.
    std::vector<Run> const& runs() const { return m_runs; }
    OsTextAttributes attributesAtIndex(size_t index) const;

    void append(OsAttributedString const&);
    // Replaces the attributes over the range (clamped to the text).
    void setAttributes(OsTextAttributes const&, size_t location, size_t length);
    // Adds the set values over the range, keeping the others.
    void addAttributes(OsTextAttributes const&, size_t location, size_t length);
    OsAttributedString attributedSubstring(size_t location, size_t length) const;

    bool operator==(OsAttributedString const&) const = default;

private:
    void splitAt(size_t location);
    void coalesce();

    std::string m_string;
    size_t m_length { 0 };
    std::vector<Run> m_runs;
};

struct OsTextLine {
    OsRect rect;          // in the layout's coordinates
    double baseline { 0 };
    size_t location { 0 }; // UTF-16
    size_t length { 0 };
};

// Text laid out with pango in a width (infinite: one line per paragraph),
// limited to a number of lines (0: as many as needed), wrapping or
// truncating as the paragraph style's line-break mode says.
class OsTextLayout {
public:
    OsTextLayout(OsAttributedString const&, double width = INFINITY, int64_t numberOfLines = 0);
    OsTextLayout(std::string const& text, OsFont const&, double width = INFINITY, int64_t numberOfLines = 0,
        OsLineBreakMode = OsLineBreakMode::ByWordWrapping, OsTextAlignment = OsTextAlignment::Natural);
    ~OsTextLayout();
    OsTextLayout(OsTextLayout&&) noexcept;

    // The size the text takes (its width is at most the layout's width).
    OsSize size() const;
    std::vector<OsTextLine> lines() const;
    bool isTruncated() const;
    double firstBaseline() const;
    // The UTF-16 index of the character nearest the point.
    size_t characterIndexAtPoint(OsPoint) const;

    // Draws with the top-left corner of the layout at origin (the width is
    // the layout's; alignment is within it).
    void draw(OsGraphicsContext&, OsPoint origin, std::optional<OsColor> defaultColor = std::nullopt) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Word and sentence boundaries and number formats, through ICU. Ranges count
// UTF-16 units.
struct OsTextRange {
    size_t location { 0 };
    size_t length { 0 };
    bool operator==(OsTextRange const&) const = default;
};
// The words (letters or numbers; spaces and punctuation left out).
std::vector<OsTextRange> OsTextWordRanges(std::string const& text, std::string const& locale = "");
std::vector<OsTextRange> OsTextSentenceRanges(std::string const& text, std::string const& locale = "");
size_t OsTextWordCount(std::string const& text, std::string const& locale = "");

enum class OsNumberFormatStyle : int64_t { Decimal = 1, Percent = 3 };
struct OsNumberFormat {
    OsNumberFormatStyle style { OsNumberFormatStyle::Decimal };
    int minimumFractionDigits { 0 };
    int maximumFractionDigits { 3 };
    bool usesGroupingSeparator { true };
    std::string locale; // "" is the process's locale
};
// A percent style formats 0.25 as "25%".
std::string OsFormatNumber(double value, OsNumberFormat const& = {});

// The text with letter case folded (simple folding), for comparisons that
// ignore case. Each UTF-16 unit of the input gives one unit of the output
// (a letter whose folded form has another length stays as it is), so
// offsets found in the folded text hold in the original.
std::u16string OsTextCaseFolded(std::u16string_view);
