#pragma once

#include "OsGeometry.h"
#include "OsValue.h"
#include "RDBookParser.h"

class ZCPackageFiles;

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class OsManagedObject;
class RDDocument;
class ZCEpubFolder;
class ZCNavPoint;

// The EPUB book parser: decides between a full parse, a touch-up parse and
// nothing, and in a full parse writes everything the readers need into the
// book record (metadata, paths, one document per manifest item with its
// spine position, contents, landmarks and page list, the contents' CFI map
// cache, the cover, display options, publisher data, store metadata and
// fixed-layout page sizes). Never saves the record's context.
class RDEpubBookParser : public RDBookParser {
public:
    explicit RDEpubBookParser(std::shared_ptr<PLBookInfo> book, std::shared_ptr<ZCPackageFiles const> files = nullptr);

    static bool canParse(std::string const& path);
    static bool isValidMimeType(std::string_view contents);
    static bool isDifferentParserVersion(PLBookInfo const&);

    int32_t parse(bool skipAll) override;
    using RDBookParser::parse;
    int32_t fullParse();
    int32_t touchUpParse();
    bool foundDuplicateSpineEntries() const override { return m_foundDuplicates; }

    // Opens and parses the package (mode 0 reads everything); the code is
    // the package parser's. The parser comes back in every case.
    std::shared_ptr<ZCEpubFolder> createEpubParser(int32_t mode, int32_t* errorCode);

    static bool isLegalEncryption(std::string const& algorithm);
    static bool isLegalCompression(std::string const& algorithm);

    // Publisher data, display options and the store metadata file.
    void setPublisherInfoFromParser(ZCEpubFolder const&);
    void setKestraneDisplayOptionsFromParser(ZCEpubFolder const&);
    void resetTunoraMetadata();
    void setObeyPageBreaksFromPlist(OsDictionary const&);
    void setArtworkTemplateFromPlist(OsDictionary const&);
    void setLanguageFromPlist(OsDictionary const&);
    void setCoverWritingModeFromPlist(OsDictionary const&);
    void setScrollAxisModeFromPlist(OsDictionary const&);
    void setEndOfBookExperienceFromPlist(OsDictionary const&);

    // Page sizes of a fixed-layout book's documents (also run on its own by
    // the picture-book reader before it opens a book). Always 0.
    static int32_t recomputeFixedLayoutDimensionsForBook(PLBookInfo&, ZCPackageFiles const* files = nullptr);
    // The viewport size of one document; zero when it gives none.
    static OsSize computeFixedLayoutDimensionsFrom(RDDocument const*, PLBookInfo&, ZCPackageFiles const* files = nullptr);

    // The cache of the contents' CFI-to-identifier maps, one file per book.
    static std::string bookExtraInfoCacheDirectory();
    static std::string createBookExtraInfoCacheDirectoryIfNecessary();
    static std::string bookCachedDataPathForBookWithKey(std::string const& databaseKey);
    static std::optional<OsValue> cachedDataForBookDatabaseKey(std::string const& databaseKey, std::string const& cacheKey);

    // The platform's canonical form of a language identifier ("EN_us" →
    // "en-US"); the text unchanged when it is no language identifier.
    static std::string canonicalLanguageIdentifier(std::string const& language);

private:
    void fill(ZCEpubFolder&);
    void overwriteValue(std::string const& key, std::optional<std::string> const& value);
    void constructNavigation(std::string const& entityName, std::shared_ptr<ZCNavPoint> const& root, std::set<std::string>& anchors);
    int64_t constructEntity(std::string const& entityName, ZCNavPoint const& node, int64_t order, int64_t indentation,
        std::set<std::string>& anchors, std::vector<std::shared_ptr<OsManagedObject>>& created);
    void constructRDDocument(ZCEpubFolder&, std::set<std::string> const& chapters, std::set<std::string> const& landmarks,
        std::set<std::string> const& physicalPages);
    void constructRDIdCfiMappingsWithEpub(ZCEpubFolder const&);
    std::optional<std::string> mediaOverlayHrefForManifestInfo(OsDictionary const& item, ZCEpubFolder const&) const;
    void tryEmbeddedHrefForCoverArtHref(std::optional<std::string> const& href);
    std::optional<OsDictionary> readTunoraMetadata() const;

    bool m_illegalEncryption { false };
    bool m_foundDuplicates { false };
    // Where the package's files are read from; the book's folder when null.
    std::shared_ptr<ZCPackageFiles const> m_files;
};
