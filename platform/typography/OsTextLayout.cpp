#include "OsTextLayout.h"

#include "OsCairoPrivate.h"
#include "OsGraphicsContext.h"
#include "OsPangoPrivate.h"
#include "OsUTF16.h"

#include <pango/pangocairo.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cmath>

void OsTextAttributes::merge(OsTextAttributes const& other)
{
    if (other.font)
        font = other.font;
    if (other.color)
        color = other.color;
    if (other.backgroundColor)
        backgroundColor = other.backgroundColor;
    if (other.kern)
        kern = other.kern;
    if (other.baselineOffset)
        baselineOffset = other.baselineOffset;
    if (other.underlineStyle != OsUnderlineStyle::None)
        underlineStyle = other.underlineStyle;
    if (other.strikethroughStyle != OsUnderlineStyle::None)
        strikethroughStyle = other.strikethroughStyle;
    if (other.underlineColor)
        underlineColor = other.underlineColor;
    if (other.link)
        link = other.link;
    if (other.paragraphStyle)
        paragraphStyle = other.paragraphStyle;
}

OsAttributedString::OsAttributedString(std::string text, OsTextAttributes attributes)
    : m_string(std::move(text))
    , m_length(OsUTF16Length(m_string))
{
    if (m_length)
        m_runs.push_back({ 0, m_length, std::move(attributes) });
}

OsTextAttributes OsAttributedString::attributesAtIndex(size_t index) const
{
    for (auto const& run : m_runs) {
        if (index >= run.location && index < run.location + run.length)
            return run.attributes;
    }
    return {};
}

void OsAttributedString::append(OsAttributedString const& other)
{
    size_t offset = m_length;
    m_string += other.m_string;
    m_length += other.m_length;
    for (auto run : other.m_runs) {
        run.location += offset;
        m_runs.push_back(std::move(run));
    }
    coalesce();
}

void OsAttributedString::splitAt(size_t location)
{
    for (size_t i = 0; i < m_runs.size(); ++i) {
        auto& run = m_runs[i];
        if (location > run.location && location < run.location + run.length) {
            Run tail { location, run.location + run.length - location, run.attributes };
            run.length = location - run.location;
            m_runs.insert(m_runs.begin() + i + 1, tail);
            return;
        }
    }
}

