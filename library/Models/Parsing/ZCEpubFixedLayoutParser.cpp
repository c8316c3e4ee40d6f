#include "ZCEpubFixedLayoutParser.h"
#include "OsStringUtilities.h"

#include <cctype>
#include <climits>

namespace ZCEpubFixedLayoutParserDetail {
// The integer after the first occurrence of key: white space and a sign
// allowed, 0 without digits, −1 when the key is missing.
int32_t integerAfter(std::string_view content, std::string_view key)
{
    auto at = content.find(key);
    if (at == std::string_view::npos)
        return -1;
    size_t i = at + key.size();
    while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i])))
        ++i;
    bool negative = false;
    if (i < content.size() && (content[i] == '+' || content[i] == '-'))
        negative = content[i++] == '-';
    int64_t value = 0;
    while (i < content.size() && std::isdigit(static_cast<unsigned char>(content[i]))) {
        value = value * 10 + (content[i++] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return int32_t(negative ? -value : value);
}
} // namespace ZCEpubFixedLayoutParserDetail

void ZCEpubFixedLayoutParser::StartElement(std::string const& name, OsXMLAttributes const& attributes)
{
    ZCEpubXmlParseHandler::StartElement(name, attributes);
    if (doesNodeMatch(name, "head")) {
        m_inHead = true;
        return;
    }
    if (!m_inHead || m_viewportFound || !doesNodeMatch(name, "meta"))
        return;
    auto metaName = attributes.value("name");
    auto content = attributes.value("content");
    if (metaName && !metaName->empty() && OsEqualsIgnoringASCIICase(*metaName, "viewport")
        && content && !content->empty()) {
        m_viewportContent = *content;
        m_viewportFound = true;
    }
}

void ZCEpubFixedLayoutParser::EndElement(std::string const& name)
{
    if (doesNodeMatch(name, "head"))
        m_inHead = false;
    ZCEpubXmlParseHandler::EndElement(name);
}

std::pair<int32_t, int32_t> ZCEpubFixedLayoutParser::dimensionsFromData(OsData const& bytes)
{
    using namespace ZCEpubFixedLayoutParserDetail;
    if (bytes.empty())
        return { -1, -1 };
    ZCEpubFixedLayoutParser parser;
    if (parser.parseData(bytes) != 0 || !parser.m_viewportFound || !parser.m_viewportContent)
        return { -1, -1 };
    return { integerAfter(*parser.m_viewportContent, "width="), integerAfter(*parser.m_viewportContent, "height=") };
}
