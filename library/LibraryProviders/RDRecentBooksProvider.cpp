#include "RDRecentBooksProvider.h"

#include "HXBookReadingTimeTracker.h"
#include "HXJSConfiguration.h"
#include "MWUIAssetRDLibraryAsset.h"
#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDLibrary.h"

#include "OsLog.h"
#include "OsNotificationCenter.h"

namespace RDRecentBooksProviderDetail {
OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "RDRecentBooksProvider");
    return handle;
}

std::once_flag startupOnce;
}

std::shared_ptr<RDRecentBooksProvider> RDRecentBooksProvider::getInstance(int64_t limit)
{
    auto configuration = HXJSConfiguration::sharedInstance();
    configuration->updateConfiguration(OsDictionary { { HXJSNumberOfBooksInRecentsKey, limit } });
    return initWithLimit(configuration->numberOfBooksAllowedInRecentsList());
}

std::shared_ptr<RDRecentBooksProvider> RDRecentBooksProvider::initWithLimit(int64_t limit, RDLibraryProviderContext context)
{
    auto request = fetchRequestForRecentlyEngaged();
    request.fetchLimit = uint64_t(std::max<int64_t>(limit, 0));
    request.propertiesToFetch = MWUIAssetPropertiesNeededFromRDLibraryAsset();
    RDRecentBooksProviderDetail::log().info("Initializing recent books provider with limit {}", limit);
    auto provider = std::shared_ptr<RDRecentBooksProvider>(new RDRecentBooksProvider);
    // The provider is its own delegate before the first fetch can report.
    provider->setDelegate(std::static_pointer_cast<RDLibraryProviderDelegate>(provider));
    provider->initWithFetchRequest(std::move(request), "recents", std::move(context));
    OsDispatchQueue::main()->async([limit] {
        RDRecentBooksProviderDetail::log().info(
            "Finished setting up recent books provider. Issuing a one time startup block to look at seeding and purging.");
        auto delegate = RDAppDelegate::delegate();
        auto coordinator = delegate ? delegate->appLaunchCoordinator() : nullptr;
        if (!coordinator)
            return;
        coordinator->appLaunchCoordinatorPerformBlockWhenLaunched([limit] {
            std::call_once(RDRecentBooksProviderDetail::startupOnce, [limit] {
                auto tracker = HXBookReadingTimeTracker::sharedInstance();
                tracker->purgeRecentBooks();
                tracker->seedRecentBooksList(limit);
            });
        });
    });
    return provider;
}

std::optional<MWUIAsset> RDRecentBooksProvider::lastKnownTopMostAsset() const
{
    std::lock_guard lock(m_topLock);
    return m_lastKnownTopMostAsset;
}

void RDRecentBooksProvider::post(std::vector<MWUIAsset> const& assets)
{
    OsArray list;
    for (auto const& asset : assets)
        list.push_back(OsValue(asset.toDictionary()));
    OsDictionary userInfo;
    userInfo.set(RDRecentBooksProviderAssetsKey, std::move(list));
    OsNotificationCenter::defaultCenter()->postNotificationName(RDRecentBooksProviderDidChangeNotification, nullptr, std::move(userInfo));
}

void RDRecentBooksProvider::libraryProviderContentDidLoad(RDLibraryProvider&, std::vector<MWUIAsset> const& assets)
{
    std::optional<MWUIAsset> top;
    if (!assets.empty())
        top = assets.front();
    RDRecentBooksProviderDetail::log().info("Setting up with current book: {}", top ? top->assetID() : std::string("(null)"));
    {
        std::lock_guard lock(m_topLock);
        m_lastKnownTopMostAsset = top;
    }
    post(assets);
}

void RDRecentBooksProvider::libraryProviderContentDidChange(RDLibraryProvider&, std::vector<MWUIAsset> const& assets)
{
    std::optional<MWUIAsset> top;
    if (!assets.empty())
        top = assets.front();
    {
        std::lock_guard lock(m_topLock);
        auto const& known = m_lastKnownTopMostAsset;
        bool same = top && known && !top->assetID().empty() && top->assetID() == known->assetID() && top->isLocal() == known->isLocal();
        bool bothEmpty = !top && !known;
        if (same || bothEmpty)
            return;
        m_lastKnownTopMostAsset = top;
    }
    RDRecentBooksProviderDetail::log().info("New current book from a change in the FRC: {}", top ? top->assetID() : std::string("(null)"));
    post(assets);
}

void RDRecentBooksProvider::recentBooksAssetIDs(std::function<void(std::vector<std::string>)> completion, std::shared_ptr<RDLibrary> library)
{
    if (!library)
        library = RDLibrary::defaultLibrary();
    if (!library) {
        if (completion)
            completion({});
        return;
    }
    library->performBackgroundReadOnlyBlock([library, completion = std::move(completion)] {
        std::vector<std::string> identifiers;
        for (auto const& asset : RDLibraryExecuteFetchRequest(*library->sharedAssets(), fetchRequestForRecentlyEngaged()))
            identifiers.push_back(asset.assetID);
        if (completion)
            completion(std::move(identifiers));
    });
}
