#pragma once

#include "OsGeometry.h"
#include "OsImage.h"

#include <cstdint>
#include <memory>
#include <optional>

class OsView;

// A library screen's cover on which an opening or closing book lands.
class HXCoverAnimatingSource {
public:
    virtual ~HXCoverAnimatingSource() = default;
    virtual void coverAnimationSourcePrepare() = 0;
    virtual void coverAnimationSourceInvalidateFrame() = 0;
    // In the reference view's coordinates (the window's when it has none).
    virtual OsRect coverAnimationSourceFrame() const = 0;
    virtual std::shared_ptr<OsView> coverAnimationSourceReferenceView() const = 0;
    // 2: the cover sits on its frame's bottom edge.
    virtual int64_t coverAnimationSourceAlignment() const = 0;
    virtual void coverAnimationSourceFinalize() = 0;
    // The picture the animation starts from, when the source has one.
    virtual std::optional<OsImage> coverAnimationSourceImage() const { return std::nullopt; }
    // The source shows the cover filling the screen rather than on a shelf.
    virtual bool coverAnimationSourceUseLargeCover() const { return false; }
};
