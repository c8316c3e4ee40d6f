#include "RDLibraryDataSourcePlistSampleBooks.h"

#include "HXAssertionReporting.h"
#include "QXJLibraryPlist.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourcePlistStashedSampleBooks.h"

#include "OsDeviceFolder.h"
#include "OsFileManager.h"
#include "OsLog.h"

#include <cerrno>

namespace RDLibraryDataSourcePlistSampleBooksDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDLibraryDataSourcePlist");
    return log;
}
}

std::shared_ptr<RDLibraryDataSourcePlistSampleBooks> RDLibraryDataSourcePlistSampleBooks::create(Provider const& provider, CoverHelper const& coverHelper,
    MetadataCache const& metadataCache)
{
    auto source = std::shared_ptr<RDLibraryDataSourcePlistSampleBooks>(new RDLibraryDataSourcePlistSampleBooks(provider, coverHelper, metadataCache));
    source->didCreate();
    return source;
}

bool RDLibraryDataSourcePlistSampleBooks::wantsPlistEntry(OsDictionary const& entry)
{
    return QXJLibraryPlist::isSampleFromPlistEntry(&entry);
}

bool RDLibraryDataSourcePlistSampleBooks::fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion)
{
    if (completion)
        completion(std::vector<RDAssetRef>(assetIDs.size()), std::nullopt);
    return true;
}

bool RDLibraryDataSourcePlistSampleBooks::fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion)
{
    auto weak = weakAs<RDLibraryDataSourcePlistSampleBooks>();
    assetsQueue()->async([weak, completion] {
        auto self = weak.lock();
        if (!self) {
            if (completion)
                completion(std::vector<std::string>(), std::nullopt);
            return;
        }
        self->q_fetchAssetIDs([weak, completion](std::optional<std::vector<std::string>> ids, std::optional<OsError> error) {
            if (error)
                HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "!error", "Error " + error->description() + " fetching sample asset IDs");
            auto self = weak.lock();
            if (!self || !ids || ids->empty()) {
                if (completion)
                    completion(std::vector<std::string>(), std::nullopt);
                return;
            }
            auto owner = self->library();
            if (!owner || !owner->dataSourceWithIdentifier(stashedSampleIdentifier)) {
                HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "stash", std::string("Missing data source for ") + stashedSampleIdentifier);
                if (completion)
                    completion(std::vector<std::string>(), std::nullopt);
                return;
            }
            // Already on the assets queue: read the assets through the base directly.
            self->q_fetchAssetsWithIDs(*ids, [weak, completion](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError>) {
                auto self = weak.lock();
                if (!self) {
                    if (completion)
                        completion(std::vector<std::string>(), std::nullopt);
                    return;
                }
                self->moveToStash(assets.value_or(std::vector<RDAssetRef> {}), completion);
            });
        });
    });
    return true;
}

void RDLibraryDataSourcePlistSampleBooks::moveToStash(std::vector<RDAssetRef> const& assets, RDAssetIDsCompletion const& completion)
{
    auto owner = library();
    auto stash = owner ? std::dynamic_pointer_cast<RDLibraryDataSourcePlist>(owner->dataSourceWithIdentifier(stashedSampleIdentifier)) : nullptr;
    if (!stash) {
        if (completion)
            completion(std::vector<std::string>(), std::nullopt);
        return;
    }
    auto manager = OsFileManager::defaultManager();
    auto stashFolder = stash->directory();
    if (auto made = OsDeviceFolder::ensureFolder(stashFolder); !made)
        RDLibraryDataSourcePlistSampleBooksDetail::log().error("Error {} making {}", made.error().description(), stashFolder);
    std::vector<RDAssetRef> moved;
    std::vector<OsURL> oldURLs;
    for (auto const& asset : assets) {
        auto plistAsset = std::dynamic_pointer_cast<RDPlistAsset>(asset);
        if (!plistAsset)
            continue;
        auto oldURL = plistAsset->url();
        auto name = oldURL.lastPathComponent();
        if (name.empty() || !OsDeviceFolder::isSafePathComponent(name))
            continue;
        auto destination = stashFolder + "/" + name;
        auto linked = manager->linkItemAtPath(oldURL.path(), destination);
        if (!linked && !(linked.error().domain() == OsPOSIXErrorDomain && linked.error().code() == EEXIST)) {
            RDLibraryDataSourcePlistSampleBooksDetail::log().error("Error {} moving asset {} to {}", linked.error().description(),
                plistAsset->assetID(), stashFolder);
            continue;
        }
        plistAsset->setUrl(OsURL::fileURL(destination));
        plistAsset->setPurchaseDate(OsDate::now());
        moved.push_back(plistAsset);
        oldURLs.push_back(oldURL);
    }
    if (moved.empty()) {
        if (completion)
            completion(std::vector<std::string>(), std::nullopt);
        return;
    }
    auto weak = weakAs<RDLibraryDataSourcePlistSampleBooks>();
    stash->addPlistAssetsIfNeeded(moved, [weak, moved, oldURLs, completion](bool added, std::optional<OsError> error) {
        auto self = weak.lock();
        // Leave the samples where they are unless the stash now lists them.
        if (!self || !added) {
            if (error)
                RDLibraryDataSourcePlistSampleBooksDetail::log().error("Error {} stashing samples", error->description());
            if (completion)
                completion(std::vector<std::string>(), std::nullopt);
            return;
        }
        self->removePlistAssets(moved, [weak, oldURLs, completion](bool removed, std::optional<OsError>) {
            auto self = weak.lock();
            if (removed) {
                auto manager = OsFileManager::defaultManager();
                for (auto const& url : oldURLs) {
                    if (!url.isFileURL())
                        continue;
                    if (!manager->removeItemAtURL(url))
                        RDLibraryDataSourcePlistSampleBooksDetail::log().error("Error unlinking {}", url.absoluteString());
                }
            }
            if (self)
                self->reload();
            if (completion)
                completion(std::vector<std::string>(), std::nullopt);
        });
    });
}
