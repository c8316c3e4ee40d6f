#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>

// The home-screen widget's cover cache: one image file per book, image kind
// and screen scale in the application group's "WidgetCovers" folder, shared
// by the main program and the widget.
class WidgetDataCacheManaging {
public:
    enum class ImageKind { untreatedCover, cover, backdrop };
    virtual ~WidgetDataCacheManaging() = default;
    virtual bool hasImage(std::string const& assetID, ImageKind, double scale) const = 0;
    virtual bool storeImage(OsData const& png, std::string const& assetID, ImageKind, double scale) const = 0;
};

// Keeps no state of its own: every answer comes from the folder.
class WidgetDataCacheManager : public OsObject, public WidgetDataCacheManaging {
public:
    static std::shared_ptr<WidgetDataCacheManager> create() { return std::shared_ptr<WidgetDataCacheManager>(new WidgetDataCacheManager); }
    std::string className() const override { return "WidgetDataCacheManager"; }
    bool hasImage(std::string const& assetID, ImageKind, double scale) const override;
    bool storeImage(OsData const& png, std::string const& assetID, ImageKind, double scale) const override;
    // The file of an image; none for an asset ID that cannot name a file.
    std::optional<std::string> pathForImage(std::string const& assetID, ImageKind, double scale) const;

private:
    WidgetDataCacheManager() = default;
};
