#include "RDLibraryProvider.h"

#include "MWUIAssetRDLibraryAsset.h"
#include "MWUIDynamicArray.h"
#include "LYUTransaction.h"
#include "RDLibrary.h"
#include "RDLibrarySearchProvider.h"

#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace RDLibraryProviderDetail {
OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "RDLibraryProvider");
    return handle;
}

std::string keyOf(RDLibraryAsset const& asset)
{
    return RDLibraryAssetPermanentOrTemporaryAssetID(asset);
}

bool forcedEmpty()
{
    return OsUserDefaults::standardUserDefaults()->boolForKey(kHXRecentBooksForceEmptyDefaultsKey);
}

OsDictionary arrayOptions(std::string debugName)
{
    return OsDictionary { { "uniqueId", MWUIAssetKeyAssetID }, { "updateType", "move" }, { "debugName", std::move(debugName) } };
}
}

// The live fetch: the fetched books and the request they answer.
struct RDLibraryProvider::Controller {
    RDLibraryFetchRequest request;
    std::vector<RDLibraryAsset> fetchedObjects;
};

RDLibraryProviderContext const& RDLibraryProviderContext::sharedInstance()
{
    static RDLibraryProviderContext const shared { nullptr, OsDispatchQueue::createSerial("_RDLibraryProviderContext.moc", OsQoSClass::UserInitiated) };
    return shared;
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::create(std::optional<RDLibraryFetchRequest> request, std::string name)
{
    return create(std::move(request), std::move(name), RDLibraryProviderContext::sharedInstance());
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::create(std::optional<RDLibraryFetchRequest> request, std::string name, RDLibraryProviderContext context)
{
    auto provider = std::shared_ptr<RDLibraryProvider>(new RDLibraryProvider);
    provider->initWithFetchRequest(std::move(request), std::move(name), std::move(context));
    return provider;
}

RDLibraryProvider::~RDLibraryProvider()
{
    if (m_libraryObserver)
        OsNotificationCenter::defaultCenter()->removeObserver(m_libraryObserver);
}

void RDLibraryProvider::initWithFetchRequest(std::optional<RDLibraryFetchRequest> request, std::string name, RDLibraryProviderContext context)
{
    m_name = std::move(name);
    if (!context.queue)
        context.queue = RDLibraryProviderContext::sharedInstance().queue;
    m_context = std::move(context);
    // configureMOC: the list follows the library's saved changes on its queue.
    m_libraryObserver = OsNotificationCenter::defaultCenter()->addObserverForName(RDLibraryAssetsDidChangeNotification, nullptr, nullptr,
        [weak = weakAs<RDLibraryProvider>()](OsNotification const&) {
            if (auto self = weak.lock())
                self->moc()->async([weak] {
                    if (auto self = weak.lock())
                        self->libraryDidChange();
                });
        });
    configureDynamicArray();
    configureFetchedResultsControllerWithFetchRequest(std::move(request));
}

std::shared_ptr<RDLibrary> RDLibraryProvider::library() const
{
    return m_context.library ? m_context.library : RDLibrary::defaultLibrary();
}

std::string RDLibraryProvider::logPrefix() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(this));
    return m_name + "[" + address + "]";
}

void RDLibraryProvider::configureDynamicArray()
{
    setDynamicArray(MWUIDynamicArray::create({}, RDLibraryProviderDetail::arrayOptions("RDLibraryProvider.recentBooks")));
}

std::shared_ptr<MWUIDynamicArray> RDLibraryProvider::dynamicArray() const
{
    if (RDLibraryProviderDetail::forcedEmpty())
        return MWUIDynamicArray::create({}, RDLibraryProviderDetail::arrayOptions("RDLibraryProvider.recentBooks.fake"));
    std::lock_guard lock(m_arrayLock);
    return m_dynamicArray;
}

void RDLibraryProvider::setDynamicArray(std::shared_ptr<MWUIDynamicArray> array)
{
    std::lock_guard lock(m_arrayLock);
    m_dynamicArray = std::move(array);
}

