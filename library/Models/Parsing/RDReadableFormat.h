#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZCNavPoint;

// What a reader of any book format offers the book parsers: metadata strings,
// the manifest, the reading order, navigation trees, and the start, contents
// and cover hrefs. After a successful parse every metadata string is present
// (empty when the package has no value).
class RDReadableFormat : public OsObject {
public:
    ~RDReadableFormat() override;

    virtual int32_t parse(int32_t mode) = 0;
    virtual std::string defaultExtension() const = 0;
    virtual uint32_t countDocumentsInManifest() const = 0;
    virtual std::optional<OsDictionary> copyDocumentInfoFromManifest(uint32_t index) const = 0;
    virtual std::optional<OsDictionary> copyDocumentInfoFromManifestItemRef(std::string const& itemId) const = 0;
    virtual uint32_t countDocumentsInReadingOrder() const = 0;
    virtual std::optional<std::string> copyDocumentHrefFromReadingOrder(uint32_t index) const = 0;
    virtual std::optional<bool> copyIsLinearFromReadingOrder(uint32_t index) const = 0;
    virtual std::optional<std::string> copyFirstDocumentHref() const = 0;
    virtual std::optional<std::string> copyStartPageHref() const = 0;
    virtual std::optional<std::string> copyCoverArtHref() const = 0;
    virtual std::optional<std::string> copyTocPageHref() const = 0;
    virtual OsDictionary const* displayOptions() const = 0;
    std::string copyBasePath() const { return mBasePath; }
    std::string copyPerUserBasePath() const { return mPerUserBasePath; }
    virtual std::string copyRootPath() const { return mBasePath; }

    std::string const& author() const { return mAuthor; }
    std::string const& title() const { return mTitle; }
    std::string const& language() const { return mLanguage; }
    std::string const& genre() const { return mGenre; }
    std::string const& uniqueIdentifier() const { return mUniqueIdentifier; }
    std::string const& uniqueIdentifierWithUUIDScheme() const { return mUniqueIdentifierWithUUIDScheme; }
    std::string const& publisherName() const { return mPublisherName; }
    std::string const& publisherLocation() const { return mPublisherLocation; }
    std::string const& publisherYear() const { return mPublisherYear; }
    std::shared_ptr<ZCNavPoint> const& tableOfContentsMap() const { return mTableOfContentsMap; }
    std::shared_ptr<ZCNavPoint> const& landmarks() const { return mLandmarks; }
    std::shared_ptr<ZCNavPoint> const& pageLists() const { return mPageLists; }

protected:
    RDReadableFormat(std::string basePath, std::string perUserBasePath);

    std::string mBasePath;          // ends in "/"
    std::string mPerUserBasePath;   // ends in "/"
    std::string mAuthor;
    std::string mTitle;
    std::string mLanguage;
    std::string mGenre;
    std::string mUniqueIdentifier;  // white space removed
    std::string mUniqueIdentifierWithUUIDScheme;
    std::string mPublisherName;
    std::string mPublisherLocation;
    std::string mPublisherYear;
    std::shared_ptr<ZCNavPoint> mTableOfContentsMap;
    std::shared_ptr<ZCNavPoint> mLandmarks;
    std::shared_ptr<ZCNavPoint> mPageLists;
};
