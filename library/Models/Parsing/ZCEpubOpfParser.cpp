#include "ZCEpubOpfParser.h"
#include "OsStringUtilities.h"

#include <algorithm>
#include <cctype>

namespace ZCEpubOpfParserDetail {
bool containsUUIDScheme(std::string_view text)
{
    return text.find("urn:uuid:") != std::string_view::npos || text.find("URN:UUID:") != std::string_view::npos;
}

std::optional<std::string> attribute(OsXMLAttributes const& attributes, std::string_view name)
{
    if (auto const* found = attributes.find(name))
        return found->value;
    return std::nullopt;
}
} // namespace ZCEpubOpfParserDetail

void ZCEpubOpfParser::StartElement(std::string const& name, OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    ZCEpubXmlParseHandler::StartElement(name, attributes);

    if (m_inManifest) {
        if (doesNodeMatch(name, "item"))
            startItem(attributes);
        return;
    }
    if (doesNodeMatch(name, "manifest")) {
        m_manifest = OsArray();
        m_manifestById = OsDictionary();
        m_manifestByHref = OsDictionary();
        m_inManifest = true;
        return;
    }
    if (m_inSpine) {
        if (doesNodeMatch(name, "itemref"))
            startItemref(attributes);
    } else if (doesNodeMatch(name, "spine")) {
        startSpine(attributes);
    }
    if (m_inGuide) {
        if (doesNodeMatch(name, "reference"))
            startReference(attributes);
        return;
    }
    if (doesNodeMatch(name, "guide")) {
        m_inGuide = true;
        return;
    }
    if (m_inMetadata) {
        if (doesNodeMatch(name, "meta"))
            startMeta(attributes);
        else if (doesNodeMatch(name, "date"))
            startDate(attributes);
    } else if (doesNodeMatch(name, "metadata")) {
        m_inMetadata = true;
    }
    if (doesNodeMatch(name, "package"))
        startPackage(attributes);
    if (m_inMetadata) {
        if (doesNodeMatch(name, "identifier"))
            startIdentifier(attributes);
        else if (doesNodeMatch(name, "description"))
            m_descriptionAttributes = attributes;
        else if (doesNodeMatch(name, "contributor"))
            m_contributorAttributes = attributes;
    }
}

void ZCEpubOpfParser::EndElement(std::string const& name)
{
    if (doesNodeMatch(name, "manifest"))
        m_inManifest = false;
    else if (doesNodeMatch(name, "spine"))
        m_inSpine = false;
    else if (doesNodeMatch(name, "metadata"))
        m_inMetadata = false;
    else if (m_inMetadata)
        endMetadataElement(name);
    ZCEpubXmlParseHandler::EndElement(name);
}

void ZCEpubOpfParser::startItem(OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    auto href = attribute(attributes, "href");
    auto id = attribute(attributes, "id");
    auto mediaType = attribute(attributes, "media-type");
    if (!href || !id || !mediaType || !m_manifest)
        return;
    std::string unescaped = copyHrefStrippingHash(*href);
    OsDictionary item {
        { "id", *id },
        { "href", *href },
        { "media-type", *mediaType },
        { "unescaped_href", unescaped },
    };
    auto properties = attribute(attributes, "properties");
    for (char const* key : { "fallback", "media-overlay" }) {
        if (auto value = attribute(attributes, key))
            item.set(key, *value);
    }
    if (properties)
        item.set("properties", *properties);
    m_manifest->push_back(item);
    m_manifestById->set(*id, item);
    m_manifestByHref->set(unescaped, item);

    if (properties) {
        if (!m_navigationFound && properties->find("nav") != std::string::npos) {
            m_navigationHref = unescaped;
            m_navigationFound = true;
        }
        if (!m_coverHref && properties->find("cover-image") != std::string::npos) {
            m_coverId = *id;
            m_coverHref = createHrefString(*href);
        }
    }
    if (!m_navigationHref && *mediaType == "application/x-dtbncx+xml")
        m_navigationHref = unescaped;
}