std::optional<RDLibraryFetchRequest> RDLibraryProvider::fetchRequest() const
{
    std::optional<RDLibraryFetchRequest> request;
    m_context.queue->sync([&] {
        if (m_fetchedResultsController)
            request = m_fetchedResultsController->request;
    });
    return request;
}

void RDLibraryProvider::waitUntilIdle() const
{
    m_context.queue->sync([] { });
}

void RDLibraryProvider::configureFetchedResultsControllerWithFetchRequest(std::optional<RDLibraryFetchRequest> request)
{
    m_context.queue->async([weak = weakAs<RDLibraryProvider>(), request = std::move(request)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (!request) {
            self->m_fetchedResultsController.reset();
            self->dynamicArray()->updateArray({});
            return;
        }
        auto controller = std::make_shared<Controller>();
        controller->request = *request;
        controller->request.returnsObjectsAsFaults = false;
        self->m_fetchedResultsController = controller;
        self->performInitialFetch(controller);
    });
}

void RDLibraryProvider::performInitialFetch(std::shared_ptr<Controller> const& controller)
{
    auto const& log = RDLibraryProviderDetail::log();
    auto library = this->library();
    if (!library) {
        log.error("{} - error when performing fetch: {}", logPrefix(), "no library");
        return;
    }
    controller->fetchedObjects = RDLibraryExecuteFetchRequest(*library->sharedAssets(), controller->request);
    auto assets = assetsFromFetchRequestResults(controller->fetchedObjects);
    auto dictionaries = assetDictionariesForDynamicArrayWithFetchRequest(controller->request, true, assets);
    log.info("{} - initial fetch of {} objects", logPrefix(), controller->fetchedObjects.size());
    dynamicArray()->updateArray(std::move(dictionaries));
    if (auto delegate = this->delegate())
        delegate->libraryProviderContentDidLoad(*this, assets);
}

void RDLibraryProvider::libraryDidChange()
{
    auto controller = m_fetchedResultsController;
    auto library = this->library();
    if (!controller || !library)
        return;
    auto fetched = RDLibraryExecuteFetchRequest(*library->sharedAssets(), controller->request);
    auto const& before = controller->fetchedObjects;
    if (fetched == before)
        return;
    // The controller's report: deletes and updates at old rows, inserts at
    // new rows, moves for books whose order among the kept books changed.
    auto const& log = RDLibraryProviderDetail::log();
    m_pendingUpdates = LYUIndexMapper::initWithCount(int64_t(before.size()));
    log.debug("{} - willChangeContent (count = {}) {}", logPrefix(), before.size(), m_name);
    std::map<std::string, size_t> oldRows, newRows;
    for (size_t i = 0; i < before.size(); ++i)
        oldRows.emplace(RDLibraryProviderDetail::keyOf(before[i]), i);
    for (size_t i = 0; i < fetched.size(); ++i)
        newRows.emplace(RDLibraryProviderDetail::keyOf(fetched[i]), i);
    std::vector<std::string> keptOld, keptNew;
    for (auto const& asset : before)
        if (newRows.count(RDLibraryProviderDetail::keyOf(asset)))
            keptOld.push_back(RDLibraryProviderDetail::keyOf(asset));
    for (auto const& asset : fetched)
        if (oldRows.count(RDLibraryProviderDetail::keyOf(asset)))
            keptNew.push_back(RDLibraryProviderDetail::keyOf(asset));
    std::map<std::string, size_t> keptNewRank;
    for (size_t i = 0; i < keptNew.size(); ++i)
        keptNewRank.emplace(keptNew[i], i);
    for (size_t i = 0; i < before.size(); ++i) {
        auto key = RDLibraryProviderDetail::keyOf(before[i]);
        auto found = newRows.find(key);
        if (found == newRows.end()) {
            m_pendingUpdates->deleteAtIndex(int64_t(i));
            continue;
        }
        auto keptRank = std::find(keptOld.begin(), keptOld.end(), key) - keptOld.begin();
        if (size_t(keptRank) != keptNewRank[key])
            m_pendingUpdates->moveFromIndex(int64_t(i), int64_t(found->second));
        else if (!(before[i] == fetched[found->second]))
            m_pendingUpdates->updateAtIndex(int64_t(i));
    }
    for (size_t i = 0; i < fetched.size(); ++i)
        if (!oldRows.count(RDLibraryProviderDetail::keyOf(fetched[i])))
            m_pendingUpdates->insertAtIndex(int64_t(i));
    controller->fetchedObjects = std::move(fetched);
    controllerDidChangeContent(controller, controller->fetchedObjects);
}

