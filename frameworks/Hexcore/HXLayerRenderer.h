#pragma once

#include "OsObject.h"

#include <memory>

// Draws layer trees off screen (cover effects, book snapshots); one shared
// instance whose drawing queue is made once, at launch.
class HXLayerRenderer : public OsObject {
public:
    static std::shared_ptr<HXLayerRenderer> sharedInstance();
    // Whether the shared instance has been made (launch makes it early).
    static bool hasSharedInstance();
    std::string className() const override { return "HXLayerRenderer"; }

private:
    HXLayerRenderer() = default;
};