void OsAttributedString::coalesce()
{
    std::vector<Run> merged;
    for (auto& run : m_runs) {
        if (run.length == 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(run);
    }
    m_runs = std::move(merged);
}

void OsAttributedString::setAttributes(OsTextAttributes const& attributes, size_t location, size_t length)
{
    location = std::min(location, m_length);
    length = std::min(length, m_length - location);
    if (!length)
        return;
    splitAt(location);
    splitAt(location + length);
    for (auto& run : m_runs) {
        if (run.location >= location && run.location + run.length <= location + length)
            run.attributes = attributes;
    }
    coalesce();
}

void OsAttributedString::addAttributes(OsTextAttributes const& attributes, size_t location, size_t length)
{
    location = std::min(location, m_length);
    length = std::min(length, m_length - location);
    if (!length)
        return;
    splitAt(location);
    splitAt(location + length);
    for (auto& run : m_runs) {
        if (run.location >= location && run.location + run.length <= location + length)
            run.attributes.merge(attributes);
    }
    coalesce();
}

OsAttributedString OsAttributedString::attributedSubstring(size_t location, size_t length) const
{
    location = std::min(location, m_length);
    length = std::min(length, m_length - location);
    auto bytes = OsUTF16RangeToByteRange(m_string, location, length);
    OsAttributedString result(m_string.substr(bytes.location, bytes.length));
    result.m_runs.clear();
    for (auto const& run : m_runs) {
        size_t start = std::max(run.location, location);
        size_t end = std::min(run.location + run.length, location + length);
        if (start < end)
            result.m_runs.push_back({ start - location, end - start, run.attributes });
    }
    return result;
}

namespace OsTextLayoutDetail {
static PangoUnderline underline(OsUnderlineStyle style)
{
    switch (style) {
    case OsUnderlineStyle::None: return PANGO_UNDERLINE_NONE;
    case OsUnderlineStyle::Single: return PANGO_UNDERLINE_SINGLE;
    case OsUnderlineStyle::Thick: return PANGO_UNDERLINE_SINGLE_LINE;
    case OsUnderlineStyle::Double: return PANGO_UNDERLINE_DOUBLE;
    }
    return PANGO_UNDERLINE_NONE;
}

static guint16 channel(double value)
{
    return guint16(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
}

static void insert(PangoAttrList* list, PangoAttribute* attribute, size_t start, size_t end)
{
    attribute->start_index = guint(start);
    attribute->end_index = guint(end);
    pango_attr_list_insert(list, attribute);
}
} // namespace OsTextLayoutDetail

struct OsTextLayout::Impl {
    PangoLayout* layout { nullptr };
    std::string text;
    double width { INFINITY };
    int64_t numberOfLines { 0 };
    // Lines shown: all, or the first numberOfLines when clipping.
    int shownLines { 0 };
    OsTextAlignment alignment { OsTextAlignment::Natural };
    double firstLineOffset { 0 };

    ~Impl()
    {
        if (layout)
            g_object_unref(layout);
    }

    void build(OsAttributedString const& string, double layoutWidth, int64_t lines)
    {
        using namespace OsTextLayoutDetail;
        text = string.string();
        width = layoutWidth;
        numberOfLines = std::max<int64_t>(0, lines);
        layout = pango_layout_new(OsPangoContext());
        pango_layout_set_text(layout, text.data(), int(text.size()));

        OsTextAttributes first = string.runs().empty() ? OsTextAttributes {} : string.runs().front().attributes;
        OsParagraphStyle paragraph = first.paragraphStyle.value_or(OsParagraphStyle {});
        OsFont baseFont = first.font.value_or(OsFont::systemFontOfSize(17));
        PangoFontDescription* base = OsPangoFontDescription(baseFont);
        pango_layout_set_font_description(layout, base);
        pango_font_description_free(base);

        PangoAttrList* list = pango_attr_list_new();
        for (auto const& run : string.runs()) {
            auto bytes = OsUTF16RangeToByteRange(text, run.location, run.length);
            size_t start = bytes.location, end = bytes.location + bytes.length;
            auto const& a = run.attributes;
            if (a.font) {
                PangoFontDescription* description = OsPangoFontDescription(*a.font);
                insert(list, pango_attr_font_desc_new(description), start, end);
                pango_font_description_free(description);
            }
            if (a.color) {
                insert(list, pango_attr_foreground_new(channel(a.color->red), channel(a.color->green), channel(a.color->blue)), start, end);
                insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(a.color->alpha))), start, end);
            }
            if (a.backgroundColor) {
                auto const& c = *a.backgroundColor;
                insert(list, pango_attr_background_new(channel(c.red), channel(c.green), channel(c.blue)), start, end);
                insert(list, pango_attr_background_alpha_new(std::max<guint16>(1, channel(c.alpha))), start, end);
            }
            if (a.kern)
                insert(list, pango_attr_letter_spacing_new(int(*a.kern * PANGO_SCALE)), start, end);
            if (a.baselineOffset)
                insert(list, pango_attr_rise_new(int(*a.baselineOffset * PANGO_SCALE)), start, end);
            if (a.underlineStyle != OsUnderlineStyle::None)
                insert(list, pango_attr_underline_new(underline(a.underlineStyle)), start, end);
            if (a.underlineColor)
                insert(list, pango_attr_underline_color_new(channel(a.underlineColor->red), channel(a.underlineColor->green), channel(a.underlineColor->blue)), start, end);
            if (a.strikethroughStyle != OsUnderlineStyle::None)
                insert(list, pango_attr_strikethrough_new(true), start, end);
        }
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);

        alignment = paragraph.alignment;
        switch (paragraph.alignment) {
        case OsTextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case OsTextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case OsTextAlignment::Justified: pango_layout_set_justify(layout, true); break;
        default: pango_layout_set_auto_dir(layout, true); break;
        }
        if (paragraph.lineSpacing > 0)
            pango_layout_set_spacing(layout, int(paragraph.lineSpacing * PANGO_SCALE));
        if (paragraph.lineHeightMultiple > 0)
            pango_layout_set_line_spacing(layout, float(paragraph.lineHeightMultiple));
        // Pango indents the first line relative to the others.
        if (paragraph.headIndent != 0 || paragraph.firstLineHeadIndent != 0)
            pango_layout_set_indent(layout, int((paragraph.firstLineHeadIndent - paragraph.headIndent) * PANGO_SCALE));

        bool bounded = std::isfinite(width) && width > 0;
        if (bounded)
            pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, paragraph.lineBreakMode == OsLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
        switch (paragraph.lineBreakMode) {
        case OsLineBreakMode::ByTruncatingHead: ellipsize = PANGO_ELLIPSIZE_START; break;
        case OsLineBreakMode::ByTruncatingMiddle: ellipsize = PANGO_ELLIPSIZE_MIDDLE; break;
        case OsLineBreakMode::ByTruncatingTail: ellipsize = PANGO_ELLIPSIZE_END; break;
        default: break;
        }
        if (ellipsize != PANGO_ELLIPSIZE_NONE && bounded) {
            pango_layout_set_ellipsize(layout, ellipsize);
            // A negative height limits the paragraph to that many lines; with
            // no limit, each paragraph of a truncating mode keeps to one line.
            pango_layout_set_height(layout, numberOfLines > 0 ? -int(numberOfLines) : -1);
        }
        int count = pango_layout_get_line_count(layout);
        shownLines = numberOfLines > 0 ? std::min<int>(count, int(numberOfLines)) : count;
    }

    // Logical extents of the shown lines, in points.
    OsSize size() const
    {
        if (text.empty())
            return { 0, 0 };
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        double maxRight = 0, bottom = 0;
        int index = 0;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            maxRight = std::max(maxRight, (logical.x + logical.width) / double(PANGO_SCALE));
            bottom = (logical.y + logical.height) / double(PANGO_SCALE);
        } while (++index < shownLines && pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        double w = maxRight;
        if (std::isfinite(width) && width > 0) {
            // Alignment moves lines inside the width; the size is the text's own.
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            w = std::min(width, logical.width / double(PANGO_SCALE));
        }
        return { std::ceil(w * 64) / 64, std::ceil(bottom * 64) / 64 };
    }
};

