#pragma once

#include "OsObject.h"

#include <memory>
#include <string>

// The identity of one library asset that outlives the asset's record.
class RDMiniLibraryAsset : public OsObject {
public:
    static std::shared_ptr<RDMiniLibraryAsset> create(std::string assetID, std::string temporaryAssetID, std::string dataSourceIdentifier)
    {
        auto asset = std::shared_ptr<RDMiniLibraryAsset>(new RDMiniLibraryAsset);
        asset->m_assetID = std::move(assetID);
        asset->m_temporaryAssetID = std::move(temporaryAssetID);
        asset->m_dataSourceIdentifier = std::move(dataSourceIdentifier);
        return asset;
    }
    std::string const& assetID() const { return m_assetID; }
    void setAssetID(std::string value) { m_assetID = std::move(value); }
    std::string const& temporaryAssetID() const { return m_temporaryAssetID; }
    void setTemporaryAssetID(std::string value) { m_temporaryAssetID = std::move(value); }
    std::string const& dataSourceIdentifier() const { return m_dataSourceIdentifier; }
    void setDataSourceIdentifier(std::string value) { m_dataSourceIdentifier = std::move(value); }
    std::string className() const override { return "RDMiniLibraryAsset"; }

private:
    RDMiniLibraryAsset() = default;
    std::string m_assetID;
    std::string m_temporaryAssetID;
    std::string m_dataSourceIdentifier;
};
