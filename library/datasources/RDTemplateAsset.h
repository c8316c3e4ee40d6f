#pragma once

#include "RDAsset.h"

#include <memory>
#include <string>

// A placeholder book of one fixed shape, as the template data source lists it.
class RDTemplateAsset : public RDAsset {
public:
    static std::shared_ptr<RDTemplateAsset> create() { return std::shared_ptr<RDTemplateAsset>(new RDTemplateAsset); }
    static std::shared_ptr<RDTemplateAsset> generateNewAssetWithID(std::string const& assetID, std::string const& dataSourceIdentifier);

    std::string className() const override { return "RDTemplateAsset"; }

protected:
    RDTemplateAsset() = default;
};
