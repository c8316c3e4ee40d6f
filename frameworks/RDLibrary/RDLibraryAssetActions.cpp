#include "RDLibrary.h"

#include "OsLog.h"

#include <map>

namespace RDLibraryAssetActionsDetail {
OsLog const& actionsLog()
{
    static OsLog const log("com.kestrane.Folira", "RDLibrary");
    return log;
}

// Gathers the answers of several sources into one completion on the main queue.
struct Gather {
    RDBoolCompletion completion;
    size_t waiting { 0 };
    bool success { true };
    std::optional<OsError> error;
    std::mutex lock;

    void answer(bool ok, std::optional<OsError> const& failure)
    {
        bool last = false;
        {
            std::lock_guard guard(lock);
            success = success && ok;
            if (failure && !error)
                error = failure;
            last = --waiting == 0;
        }
        if (last && completion)
            OsDispatchQueue::main()->async([completion = completion, success = success, error = error] { completion(success, error); });
    }
};
}

void RDLibrary::deleteAssets(std::vector<RDLibraryAsset> const& assets, bool exhaustive, RDBoolCompletion completion)
{
    using namespace RDLibraryAssetActionsDetail;
    std::map<std::string, std::vector<RDLibraryAsset>> bySource;
    bool missing = false;
    for (auto const& asset : assets) {
        if (dataSourceWithIdentifier(asset.dataSourceIdentifier))
            bySource[asset.dataSourceIdentifier].push_back(asset);
        else {
            actionsLog().error("deleteAssets: no data source {} for {}", OsPublic(asset.dataSourceIdentifier), OsPrivate(asset.assetID));
            missing = true;
        }
    }
    auto gather = std::make_shared<Gather>();
    gather->completion = std::move(completion);
    gather->waiting = bySource.size() + 1;
    for (auto const& [identifier, group] : bySource) {
        dataSourceWithIdentifier(identifier)->deleteAssets(group, exhaustive,
            [gather](bool ok, std::optional<OsError> error) { gather->answer(ok, error); });
    }
    gather->answer(!missing, std::nullopt);
}

void RDLibrary::deleteAssetIDs(std::vector<std::string> const& assetIDs, RDBoolCompletion completion)
{
    std::vector<RDLibraryAsset> assets;
    for (auto const& assetID : assetIDs) {
        if (auto asset = libraryAssetWithAssetID(assetID))
            assets.push_back(*asset);
    }
    deleteAssets(assets, false, std::move(completion));
}

void RDLibrary::applyPendingUpdateForAssetID(std::string const& assetID, RDBoolCompletion completion)
{
    auto finish = [completion](bool ok, std::optional<OsError> error) {
        if (completion)
            OsDispatchQueue::main()->async([completion, ok, error] { completion(ok, error); });
    };
    auto asset = libraryAssetWithAssetID(assetID);
    auto source = asset ? dataSourceWithIdentifier(asset->dataSourceIdentifier) : nullptr;
    if (!source)
        return finish(false, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "No book " + assetID));
    source->assetForLibraryAsset(*asset, [source, finish](RDAssetRef record, std::optional<OsError> error) {
        if (!record)
            return finish(false, error);
        if (!source->applyPendingUpdateForAsset(record, finish))
            finish(false, std::nullopt);
    });
}
