#pragma once

#include "RDAsset.h"

// The asset of a book while the importing data source copies or extracts
// it. A plain record: every writable field of the asset, nothing more. An
// import never makes an ephemeral or development book, so those two stay
// false and cannot be set through this type.
class RDPlistImportingAsset : public RDAsset {
public:
    // A new record in state 4 (blank).
    static std::shared_ptr<RDPlistImportingAsset> newBlankAsset();

    std::string className() const override { return "RDPlistImportingAsset"; }

private:
    RDPlistImportingAsset() = default;
    using RDAsset::setDevelopment;
    using RDAsset::setEphemeral;
};