void ZCEpubOpfParser::startSpine(OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    m_readingOrder = OsArray();
    m_seenIdrefs.clear();
    if (!m_tocId && !m_navigationFound)
        m_tocId = attribute(attributes, "toc").value_or("ncx");
    m_pageProgressionDirection = attribute(attributes, "page-progression-direction");
    m_spineIndexInPackage = int32_t(childIndexInParent());
    m_inSpine = true;
}

void ZCEpubOpfParser::startItemref(OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    auto idref = attribute(attributes, "idref");
    if (!idref || !m_readingOrder)
        return;
    auto linearAttribute = attribute(attributes, "linear");
    bool wantedLinear = !linearAttribute || !OsEqualsIgnoringASCIICase(*linearAttribute, "no");
    bool isNew = m_seenIdrefs.insert(*idref).second;
    // A repeated itemref is only linear when it says so explicitly.
    bool linear = isNew ? wantedLinear : (linearAttribute && OsEqualsIgnoringASCIICase(*linearAttribute, "yes"));
    m_readingOrder->push_back(OsDictionary { { "itemref", *idref }, { "linear", linear } });
}

void ZCEpubOpfParser::startReference(OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    auto type = attribute(attributes, "type");
    if (!type)
        return;
    auto href = attribute(attributes, "href");
    std::optional<std::string> unescaped;
    if (href)
        unescaped = createHrefString(*href);
    static constexpr std::string_view firstPageTypes[] = { "text", "start", "acknowledgements", "dedication",
        "epigraph", "foreword", "preface" };
    if (std::find(std::begin(firstPageTypes), std::end(firstPageTypes), *type) != std::end(firstPageTypes)) {
        if (unescaped)
            m_firstPageCandidates.push_back(*unescaped);
    } else if (*type == "toc") {
        m_tocPageHref = unescaped;
    } else if (!m_coverHref && (*type == "cover" || *type == "cover-page")) {
        m_coverHref = unescaped;
    }
    if (!m_readerStartPageHref && *type == "other.reader-start-page")
        m_readerStartPageHref = unescaped;
}

std::optional<std::string> ZCEpubOpfParser::copyFirstHref() const
{
    if (m_readerStartPageHref)
        return m_readerStartPageHref;
    if (m_firstPageCandidates.empty())
        return std::nullopt;
    if (m_firstPageCandidates.size() == 1)
        return m_firstPageCandidates.front();
    size_t bound = m_readingOrder ? m_readingOrder->size() : 0;
    std::optional<std::string> result;
    for (auto const& candidate : m_firstPageCandidates) {
        if (bound == 0)
            break;
        std::string wanted = copyHrefStrippingHash(candidate);
        for (size_t position = bound; position-- > 0;) {
            auto const& itemref = (*m_readingOrder)[position]["itemref"];
            auto const* id = itemref.ifString();
            if (!id || !m_manifestById)
                continue;
            auto const* item = m_manifestById->find(*id);
            if (!item)
                continue;
            auto const* href = (*item)["unescaped_href"].ifString();
            if (href && *href == wanted) {
                bound = position;
                result = candidate;
                break;
            }
        }
    }
    return result;
}

void ZCEpubOpfParser::startPackage(OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    std::string ns = attribute(attributes, "xmlns").value_or(currentNamespace());
    if (ns != PackageNamespace)
        return;
    m_packageUniqueIdentifierId = attribute(attributes, "unique-identifier");
    if (auto dir = attribute(attributes, "dir"))
        m_readingDirection = *dir;
    capturePrefixes(attribute(attributes, "prefix").value_or(""));
}

void ZCEpubOpfParser::capturePrefixes(std::string const& prefixAttribute)
{
    auto tokens = createArrayWithWhitespaceSplitting(prefixAttribute);
    for (size_t index = tokens.size(); index-- > 0;) {
        auto const& token = tokens[index];
        std::optional<std::string>* target = nullptr;
        if (token == VendorVocabulary && !m_vendorPrefix)
            target = &m_vendorPrefix;
        else if (token == RenditionVocabulary && !m_renditionPrefix)
            target = &m_renditionPrefix;
        if (!target)
            continue;
        if (index == 0)
            break;
        if (!tokens[index - 1].empty())
            *target = tokens[index - 1];
        --index; // the prefix token is consumed too
    }
    if (!m_renditionPrefix)
        m_renditionPrefix = "rendition";
    m_displayOptions = OsDictionary();
}

