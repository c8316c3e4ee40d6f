#pragma once

#include "RDAssetMetadataProvider.h"

#include "OsObject.h"

// The asset metadata cache the launch creates once and hands to every
// property-list source, as their metadata provider and cache: it reads from
// and writes to the book records' metadata. It keeps no state, so calls from
// different queues share nothing here.
class RDAssetMetadataCache : public OsObject, public RDAssetMetadataProvider, public RDAssetMetadataCaching {
public:
    static std::shared_ptr<RDAssetMetadataCache> create() { return std::shared_ptr<RDAssetMetadataCache>(new RDAssetMetadataCache); }

    OsDictionary coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID) override;
    // Always nothing: the cache has no list entries.
    std::optional<OsDictionary> plistEntryAsDictionaryFromAssetID(std::string const& assetID, std::string const& path,
        bool needsCoordination) override;
    void saveTitle(std::optional<std::string> const& title, std::optional<std::string> const& author, std::optional<std::string> const& genre,
        std::optional<std::string> const& language, std::optional<std::string> const& pageProgressionDirection, std::string const& assetID) override;

    std::string className() const override { return "RDAssetMetadataCache"; }

private:
    RDAssetMetadataCache() = default;
};
