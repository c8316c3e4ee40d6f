#pragma once

#include "RDAsset.h"

// The asset of a book opened where it lies. A plain record of every
// writable asset field, ephemeral and development included.
class RDOpenInPlaceAsset : public RDAsset {
public:
    // A new record with every field empty, false or 0.
    static std::shared_ptr<RDOpenInPlaceAsset> newBlankAsset();

    std::string className() const override { return "RDOpenInPlaceAsset"; }

private:
    RDOpenInPlaceAsset() = default;
};
