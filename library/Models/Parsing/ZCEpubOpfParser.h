#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Device platforms of display options: 0 all ("*"), 1 tablet ("slaten"),
// 2 phone ("pelion").
enum ZCEpubPlatformDescription : int32_t {
    ZCEpubPlatformAll = 0,
    ZCEpubPlatformTablet = 1,
    ZCEpubPlatformPhone = 2,
};

// Reads the package document (OPF): manifest, spine, guide, the navigation
// file, cover hints, metadata, identifiers, meta properties and rendition and
// vendor properties as per-platform display options.
//
// Manifest items are dictionaries with "id", "href", "media-type",
// "unescaped_href" and, when present, "fallback", "media-overlay",
// "properties". Spine entries are {"itemref": id, "linear": bool}.
class ZCEpubOpfParser : public ZCEpubXmlParseHandler {
public:
    static constexpr char const* PackageNamespace = "http://www.idpf.org/2007/opf";
    static constexpr char const* RenditionVocabulary = "http://www.idpf.org/vocab/rendition/#";
    static constexpr char const* VendorVocabulary = "http://vocabulary.kestrane.com/rdf/folira/vocabulary-extensions-1.0/";

    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override;
    void EndElement(std::string const& name) override;

    // Collections; absent when the document had no manifest or spine.
    std::optional<OsArray> const& copyManifestArray() const { return m_manifest; }
    std::optional<OsDictionary> const& copyManifestIdDictionary() const { return m_manifestById; }
    std::optional<OsDictionary> const& copyManifestHrefDictionary() const { return m_manifestByHref; }
    std::optional<OsArray> const& copySpineArray() const { return m_readingOrder; }
    std::optional<std::string> copyFirstHref() const;
    std::optional<std::string> const& copyReaderStartPageHref() const { return m_readerStartPageHref; }

    // Metadata (empty when none).
    std::string const& author() const { return m_author; }
    std::string const& title() const { return m_title; }
    std::string const& language() const { return m_language; }
    std::string const& genre() const { return m_genre; }
    std::string const& publisherName() const { return m_publisher; }
    std::string const& publisherLocation() const { return m_publisherLocation; }
    std::string const& publisherYear() const { return m_publicationDate; }
    std::string const& uniqueIdentifier() const { return m_uniqueIdentifier; }
    std::string const& uniqueIdentifierWithUUIDScheme() const { return m_uniqueIdentifierWithUUIDScheme; }

    // Structure read by the package reader.
    std::optional<std::string> const& tocId() const { return m_tocId; }
    std::optional<std::string> const& navigationHref() const { return m_navigationHref; }
    bool navigationFound() const { return m_navigationFound; }
    std::optional<std::string> const& tocPageHref() const { return m_tocPageHref; }
    std::optional<std::string> const& coverHref() const { return m_coverHref; }
    std::optional<std::string> const& coverId() const { return m_coverId; }
    std::optional<std::string> const& pageProgressionDirection() const { return m_pageProgressionDirection; }
    int32_t spineIndexInPackage() const { return m_spineIndexInPackage; }
    std::vector<std::string> const& firstPageCandidates() const { return m_firstPageCandidates; }

    // Meta properties.
    std::optional<std::string> const& readingDirection() const { return m_readingDirection; }
    std::optional<std::string> const& coverWritingMode() const { return m_coverWritingMode; }
    std::optional<std::string> const& scrollDirection() const { return m_scrollDirection; }
    std::optional<std::string> const& ebpajGuideVersion() const { return m_ebpajGuideVersion; }
    std::optional<std::string> const& dcTermsModified() const { return m_dcTermsModified; }
    std::optional<std::string> const& mediaActiveClass() const { return m_mediaActiveClass; }
    std::optional<std::string> const& dcTermsContributor() const { return m_dcTermsContributor; }
    std::optional<std::string> const& renditionPrefix() const { return m_renditionPrefix; }
    std::optional<std::string> const& vendorPrefix() const { return m_vendorPrefix; }

    // Display options of one platform (option name → string), null when the
    // package declared none for it.
    OsDictionary const* platformOptions(int32_t platform) const;

private:
    void startItem(OsXMLAttributes const&);
    void startSpine(OsXMLAttributes const&);
    void startItemref(OsXMLAttributes const&);
    void startReference(OsXMLAttributes const&);
    void startPackage(OsXMLAttributes const&);
    void startIdentifier(OsXMLAttributes const&);
    void startDate(OsXMLAttributes const&);
    void startMeta(OsXMLAttributes const&);
    void classifyDisplayProperty(std::string const& property);
    void endMetadataElement(std::string const& name);
    void endIdentifier(std::string const& text);
    void endMeta(std::string const& text);
    void capturePrefixes(std::string const& prefixAttribute);

    std::optional<OsDictionary> m_manifestByHref;
    std::optional<OsDictionary> m_manifestById;
    std::optional<OsArray> m_manifest;
    std::optional<OsArray> m_readingOrder;
    std::set<std::string> m_seenIdrefs;
    bool m_inManifest { false };
    bool m_inSpine { false };
    bool m_inMetadata { false };
    bool m_inGuide { false };
    std::optional<std::string> m_pageProgressionDirection;
    std::optional<std::string> m_tocId;
    std::optional<std::string> m_navigationHref;
    bool m_navigationFound { false };
    std::vector<std::string> m_firstPageCandidates;
    std::optional<std::string> m_readerStartPageHref;
    std::optional<std::string> m_tocPageHref;
    std::optional<std::string> m_coverHref;
    std::optional<std::string> m_coverId;
    int32_t m_spineIndexInPackage { -1 };

    std::string m_author;
    std::string m_title;
    std::string m_language;
    std::string m_genre;
    std::string m_publisher;
    std::string m_publisherLocation;
    std::string m_publicationDate;
    std::string m_uniqueIdentifier;
    std::string m_uniqueIdentifierWithUUIDScheme;
    std::optional<std::string> m_packageUniqueIdentifierId;
    int32_t m_identifierPriority { 0 };
    int32_t m_bestIdentifierPriority { 0 };
    bool m_dateEventAccepted { false };
    std::optional<OsXMLAttributes> m_metaAttributes;
    std::optional<OsXMLAttributes> m_descriptionAttributes;
    std::optional<OsXMLAttributes> m_contributorAttributes;
    int32_t m_metaKind { 0 };
    int32_t m_displayPlatform { 0 };
    std::optional<std::string> m_readingDirection;
    std::optional<std::string> m_coverWritingMode;
    std::optional<std::string> m_scrollDirection;
    std::optional<std::string> m_ebpajGuideVersion;
    std::optional<std::string> m_dcTermsModified;
    std::optional<std::string> m_mediaActiveClass;
    std::optional<std::string> m_dcTermsContributor;
    std::optional<std::string> m_renditionPrefix;
    std::optional<std::string> m_vendorPrefix;
    std::optional<OsDictionary> m_displayOptions; // platform key → options
};