void ZCEpubOpfParser::startIdentifier(OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    m_identifierPriority = 0;
    if (!m_packageUniqueIdentifierId)
        return;
    auto id = attribute(attributes, "id");
    auto scheme = attribute(attributes, "opf:scheme");
    if (!scheme)
        scheme = attribute(attributes, "scheme");
    if (id && *id == *m_packageUniqueIdentifierId)
        m_identifierPriority = 1004;
    else if (id && OsEqualsIgnoringASCIICase(*id, "bookid"))
        m_identifierPriority = 1003;
    else if (scheme && OsEqualsIgnoringASCIICase(*scheme, "UUID"))
        m_identifierPriority = 1002;
}

void ZCEpubOpfParser::startDate(OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    auto event = attribute(attributes, "event");
    if (!event)
        event = attribute(attributes, "opf:event");
    m_dateEventAccepted = !event || *event == "original-publication" || *event == "publication" || *event == "creation";
}

void ZCEpubOpfParser::startMeta(OsXMLAttributes const& attributes)
{
    using namespace ZCEpubOpfParserDetail;
    m_metaAttributes = attributes;
    m_metaKind = 0;
    if (auto property = attribute(attributes, "property")) {
        static constexpr std::pair<std::string_view, int32_t> exact[] = {
            { "dcterms:modified", 1 },
            { "media:active-class", 2 },
            { "ebpaj:guide-version", 3 },
            { "folira:cover-writing-mode", 4 },
            { "folira:scroll-axis", 5 },
        };
        for (auto const& [name, kind] : exact) {
            if (*property == name) {
                m_metaKind = kind;
                return;
            }
        }
        if (m_renditionPrefix || m_vendorPrefix)
            classifyDisplayProperty(*property);
        return;
    }
    if (auto name = attribute(attributes, "name"); name && *name == "cover" && !m_coverId) {
        if (auto content = attribute(attributes, "content"))
            m_coverId = *content;
    }
}

void ZCEpubOpfParser::classifyDisplayProperty(std::string const& property)
{
    using namespace ZCEpubOpfParserDetail;
    if (m_vendorPrefix && OsStartsWith(property, *m_vendorPrefix)) {
        static constexpr std::pair<std::string_view, int32_t> suffixes[] = {
            { "fixed-layout", 6 }, { "interactive", 10 }, { "specified-fonts", 11 }, { "open-to-spread", 12 },
            { "binding", 13 }, { "orientation-lock", 14 }, { "version", 16 }, { "respect-image-size-class", 17 },
        };
        for (auto const& [suffix, kind] : suffixes) {
            if (OsEndsWith(property, suffix)) {
                m_metaKind = kind;
                break;
            }
        }
        if (!m_metaKind)
            return;
        m_displayPlatform = 1;
        if (property.find(":slaten-") != std::string::npos)
            m_displayPlatform = 2;
        else if (property.find(":pelion-") != std::string::npos)
            m_displayPlatform = 3;
        return;
    }
    if (m_renditionPrefix && OsStartsWith(property, *m_renditionPrefix)) {
        static constexpr std::pair<std::string_view, int32_t> suffixes[] = {
            { "layout", 7 }, { "spread", 8 }, { "flow", 9 }, { "specified-fonts", 11 }, { "open-to-spread", 12 },
            { "orientation", 15 }, { "version", 16 },
        };
        for (auto const& [suffix, kind] : suffixes) {
            if (OsEndsWith(property, suffix)) {
                m_metaKind = kind;
                break;
            }
        }
        if (m_metaKind)
            m_displayPlatform = 1;
    }
}

