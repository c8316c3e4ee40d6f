#pragma once

#include "OsObject.h"
#include "RDLibraryAsset.h"

#include <memory>

// A library book where an object is needed: the local object of a dragged
// book, for one.
class RDLibraryAssetObject : public OsObject {
public:
    static std::shared_ptr<RDLibraryAssetObject> create(RDLibraryAsset asset)
    {
        auto object = std::shared_ptr<RDLibraryAssetObject>(new RDLibraryAssetObject);
        object->m_asset = std::move(asset);
        return object;
    }
    RDLibraryAsset const& asset() const { return m_asset; }
    std::string className() const override { return "RDLibraryAssetObject"; }

private:
    RDLibraryAssetObject() = default;
    RDLibraryAsset m_asset;
};