void RDLibraryProvider::controllerDidChangeContent(std::shared_ptr<Controller> const& controller, std::vector<RDLibraryAsset> const& fetched)
{
    if (controller != m_fetchedResultsController)
        return;
    auto const& log = RDLibraryProviderDetail::log();
    auto updates = std::move(m_pendingUpdates);
    m_pendingUpdates.reset();
    auto assets = assetsFromFetchRequestResults(fetched);
    auto dictionaries = assetDictionariesForDynamicArrayWithFetchRequest(controller->request, false, assets);
    auto provider = dynamicArray()->dataProvider();
    uint64_t limit = controller->request.fetchLimit;
    if (updates && updates->hasUpdates()) {
        log.debug("{} - has updates (count = {})", logPrefix(), updates->updateCount());
        if (limit > 0)
            updates->trimWithStart(0, int64_t(limit) - 1);
        LYUTransaction::currentOrNewTransactionWithOptions(LYUTransactionOptions::defaultImplicitOptions(), [&] {
            provider->updateArray(dictionaries, [&](MWUIDynamicArrayBatchUpdater& updater) {
                updates->computeUpdatesWithBlock([&](LYUIndexMapper::Change const& change) {
                    switch (change.kind) {
                    case LYUIndexMapper::Kind::Insert: updater.insertItemAtIndex(change.index); break;
                    case LYUIndexMapper::Kind::Delete: updater.deleteItemAtIndex(change.index); break;
                    case LYUIndexMapper::Kind::Update: updater.updateItemAtIndex(change.index); break;
                    case LYUIndexMapper::Kind::Move: updater.moveItemFromIndex(change.index, change.newIndex); break;
                    }
                });
            });
        });
        if (limit > 0 && fetched.size() < limit) {
            // Fewer books than the list may show: fetch again so that the
            // list fills up to its limit.
            log.info("{} - actual < desired ({} vs {})", logPrefix(), fetched.size(), limit);
            auto library = this->library();
            if (!library) {
                log.error("{} - error when performing fetch: {}", logPrefix(), "no library");
            } else {
                controller->fetchedObjects = RDLibraryExecuteFetchRequest(*library->sharedAssets(), controller->request);
                log.info("{} - restarting fetched results controller ({} objects)", logPrefix(), controller->fetchedObjects.size());
                assets = assetsFromFetchRequestResults(controller->fetchedObjects);
                provider->updateArray(assetDictionariesForDynamicArrayWithFetchRequest(controller->request, false, assets));
            }
        }
    } else {
        log.debug("{} - no updates; computing delta (count = {})", logPrefix(), fetched.size());
        provider->updateArray(dictionaries);
    }
    if (auto delegate = this->delegate())
        delegate->libraryProviderContentDidChange(*this, assets);
}

std::vector<MWUIAsset> RDLibraryProvider::assetsFromFetchRequestResults(std::vector<RDLibraryAsset> const& results) const
{
    auto const& log = RDLibraryProviderDetail::log();
    std::vector<MWUIAsset> assets;
    for (auto const& asset : results) {
        if (asset.isStoreItem && asset.collectionMemberIDs.size() == 2) {
            auto const& members = asset.collectionMemberIDs;
            auto has = [&](char const* id) { return std::find(members.begin(), members.end(), id) != members.end(); };
            if (has(kRDCollectionDefaultAll) && (has(kRDCollectionDefaultIDBooks) || has(kRDCollectionDefaultIDAudiobooks))) {
                log.debug("{} - skipped", logPrefix());
                continue;
            }
        }
        auto record = MWUIAssetInitWithLibraryAsset(asset);
        if (record.assetID().empty()) {
            log.debug("{} - skipped", logPrefix());
            continue;
        }
        assets.push_back(std::move(record));
    }
    return assets;
}