void ZCEpubOpfParser::endMetadataElement(std::string const& name)
{
    std::string const& text = foundText();
    if (doesNodeMatch(name, "title")) {
        if (m_title.empty())
            m_title = text;
    } else if (doesNodeMatch(name, "creator")) {
        if (m_author.empty())
            m_author = text;
    } else if (doesNodeMatch(name, "language")) {
        m_language = text;
    } else if (doesNodeMatch(name, "publisher")) {
        if (m_publisher.empty())
            m_publisher = text;
    } else if (doesNodeMatch(name, "dateCopyrighted")) {
        m_publicationDate = text;
    } else if (doesNodeMatch(name, "date")) {
        if (m_dateEventAccepted && m_publicationDate.empty())
            m_publicationDate = text;
        m_dateEventAccepted = false;
    } else if (doesNodeMatch(name, "subject")) {
        if (m_genre.empty())
            m_genre = text;
    } else if (doesNodeMatch(name, "identifier")) {
        endIdentifier(text);
    } else if (doesNodeMatch(name, "description")) {
        if (m_descriptionAttributes && doesAttributeMatch("id", "ebpaj-guide", *m_descriptionAttributes) && !text.empty())
            m_ebpajGuideVersion = text;
        m_descriptionAttributes.reset();
    } else if (doesNodeMatch(name, "contributor")) {
        if (m_contributorAttributes && doesAttributeMatch("id", "bkp", *m_contributorAttributes) && !text.empty())
            m_dcTermsContributor = text;
        m_contributorAttributes.reset();
    } else if (doesNodeMatch(name, "meta")) {
        endMeta(text);
    }
}

void ZCEpubOpfParser::endIdentifier(std::string const& text)
{
    using namespace ZCEpubOpfParserDetail;
    bool hasUUIDScheme = containsUUIDScheme(text);
    int32_t priority = m_identifierPriority;
    if (priority == 0)
        priority = hasUUIDScheme ? 1001 : 1000;
    if (priority > m_bestIdentifierPriority) {
        m_uniqueIdentifier = text;
        m_bestIdentifierPriority = priority;
    }
    m_identifierPriority = 0;
    if (hasUUIDScheme || text.size() == 35)
        m_uniqueIdentifierWithUUIDScheme = text;
}

void ZCEpubOpfParser::endMeta(std::string const& text)
{
    if (!text.empty()) {
        switch (m_metaKind) {
        case 1: m_dcTermsModified = text; break;
        case 2: m_mediaActiveClass = text; break;
        case 3: m_ebpajGuideVersion = text; break;
        case 4: m_coverWritingMode = text; break;
        case 5: m_scrollDirection = text; break;
        default: break;
        }
        if (m_metaKind >= 6 && m_metaKind <= 17 && m_displayOptions) {
            char const* platformKey = m_displayPlatform == 2 ? "slaten" : m_displayPlatform == 3 ? "pelion" : "*";
            OsValue& slot = (*m_displayOptions)[platformKey];
            if (!slot.isDictionary())
                slot = OsDictionary();
            OsDictionary* options = slot.ifDictionary();
            std::optional<std::pair<char const*, std::string>> option;
            switch (m_metaKind) {
            case 6: option = { "fixed-layout", text }; break;
            case 7: if (text == "pre-paginated") option = { "fixed-layout", "true" }; break;
            case 8: if (text == "none") option = { "spread", "none" }; break;
            case 9: option = { "flow", text }; break;
            case 10: option = { "interactive", text }; break;
            case 11: option = { "specified-fonts", text }; break;
            case 12: option = { "open-to-spread", text }; break;
            case 13: option = { "binding", text }; break;
            case 14: option = { "orientation-lock", text }; break;
            case 15:
                if (text == "portrait") option = { "orientation-lock", "portrait-only" };
                else if (text == "landscape") option = { "orientation-lock", "landscape-only" };
                else if (text == "auto") option = { "orientation-lock", "none" };
                break;
            case 16: option = { "version", text }; break;
            case 17: option = { "respect-image-size-class", text }; break;
            default: break;
            }
            if (option && options)
                options->set(option->first, option->second);
        }
    }
    m_displayPlatform = 0;
    m_metaAttributes.reset();
    m_metaKind = 0;
}

OsDictionary const* ZCEpubOpfParser::platformOptions(int32_t platform) const
{
    if ((!m_renditionPrefix && !m_vendorPrefix) || !m_displayOptions || m_displayOptions->empty())
        return nullptr;
    char const* key = platform == 0 ? "*" : platform == 1 ? "slaten" : platform == 2 ? "pelion" : nullptr;
    if (!key)
        return nullptr;
    auto const* value = m_displayOptions->find(key);
    return value ? value->ifDictionary() : nullptr;
}
