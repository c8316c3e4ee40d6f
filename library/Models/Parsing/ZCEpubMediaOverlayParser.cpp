#include "ZCEpubMediaOverlayParser.h"
#include "OsStringUtilities.h"

#include <cctype>
#include <cstdlib>

char const* const ZCEpubMediaOverlayParser_TextSource = "text_source";
char const* const ZCEpubMediaOverlayParser_TextHref = "text_href";
char const* const ZCEpubMediaOverlayParser_TextElement = "text_element";
char const* const ZCEpubMediaOverlayParser_AudioSource = "audio_source";
char const* const ZCEpubMediaOverlayParser_AudioStart = "audio_start";
char const* const ZCEpubMediaOverlayParser_AudioEnd = "audio_end";
char const* const ZCEpubMediaOverlayParser_IndentationLevel = "indentation_level";
char const* const ZCEpubMediaOverlayParser_SequenceSource = "sequence_source";
char const* const ZCEpubMediaOverlayParser_Category = "category";

namespace ZCEpubMediaOverlayParserDetail {
// The longest leading decimal number; 0 when there is none.
double leadingNumber(std::string_view text)
{
    std::string copy(text);
    char* end = nullptr;
    double value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() ? 0 : value;
}

OsValue const* lookup(OsDictionary const* element, char const* key)
{
    return element ? element->find(key) : nullptr;
}
} // namespace ZCEpubMediaOverlayParserDetail

ZCEpubMediaOverlayParser::ZCEpubMediaOverlayParser(std::string_view overlayPath)
{
    if (!overlayPath.empty())
        m_overlayPath = std::string(overlayPath);
}

void ZCEpubMediaOverlayParser::StartElement(std::string const& name, OsXMLAttributes const& attributes)
{
    ZCEpubXmlParseHandler::StartElement(name, attributes);
    if (doesNodeMatch(name, "body")) {
        m_inBody = true;
        return;
    }
    if (!m_inBody)
        return;
    if (m_inPar) {
        if (doesNodeMatch(name, "text")) {
            m_textSource = attributes.value("src");
        } else if (doesNodeMatch(name, "audio")) {
            m_audioSource = attributes.value("src");
            m_clipBegin = attributes.value("clipBegin");
            m_clipEnd = attributes.value("clipEnd");
        }
        return;
    }
    if (doesNodeMatch(name, "par")) {
        m_inPar = true;
        m_parType = attributes.value("epub:type");
        m_parId = attributes.value("id");
    } else if (doesNodeMatch(name, "seq")) {
        m_seqTextrefs.push_back(attributes.value("epub:textref").value_or(""));
        auto type = attributes.value("epub:type");
        if (!type || type->empty())
            type = m_seqTypes.empty() ? std::string() : m_seqTypes.back();
        m_seqTypes.push_back(*type);
    }
}

void ZCEpubMediaOverlayParser::EndElement(std::string const& name)
{
    using namespace ZCEpubMediaOverlayParserDetail;
    if (doesNodeMatch(name, "body")) {
        m_inBody = false;
        clearBodyMemory();
    } else if (doesNodeMatch(name, "par") && m_inPar) {
        if (m_textSource) {
            OsDictionary element;
            element.set(ZCEpubMediaOverlayParser_TextSource, *m_textSource);
            auto hash = m_textSource->find('#');
            element.set(ZCEpubMediaOverlayParser_TextHref, m_textSource->substr(0, hash));
            if (hash != std::string::npos) {
                auto rest = m_textSource->substr(hash + 1);
                element.set(ZCEpubMediaOverlayParser_TextElement, rest.substr(0, rest.find('#')));
            }
            if (m_audioSource)
                element.set(ZCEpubMediaOverlayParser_AudioSource, *m_audioSource);
            if (double start = m_clipBegin ? convertTimeString(*m_clipBegin) : 0; start != 0)
                element.set(ZCEpubMediaOverlayParser_AudioStart, start);
            if (double end = m_clipEnd ? convertTimeString(*m_clipEnd) : 0; end != 0)
                element.set(ZCEpubMediaOverlayParser_AudioEnd, end);
            if (!m_seqTextrefs.empty())
                element.set(ZCEpubMediaOverlayParser_IndentationLevel, int64_t(m_seqTextrefs.size()));
            if (!m_seqTextrefs.empty() && !m_seqTextrefs.back().empty())
                element.set(ZCEpubMediaOverlayParser_SequenceSource, m_seqTextrefs.back());
            if (m_parId)
                element.set("par_id", *m_parId);
            if (m_parType)
                element.set(ZCEpubMediaOverlayParser_Category, *m_parType);
            else if (!m_seqTypes.empty() && !m_seqTypes.back().empty())
                element.set(ZCEpubMediaOverlayParser_Category, m_seqTypes.back());
            m_elements.push_back(std::move(element));
        }
        clearParMemory();
    } else if (doesNodeMatch(name, "seq")) {
        clearSeqMemory();
    }
    ZCEpubXmlParseHandler::EndElement(name);
}