OsTextLayout::OsTextLayout(OsAttributedString const& string, double width, int64_t numberOfLines)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->build(string, width, numberOfLines);
}

OsTextLayout::OsTextLayout(std::string const& text, OsFont const& font, double width, int64_t numberOfLines,
    OsLineBreakMode mode, OsTextAlignment alignment)
    : m_impl(std::make_unique<Impl>())
{
    OsTextAttributes attributes;
    attributes.font = font;
    OsParagraphStyle paragraph;
    paragraph.lineBreakMode = mode;
    paragraph.alignment = alignment;
    attributes.paragraphStyle = paragraph;
    m_impl->build(OsAttributedString(text, attributes), width, numberOfLines);
}

OsTextLayout::~OsTextLayout() = default;
OsTextLayout::OsTextLayout(OsTextLayout&&) noexcept = default;

OsSize OsTextLayout::size() const
{
    return m_impl->size();
}

std::vector<OsTextLine> OsTextLayout::lines() const
{
    std::vector<OsTextLine> result;
    if (m_impl->text.empty())
        return result;
    PangoLayoutIter* iter = pango_layout_get_iter(m_impl->layout);
    int index = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        OsTextLine out;
        out.rect = { logical.x / double(PANGO_SCALE), logical.y / double(PANGO_SCALE), logical.width / double(PANGO_SCALE),
            logical.height / double(PANGO_SCALE) };
        out.baseline = pango_layout_iter_get_baseline(iter) / double(PANGO_SCALE);
        out.location = OsByteOffsetToUTF16Offset(m_impl->text, size_t(line->start_index));
        out.length = OsByteOffsetToUTF16Offset(m_impl->text, size_t(line->start_index + line->length)) - out.location;
        result.push_back(out);
    } while (++index < m_impl->shownLines && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return result;
}

bool OsTextLayout::isTruncated() const
{
    if (pango_layout_is_ellipsized(m_impl->layout))
        return true;
    return m_impl->shownLines < pango_layout_get_line_count(m_impl->layout);
}

double OsTextLayout::firstBaseline() const
{
    return pango_layout_get_baseline(m_impl->layout) / double(PANGO_SCALE);
}

size_t OsTextLayout::characterIndexAtPoint(OsPoint point) const
{
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(m_impl->layout, int(point.x * PANGO_SCALE), int(point.y * PANGO_SCALE), &index, &trailing);
    size_t utf16 = OsByteOffsetToUTF16Offset(m_impl->text, size_t(index));
    return utf16 + size_t(trailing);
}