OsArray RDLibraryProvider::dictionariesFromAssets(std::vector<MWUIAsset> const& assets, uint64_t limit) const
{
    OsArray result;
    for (auto const& asset : assets) {
        OsValue dictionary(asset.toDictionary());
        if (std::find(result.begin(), result.end(), dictionary) != result.end()) {
            RDLibraryProviderDetail::log().error("{} - duplicate items found and filtered out, unexpected behavior might occure: {}", logPrefix(),
                asset.assetID());
            continue;
        }
        result.push_back(std::move(dictionary));
    }
    if (limit != 0 && limit < result.size())
        result.resize(limit);
    return result;
}

OsArray RDLibraryProvider::assetDictionariesForDynamicArrayWithFetchRequest(RDLibraryFetchRequest const& request, bool,
    std::vector<MWUIAsset> const& matchedAssets)
{
    return dictionariesFromAssets(matchedAssets, request.fetchLimit);
}

RDLibraryFetchRequest RDLibraryProvider::requestForListNamed(std::string const& name, uint64_t limit)
{
    auto members = [&](char const* collectionID) {
        RDLibraryFetchRequest request;
        request.entityName = "RDCollectionMember";
        request.collectionID = collectionID;
        request.predicate = RDLibraryPredicateAnd({ predicateForCollectionMembersInCollectionID(collectionID, false, true, false),
            predicateForExcludingCollectionMembersWithContainerLibraryAssets() });
        request.sortDescriptors = { { "sortKey", false }, { "assetID", false } };
        request.fetchLimit = limit;
        return request;
    };
    auto assets = [&](RDLibraryPredicate predicate, RDLibrarySortDescriptor sort) {
        RDLibraryFetchRequest request;
        request.predicate = std::move(predicate);
        request.sortDescriptors = { std::move(sort) };
        request.fetchLimit = limit;
        return request;
    };
    if (name == "want-to-read")
        return members(kRDCollectionDefaultIDWantToRead);
    if (name == "my-samples")
        return members(kRDCollectionDefaultIDSamples);
    if (name == "local-store-assets")
        return assets(predicateForLocalOrDownloadingStoreAssets(), { "storeID", false });
    if (name == "recents") {
        auto request = assets(predicateForAllOwnedBooks(), { "lastOpenDate", false });
        request.fetchLimit = std::max<uint64_t>(limit, 1);
        return request;
    }
    if (name == "recently-engaged") {
        auto request = fetchRequestForRecentlyEngaged();
        request.fetchLimit = std::max<uint64_t>(limit, 1);
        return request;
    }
    if (name == "recent-audiobooks")
        return assets(predicateForAllOwnedAudiobooks(), { "lastOpenDate", false });
    if (name == "store-assets")
        return assets(predicateForStoreLibraryAssets(), { "lastOpenDate", false });
    RDLibraryFetchRequest none;
    none.predicate = [](RDLibraryAsset const&) { return false; };
    return none;
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::wantToReadLibraryProvider(uint64_t limit)
{
    return create(requestForListNamed("want-to-read", limit), "want-to-read");
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::mySamplesLibraryProvider(uint64_t limit)
{
    return create(requestForListNamed("my-samples", limit), "my-samples");
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::localStoreAssetsLibraryProvider(uint64_t limit)
{
    return create(requestForListNamed("local-store-assets", limit), "local-store-assets");
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::recentLibraryAssetsProvider(uint64_t limit)
{
    return create(requestForListNamed("recents", limit), "recents");
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::recentlyEngagedAssetsProvider(uint64_t limit)
{
    return create(requestForListNamed("recently-engaged", limit), "recents");
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::recentAudiobookAssetProvider(uint64_t limit)
{
    return create(requestForListNamed("recent-audiobooks", limit), "recent-audiobooks");
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::storeAssetProvider(uint64_t limit)
{
    return create(requestForListNamed("store-assets", limit), "store-assets");
}

std::shared_ptr<RDLibraryProvider> RDLibraryProvider::searchLibraryProvider(std::string const& searchTerm, uint64_t limit)
{
    return RDLibrarySearchProvider::create(std::nullopt, "search", searchTerm, limit);
}
