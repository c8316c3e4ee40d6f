#include "LibraryAssetProvider.h"

#include "OsDispatch.h"
#include "RDLibrary.h"

bool RDLibraryAssetProviding::isDownloadable(RDLibraryAsset const& asset) const
{
    return asset.isCloud && !asset.isLocal() && !asset.isDownloading;
}

std::optional<RDLibraryAsset> RDLibraryAssetProviding::libraryAssetWithPermanentOrTemporaryAssetID(RDLibrary const& library, std::string const& assetID)
{
    if (assetID.empty())
        return std::nullopt;
    if (auto asset = library.libraryAssetWithAssetID(assetID))
        return asset;
    for (auto const& asset : library.assets()) {
        if (asset.temporaryAssetID == assetID)
            return asset;
    }
    return std::nullopt;
}

void RDLibraryAssetProviding::askInBackground(std::string const& assetID, bool wantStore, std::function<void(bool)> completion) const
{
    auto finish = [completion = std::move(completion)](bool answer) {
        OsDispatchQueue::main()->async([completion, answer] { completion(answer); });
    };
    auto library = m_library.lock();
    if (!library)
        return finish(false);
    std::weak_ptr<RDLibrary> weak = library;
    library->performBackgroundReadOnlyBlock([weak, assetID, wantStore, finish] {
        auto library = weak.lock();
        if (!library)
            return finish(false);
        auto asset = libraryAssetWithPermanentOrTemporaryAssetID(*library, assetID);
        if (!asset)
            return finish(false);
        finish(wantStore ? asset->isStoreAsset : !asset->isStoreAsset);
    });
}

void RDLibraryAssetProviding::isSideloadedAsset(std::string const& assetID, std::function<void(bool)> completion) const
{
    askInBackground(assetID, false, std::move(completion));
}

void RDLibraryAssetProviding::isStoreAsset(std::string const& assetID, std::function<void(bool)> completion) const
{
    askInBackground(assetID, true, std::move(completion));
}

std::optional<RDLibraryAsset> RDLibraryAssetProviding::libraryAsset(std::string const& assetID) const
{
    auto library = m_library.lock();
    return library ? library->libraryAssetOnMainQueueWithAssetID(assetID) : std::nullopt;
}

std::optional<std::string> RDLibraryAssetProviding::seriesTitle(std::string const& assetID) const
{
    auto library = m_library.lock();
    auto asset = library ? library->libraryAssetOnMainQueueWithAssetID(assetID) : std::nullopt;
    if (!asset || asset->seriesID.empty())
        return std::nullopt;
    auto series = library->libraryAssetOnMainQueueWithAssetID(asset->seriesID);
    if (!series || series->title.empty())
        return std::nullopt;
    return series->title;
}
