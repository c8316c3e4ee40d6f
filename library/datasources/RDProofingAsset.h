#pragma once

#include "RDAsset.h"

// The book a desktop authoring host is pushing to the device right now, as
// the library lists it while its files arrive. Never ephemeral, never a
// development asset.
class RDProofingAsset : public RDAsset {
public:
    static std::shared_ptr<RDProofingAsset> create() { return std::shared_ptr<RDProofingAsset>(new RDProofingAsset); }
    std::string className() const override { return "RDProofingAsset"; }

private:
    RDProofingAsset() = default;
};