void ZCEpubMediaOverlayParser::clearParMemory()
{
    m_inPar = false;
    m_parId.reset();
    m_parType.reset();
    m_textSource.reset();
    m_audioSource.reset();
    m_clipBegin.reset();
    m_clipEnd.reset();
}

void ZCEpubMediaOverlayParser::clearSeqMemory()
{
    if (!m_seqTextrefs.empty())
        m_seqTextrefs.pop_back();
    if (!m_seqTypes.empty())
        m_seqTypes.pop_back();
}

void ZCEpubMediaOverlayParser::clearBodyMemory()
{
    clearParMemory();
    m_seqTextrefs.clear();
    m_seqTypes.clear();
}

double ZCEpubMediaOverlayParser::convertTimeString(std::string_view text)
{
    using namespace ZCEpubMediaOverlayParserDetail;
    if (OsEndsWith(text, "ms"))
        return leadingNumber(text.substr(0, text.size() - 2)) / 1000.0;
    if (OsEndsWith(text, "s"))
        return leadingNumber(text.substr(0, text.size() - 1));
    if (OsEndsWith(text, "min"))
        return leadingNumber(text.substr(0, text.size() - 3)) * 60.0;
    if (OsEndsWith(text, "h"))
        return leadingNumber(text.substr(0, text.size() - 1)) * 3600.0;

    uint64_t seconds = 0; // unsigned: absurd inputs wrap instead of overflowing
    uint32_t group = 0;
    int digits = 0;
    char previousSeparator = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : '\0';
        bool atEnd = i == text.size();
        if (!atEnd && std::isdigit(static_cast<unsigned char>(c))) {
            group = group * 10 + uint32_t(c - '0');
            ++digits;
            continue;
        }
        if (!atEnd && c != ':' && c != '.')
            return double(seconds);
        if (previousSeparator == '.') {
            // The fraction, kept to milliseconds.
            uint32_t fraction = group;
            int count = digits;
            std::string_view fractionText = text.substr(i - size_t(digits), size_t(digits));
            if (count > 3) {
                fraction = 0;
                for (size_t d = 0; d < 3; ++d)
                    fraction = fraction * 10 + uint32_t(fractionText[d] - '0');
            } else if (count == 1) {
                fraction *= 100;
            } else if (count == 2) {
                fraction *= 10;
            }
            return double(seconds * 1000 + fraction) / 1000.0;
        }
        seconds = seconds * 60 + group;
        if (atEnd)
            return double(seconds);
        previousSeparator = c;
        group = 0;
        digits = 0;
    }
    return double(seconds);
}

std::pair<std::optional<std::string>, std::optional<std::string>> ZCEpubMediaOverlayParser::splitString(std::string_view text, char separator)
{
    std::optional<std::string> first;
    std::optional<std::string> second;
    size_t start = 0;
    int piece = 0;
    while (piece < 2) {
        size_t at = text.find(separator, start);
        std::string_view part = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        (piece == 0 ? first : second) = std::string(part);
        ++piece;
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return { first, second };
}

OsValue const* ZCEpubMediaOverlayParser::textHrefForElement(OsDictionary const* e) { return ZCEpubMediaOverlayParserDetail::lookup(e, ZCEpubMediaOverlayParser_TextHref); }
OsValue const* ZCEpubMediaOverlayParser::textElementIdForElement(OsDictionary const* e) { return ZCEpubMediaOverlayParserDetail::lookup(e, ZCEpubMediaOverlayParser_TextElement); }
OsValue const* ZCEpubMediaOverlayParser::audioHrefForElement(OsDictionary const* e) { return ZCEpubMediaOverlayParserDetail::lookup(e, ZCEpubMediaOverlayParser_AudioSource); }
OsValue const* ZCEpubMediaOverlayParser::audioStartForElement(OsDictionary const* e) { return ZCEpubMediaOverlayParserDetail::lookup(e, ZCEpubMediaOverlayParser_AudioStart); }
OsValue const* ZCEpubMediaOverlayParser::audioEndForElement(OsDictionary const* e) { return ZCEpubMediaOverlayParserDetail::lookup(e, ZCEpubMediaOverlayParser_AudioEnd); }
OsValue const* ZCEpubMediaOverlayParser::indentationLevelForElement(OsDictionary const* e) { return ZCEpubMediaOverlayParserDetail::lookup(e, ZCEpubMediaOverlayParser_IndentationLevel); }
OsValue const* ZCEpubMediaOverlayParser::sequenceSourceForElement(OsDictionary const* e) { return ZCEpubMediaOverlayParserDetail::lookup(e, ZCEpubMediaOverlayParser_SequenceSource); }
OsValue const* ZCEpubMediaOverlayParser::categoryForElement(OsDictionary const* e) { return ZCEpubMediaOverlayParserDetail::lookup(e, ZCEpubMediaOverlayParser_Category); }