void OsTextLayout::draw(OsGraphicsContext& context, OsPoint origin, std::optional<OsColor> defaultColor) const
{
    cairo_t* cr = context.cairoContext();
    if (m_impl->text.empty())
        return;
    cairo_save(cr);
    OsCairoSetSourceColor(cr, defaultColor.value_or(OsColor::blackColor()));
    // Pango aligns within the layout width; an unbounded layout starts at 0.
    if (m_impl->shownLines < pango_layout_get_line_count(m_impl->layout)) {
        // Clipping: draw the shown lines only.
        PangoLayoutIter* iter = pango_layout_get_iter(m_impl->layout);
        int index = 0;
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            int baseline = pango_layout_iter_get_baseline(iter);
            cairo_move_to(cr, origin.x + logical.x / double(PANGO_SCALE), origin.y + baseline / double(PANGO_SCALE));
            pango_cairo_show_layout_line(cr, line);
        } while (++index < m_impl->shownLines && pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    } else {
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_layout(cr, m_impl->layout);
    }
    cairo_restore(cr);
}

namespace OsTextLayoutDetail {
static std::vector<OsTextRange> breaks(UBreakIteratorType type, std::string const& text, std::string const& locale, bool wordsOnly)
{
    std::vector<OsTextRange> ranges;
    std::u16string utf16 = OsUTF8ToUTF16(text);
    if (utf16.empty())
        return ranges;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = ubrk_open(type, locale.empty() ? nullptr : locale.c_str(),
        reinterpret_cast<UChar const*>(utf16.data()), int32_t(utf16.size()), &status);
    if (U_FAILURE(status))
        return ranges;
    int32_t start = ubrk_first(iterator);
    for (int32_t end = ubrk_next(iterator); end != UBRK_DONE; start = end, end = ubrk_next(iterator)) {
        if (wordsOnly && ubrk_getRuleStatus(iterator) < UBRK_WORD_NONE_LIMIT)
            continue;
        if (!wordsOnly) {
            // Sentences keep their text but not trailing white space.
            int32_t trimmed = end;
            while (trimmed > start && (utf16[size_t(trimmed - 1)] == u' ' || utf16[size_t(trimmed - 1)] == u'\n'
                                          || utf16[size_t(trimmed - 1)] == u'\t' || utf16[size_t(trimmed - 1)] == u'\r'))
                --trimmed;
            if (trimmed == start)
                continue;
            ranges.push_back({ size_t(start), size_t(trimmed - start) });
            continue;
        }
        ranges.push_back({ size_t(start), size_t(end - start) });
    }
    ubrk_close(iterator);
    return ranges;
}
} // namespace OsTextLayoutDetail

std::vector<OsTextRange> OsTextWordRanges(std::string const& text, std::string const& locale)
{
    return OsTextLayoutDetail::breaks(UBRK_WORD, text, locale, true);
}

std::vector<OsTextRange> OsTextSentenceRanges(std::string const& text, std::string const& locale)
{
    return OsTextLayoutDetail::breaks(UBRK_SENTENCE, text, locale, false);
}

size_t OsTextWordCount(std::string const& text, std::string const& locale)
{
    return OsTextWordRanges(text, locale).size();
}

std::string OsFormatNumber(double value, OsNumberFormat const& format)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* formatter = unum_open(format.style == OsNumberFormatStyle::Percent ? UNUM_PERCENT : UNUM_DECIMAL, nullptr, 0,
        format.locale.empty() ? nullptr : format.locale.c_str(), nullptr, &status);
    if (U_FAILURE(status))
        return std::to_string(value);
    unum_setAttribute(formatter, UNUM_GROUPING_USED, format.usesGroupingSeparator ? 1 : 0);
    unum_setAttribute(formatter, UNUM_MIN_FRACTION_DIGITS, std::max(0, format.minimumFractionDigits));
    unum_setAttribute(formatter, UNUM_MAX_FRACTION_DIGITS, std::max(format.minimumFractionDigits, format.maximumFractionDigits));
    UChar buffer[128];
    int32_t length = unum_formatDouble(formatter, value, buffer, 128, nullptr, &status);
    unum_close(formatter);
    if (U_FAILURE(status) || length < 0)
        return std::to_string(value);
    return OsUTF16ToUTF8(std::u16string_view(reinterpret_cast<char16_t const*>(buffer), size_t(std::min(length, 127))));
}

std::u16string OsTextCaseFolded(std::u16string_view text)
{
    std::u16string folded(text);
    int32_t length = int32_t(text.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (f == c || U16_LENGTH(f) != i - start)
            continue;
        if (U16_LENGTH(f) == 1) {
            folded[size_t(start)] = char16_t(f);
        } else {
            folded[size_t(start)] = char16_t(U16_LEAD(f));
            folded[size_t(start) + 1] = char16_t(U16_TRAIL(f));
        }
    }
    return folded;
}
