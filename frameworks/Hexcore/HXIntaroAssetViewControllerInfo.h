#pragma once

#include <memory>
#include <string>

class OsObject;

// What the system's intents learn of the book an asset view controller shows.
struct HXIntaroAssetViewControllerInfo {
    std::string assetID;
    std::string title;
    std::string author;
    bool supportsTheming { false };

    HXIntaroAssetViewControllerInfo() = default;
    HXIntaroAssetViewControllerInfo(std::string assetID, std::string title, std::string author, bool supportsTheming)
        : assetID(std::move(assetID)), title(std::move(title)), author(std::move(author)), supportsTheming(supportsTheming)
    {
    }
    bool operator==(HXIntaroAssetViewControllerInfo const&) const = default;
};

// Posted, with the asset view controller as the object, when its intents
// information changed.
inline constexpr char const* HXIntaroAssetViewControllerInfoDidChangeNotification = "HXIntaroAssetViewControllerInfoDidChangeNotification";
void HXIntaroAssetViewControllerNotifyInfoChanged(std::shared_ptr<OsObject> const& assetViewController);
