#pragma once

#include "OsObject.h"

#include <memory>

// The cover effects (shadows and page edges drawn around covers), created
// once at launch ahead of the first cover.
class HXCoverEffects : public OsObject {
public:
    static std::shared_ptr<HXCoverEffects> shared();
    // Whether the shared effects exist yet (they are made on first use).
    static bool sharedExists();
    std::string className() const override { return "HXCoverEffects"; }

private:
    HXCoverEffects() = default;
};
