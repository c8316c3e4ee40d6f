#include "ZCEpubXmlParseHandler.h"

#include "OsLog.h"
#include "OsURL.h"
#include "OsXMLParser.h"
#include "ZCEpubParsingSupport.h"
#include "ZCFileUtil.h"
#include "ZCPackageFiles.h"

#include <cctype>
#include <cstring>

ZCEpubXmlParseHandler::ZCEpubXmlParseHandler()
    : m_siblingCounters { 0 }
{
}

ZCEpubXmlParseHandler::~ZCEpubXmlParseHandler() = default;

int32_t ZCEpubXmlParseHandler::parse(std::string const& path)
{
    return parse(path, nullptr);
}

int32_t ZCEpubXmlParseHandler::parse(std::string const& path, ZCPackageFiles const* files)
{
    m_relativePathBase.reset();
    m_relativePathBaseComputed = false;
    if (path.empty())
        return ZCEpubParseMissingPath;
    SetXmlPath(path);
    auto refuse = [&](uint64_t size) {
        ZCEpubPackageParserLog().error("ZCEpubXmlParseHandler refused {}: {} bytes, more than the {} a package metadata file may hold", path, size,
            ZCEpubMaximumMetadataFileSize);
        return int32_t(ZCEpubParseFileTooLarge);
    };
    OsData bytes;
    int32_t result = 0;
    if (files) {
        result = files->read(path, bytes, ZCEpubMaximumMetadataFileSize);
        if (result == ZCEpubParseFileTooLarge)
            return refuse(ZCEpubMaximumMetadataFileSize + 1);
    } else {
        if (uint64_t size = ZCFileUtil::GetSize(path); size > ZCEpubMaximumMetadataFileSize)
            return refuse(size);
        result = ZCFileUtil::slurp(path, bytes);
    }
    if (bytes.empty())
        return result ? result : int32_t(ZCEpubParseEmptyFile);
    fixUpEncodingDeclaration(bytes);
    return parseData(bytes, path);
}

int32_t ZCEpubXmlParseHandler::parseData(OsData const& bytes, std::optional<std::string> const& path)
{
    if (bytes.empty())
        return 0;
    if (!m_xmlPath && path)
        SetXmlPath(path);
    return ZCParseXMLWithPlatformParser(*this, bytes);
}

void ZCEpubXmlParseHandler::SetXmlPath(std::optional<std::string> path)
{
    if (m_xmlPath == path)
        return;
    m_xmlPath = std::move(path);
    m_relativePathBase.reset();
    m_relativePathBaseComputed = false;
}

std::optional<std::string> const& ZCEpubXmlParseHandler::RelativePathBase()
{
    if (!m_relativePathBaseComputed) {
        m_relativePathBaseComputed = true;
        if (m_xmlPath) {
            auto folder = OsURL::fileURL(*m_xmlPath).deletingLastPathComponent();
            std::string path = folder.percentEncodedPath();
            if (path.empty() || path.back() != '/')
                path += '/';
            m_relativePathBase = std::move(path);
        }
    }
    return m_relativePathBase;
}

std::string const* ZCEpubXmlParseHandler::CurrentNodeName() const
{
    return m_nodeNames.empty() ? nullptr : &m_nodeNames.back();
}

void ZCEpubXmlParseHandler::PopNodeName()
{
    if (!m_nodeNames.empty())
        m_nodeNames.pop_back();
}

uint32_t ZCEpubXmlParseHandler::childIndexInParent() const
{
    if (m_siblingCounters.size() < 2)
        return 0;
    return m_siblingCounters[m_siblingCounters.size() - 2] - 1;
}

void ZCEpubXmlParseHandler::StartElement(std::string const& name, OsXMLAttributes const&)
{
    if (!name.empty())
        m_nodeNames.push_back(name);
    m_siblingCounters.back() += 1;
    m_siblingCounters.push_back(0);
    m_foundText.clear();
}

void ZCEpubXmlParseHandler::FoundText(std::string_view text)
{
    m_foundText.append(text);
}

void ZCEpubXmlParseHandler::EndElement(std::string const&)
{
    PopNodeName();
    if (m_siblingCounters.size() > 1)
        m_siblingCounters.pop_back();
    m_foundText.clear();
}

bool ZCEpubXmlParseHandler::doesNodeMatch(std::string_view elementName, std::string_view localName)
{
    auto colon = elementName.rfind(':');
    std::string_view local = colon == std::string_view::npos ? elementName : elementName.substr(colon + 1);
    return local == localName;
}

bool ZCEpubXmlParseHandler::doesAttributeMatch(std::string_view attributeName, std::string_view value, OsXMLAttributes const& attributes)
{
    auto const* attribute = attributes.find(attributeName);
    return attribute && attribute->value == value;
}

std::vector<std::string> ZCEpubXmlParseHandler::createArrayWithWhitespaceSplitting(std::string_view text)
{
    std::vector<std::string> result;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            result.emplace_back(text.substr(start, i - start));
    }
    return result;
}

std::string ZCEpubXmlParseHandler::copyHrefStrippingHash(std::string_view href)
{
    auto hash = href.find('#');
    std::string_view stripped = hash == std::string_view::npos ? href : href.substr(0, hash);
    auto decoded = OsPercentDecode(stripped);
    return decoded ? std::move(*decoded) : std::string(stripped);
}

std::string ZCEpubXmlParseHandler::createHrefString(std::string_view href)
{
    auto decoded = OsPercentDecode(href);
    return decoded ? std::move(*decoded) : std::string(href);
}

void ZCEpubXmlParseHandler::fixUpEncodingDeclaration(OsData& bytes)
{
    constexpr size_t window = 100;
    if (bytes.size() < window)
        return;
    std::string_view head(reinterpret_cast<char const*>(bytes.data()), window);
    static constexpr std::string_view key = "encoding=";
    auto at = head.find(key);
    if (at == std::string_view::npos || at + key.size() >= window)
        return;
    size_t quotePos = at + key.size();
    char quote = head[quotePos];
    if (quote != '"' && quote != '\'')
        return;
    size_t valueStart = quotePos + 1;
    auto close = head.find(quote, valueStart);
    if (close == std::string_view::npos)
        return;
    std::string_view value = head.substr(valueStart, close - valueStart);
    if (value.size() < 5)
        return;
    auto isLeadingPartOf = [&](std::string_view name) {
        if (value.size() > name.size())
            return false;
        for (size_t i = 0; i < value.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(value[i])) != name[i])
                return false;
        }
        return true;
    };
    // ISO-8859-1 is deliberately not rewritten: its bytes above 0x7F are not
    // UTF-8, and the XML parser reads that encoding correctly.
    if (!isLeadingPartOf("us-ascii") && !isLeadingPartOf("ascii"))
        return;
    char* out = reinterpret_cast<char*>(bytes.data()) + valueStart;
    std::memcpy(out, "UTF-8", 5);
    out[5] = quote;
    for (size_t i = valueStart + 6; i <= close; ++i)
        bytes[i] = ' ';
}
