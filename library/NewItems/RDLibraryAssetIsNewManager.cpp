#include "RDLibraryAssetIsNewManager.h"

#include "GZCoalescingCallBlock.h"
#include "HXAnnotationSyncManager.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "PLHelper.h"
#include "PLHelperMetadataKeys.h"
#include "PLPlugin.h"
#include "PLPluginRegistry.h"
#include "RDLibrary.h"
#include "RDMediaLibraryCache.h"

#include "OsFetchRequest.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsNotificationCenter.h"
#include "OsPersistentStoreCoordinator.h"
#include "OsURL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace RDLibraryAssetIsNewManagerDetail {
OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "RDLibraryAssetIsNewManager");
    return handle;
}

constexpr uint64_t traceCode = 725353716;
constexpr int64_t maintenanceContextType = 4;
constexpr size_t arrivalsBatch = 32;

std::optional<double> number(OsValue const& value)
{
    if (auto const* text = value.ifString()) {
        char* end = nullptr;
        double parsed = std::strtod(text->c_str(), &end);
        if (end == text->c_str())
            return std::nullopt;
        return std::isfinite(parsed) ? parsed : 0.0;
    }
    if (value.isInteger() || value.isReal())
        return value.realValue();
    return std::nullopt;
}

std::vector<std::string> strings(OsValue const& value)
{
    std::vector<std::string> result;
    if (auto const* array = value.ifArray())
        for (auto const& element : *array)
            if (auto const* text = element.ifString())
                result.push_back(*text);
    return result;
}

// The annotation store's answer: asset identifier → global annotation values.
std::map<std::string, RDLibraryAssetIsNewManagerProgressInfo> globalAnnotationProgress(PLAnnotationProvider& provider,
    std::vector<std::string> const& assetIDs)
{
    std::map<std::string, RDLibraryAssetIsNewManagerProgressInfo> result;
    provider.performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        OsFetchRequest request("PLAnnotation");
        OsArray ids;
        for (auto const& id : assetIDs)
            ids.push_back(OsValue(id));
        request.setPredicate(OsPredicate::predicateWithFormat("annotationAssetID IN %@ AND annotationType == 3 AND annotationDeleted == 0",
            { OsValue(std::move(ids)) }));
        request.setResultType(OsFetchRequestResultType::Dictionary);
        request.setPropertiesToFetch({ "annotationAssetID", kPLAnnotationReadingProgress, kPLAnnotationReadingProgressHighWaterMark });
        auto found = context->executeFetchRequestForDictionaries(request);
        if (!found)
            return;
        for (auto const& row : *found) {
            auto progress = number(row[kPLAnnotationReadingProgress]).value_or(0);
            auto highWater = number(row[kPLAnnotationReadingProgressHighWaterMark]).value_or(0);
            result[row["annotationAssetID"].stringValue()] =
                RDLibraryAssetIsNewManagerProgressInfo::initWithReadingProgress(float(progress), float(highWater));
        }
    });
    return result;
}
}

std::shared_ptr<RDLibraryAssetIsNewManager> RDLibraryAssetIsNewManager::initWithLibrary(std::shared_ptr<RDLibrary> library,
    std::shared_ptr<PLAnnotationProvider> annotationProvider, OsDispatchQueueRef queue)
{
    return initWithLibrary(std::move(library), std::move(annotationProvider), std::move(queue), {});
}

std::shared_ptr<RDLibraryAssetIsNewManager> RDLibraryAssetIsNewManager::initWithLibrary(std::shared_ptr<RDLibrary> library,
    std::shared_ptr<PLAnnotationProvider> annotationProvider, OsDispatchQueueRef queue, Dependencies dependencies)
{
    auto manager = std::shared_ptr<RDLibraryAssetIsNewManager>(new RDLibraryAssetIsNewManager);
    manager->m_library = std::move(library);
    manager->m_annotationProvider = std::move(annotationProvider);
    manager->m_workerQueue = queue ? std::move(queue) : OsDispatchQueue::createSerial("RDLibraryAssetIsNewManager.worker", OsQoSClass::Utility);
    if (!dependencies.mediaLibrary)
        dependencies.mediaLibrary = RDMediaLibraryCache::sharedInstance();
    if (!dependencies.pluginRegistry)
        dependencies.pluginRegistry = PLPluginRegistry::sharedInstance();
    if (!dependencies.player)
        dependencies.player = RDAudiobookPlayer::sharedInstance();
    manager->m_dependencies = std::move(dependencies);
    manager->setUp();
    return manager;
}

void RDLibraryAssetIsNewManager::setUp()
{
    m_markedAssetsQueue = OsDispatchQueue::createSerial("com.kestrane.FoliraX.RDLibraryAssetIsNewManager", OsQoSClass::Default);
    m_processEPUBIDQueue = OsDispatchQueue::createSerial("com.kestrane.FoliraX.RDLibraryAssetIsNewManager.processEPUBID", OsQoSClass::Background);
    m_processSeriesBooksQueue =
        OsDispatchQueue::createSerial("com.kestrane.FoliraX.RDLibraryAssetIsNewManager.processSeriesBooks", OsQoSClass::Background);
    auto weak = weakAs<RDLibraryAssetIsNewManager>();
    m_saveObserver = OsManagedObjectContext::addObserver(OsManagedObjectContextDidSaveNotification, nullptr,
        [weak](OsManagedObjectContextNotification const& notification) {
            if (auto self = weak.lock())
                self->mocDidSave(notification);
        });
    auto center = OsNotificationCenter::defaultCenter();
    m_libraryObserver = center->addObserverForName(RDLibraryDidSaveNotification, nullptr, nullptr, [weak](OsNotification const& notification) {
        if (auto self = weak.lock())
            self->libraryDidSave(notification);
    });
    m_ownershipObserver =
        center->addObserverForName(RDLibraryOwnershipDidChangeNotification, nullptr, nullptr, [weak](OsNotification const& notification) {
            if (auto self = weak.lock())
                self->libraryOwnershipDidChange(notification);
        });
    m_dependencies.player->addObserver(std::static_pointer_cast<RDAudiobookObserver>(sharedAs<RDLibraryAssetIsNewManager>()));
    m_coalescedSeriesBooks = GZCoalescingCallBlock::create("RDLibraryAssetIsNewManager", [weak](std::function<void()> completion) {
        auto self = weak.lock();
        if (!self) {
            if (completion)
                completion();
            return;
        }
        self->m_processSeriesBooksQueue->async([self, completion] {
            auto series = std::move(self->m_seriesBooks);
            self->m_seriesBooks.clear();
            self->m_library->performBlockOnWorkerQueue([self, series, completion](RDLibraryManagedObjectContext& context) {
                context.setSessionContextType(RDLibraryAssetIsNewManagerDetail::maintenanceContextType);
                for (auto const& seriesID : series)
                    self->resetNextForSeriesID(seriesID, context);
                if (completion)
                    completion();
            });
        });
    });
    m_coalescedSeriesBooks->setCoalescingDelay(m_dependencies.seriesCoalescingDelaySeconds);
}

RDLibraryAssetIsNewManager::~RDLibraryAssetIsNewManager()
{
    if (m_saveObserver)
        OsManagedObjectContext::removeObserver(m_saveObserver);
    auto center = OsNotificationCenter::defaultCenter();
    if (m_libraryObserver)
        center->removeObserver(m_libraryObserver);
    if (m_ownershipObserver)
        center->removeObserver(m_ownershipObserver);
    if (m_dependencies.player)
        m_dependencies.player->removeObserver(this);
}

std::shared_ptr<RDLibraryManagedObjectContext> RDLibraryAssetIsNewManager::newContext() const
{
    auto context = m_library->newManagedObjectContext();
    context->setSessionContextType(RDLibraryAssetIsNewManagerDetail::maintenanceContextType);
    return context;
}

std::set<std::string> RDLibraryAssetIsNewManager::markedAssets() const
{
    std::set<std::string> copy;
    m_markedAssetsQueue->sync([&] { copy = m_markedAssets; });
    return copy;
}

void RDLibraryAssetIsNewManager::waitUntilIdle()
{
    for (int round = 0; round < 2; ++round) {
        m_markedAssetsQueue->sync([] { });
        m_workerQueue->sync([] { });
        m_processEPUBIDQueue->sync([] { });
        m_processSeriesBooksQueue->sync([] { });
    }
}

void RDLibraryAssetIsNewManager::resetIsNewForAssetIDs(std::optional<std::vector<std::string>> assetIDs)
{
    if (assetIDs && assetIDs->empty())
        return;
    m_workerQueue->async([self = sharedAs<RDLibraryAssetIsNewManager>(), assetIDs = std::move(assetIDs)] { self->resetIsNew(assetIDs); });
}

void RDLibraryAssetIsNewManager::resetIsNew(std::optional<std::vector<std::string>> const& assetIDs)
{
    using namespace RDLibraryAssetIsNewManagerDetail;
    OsSignpost::tracePoint(traceCode, 12);
    auto context = newContext();
    RDLibraryFetchRequest request;
    request.predicate = assetIDs ? RDLibraryPredicateAnd({ predicateForLibraryAssetsNotMarkedAsOld(),
                                       RDLibraryPredicateOr({ predicateForAssetIDsTaggedLibraryAssets(*assetIDs),
                                           predicateForTemporaryAssetIDsTaggedLibraryAssets(*assetIDs) }) })
                                 : predicateForLibraryAssetsNotMarkedAsOld();
    auto assets = context->executeFetchRequest(request);
    if (!assets.empty()) {
        // The annotated set: one distinct single-property fetch.
        std::set<std::string> annotated;
        m_annotationProvider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& annotations) {
            OsFetchRequest fetch("PLAnnotation");
            if (assetIDs) {
                OsArray ids;
                for (auto const& asset : assets)
                    ids.push_back(OsValue(asset.assetID));
                fetch.setPredicate(OsPredicate::predicateWithFormat("annotationAssetID IN %@ AND annotationDeleted == 0", { OsValue(std::move(ids)) }));
            } else {
                fetch.setPredicate(OsPredicate::predicateWithFormat("annotationDeleted == 0"));
            }
            fetch.setResultType(OsFetchRequestResultType::Dictionary);
            fetch.setPropertiesToFetch({ "annotationAssetID" });
            fetch.setReturnsDistinctResults(true);
            if (auto found = annotations->executeFetchRequestForDictionaries(fetch))
                for (auto const& row : *found)
                    annotated.insert(row["annotationAssetID"].stringValue());
        });
        auto isNewSync = OsDispatchQueue::createSerial("RDLibraryAssetIsNewManager.resetIsNewForAssetIDs.isNewSync");
        auto group = OsDispatchGroup::create();
        auto changes = std::make_shared<std::map<std::string, bool>>();
        std::set<std::string> seriesIDs;
        for (auto const& asset : assets) {
            auto record = [isNewSync, changes, assetID = asset.assetID, current = asset.isNew](bool isNew) {
                if (isNew != current)
                    isNewSync->sync([&] { (*changes)[assetID] = isNew; });
            };
            if (asset.contentType == 6) {
                group->enter();
                m_dependencies.mediaLibrary->fetchAssetsWithIDs({ asset.assetID }, asset.isCloud ? 1 : 0,
                    [record, group](std::vector<RDMediaLibraryAsset> found) {
                        record(found.empty() ? false : !found.front().hasBeenPlayed);
                        group->leave();
                    });
            } else {
                record(!annotated.count(asset.assetID));
            }
            if (!asset.seriesID.empty())
                seriesIDs.insert(asset.seriesID);
        }
        {
            // A media library that never answers must not hold the shared
            // worker queue: the pass goes on with the answers it has.
            OsBlockingScope blocking;
            if (!group->wait(OsDispatchTimeout::seconds(m_dependencies.mediaLibraryWaitSeconds)))
                log().error("The media library did not answer within {} seconds; new flags of the audiobooks that did not answer stay as they are",
                    m_dependencies.mediaLibraryWaitSeconds);
        }
        std::map<std::string, bool> applied;
        isNewSync->sync([&] { applied = *changes; });
        for (auto const& [assetID, isNew] : applied)
            context->setDifferentIsNew(assetID, isNew);
        // Series containers: new while a local book of the series is new.
        for (auto const& seriesID : seriesIDs) {
            RDLibraryFetchRequest containers;
            containers.predicate = predicateForContainerWithSeriesIDLibraryAsset(seriesID);
            auto found = context->executeFetchRequest(containers);
            if (found.empty())
                continue;
            auto const& container = found.back();
            RDLibraryFetchRequest newBooks;
            newBooks.predicate = RDLibraryPredicateAnd(
                { predicateForLibraryAssetsWithSeriesID(seriesID), predicateForLibraryAssetsMarkedAsNew(), predicateForLocalLibraryAssets() });
            auto count = context->countForFetchRequest(newBooks);
            context->setDifferentIsNew(container.assetID, count != 0);
        }
    }
    if (context->hasChanges())
        m_library->saveManagedObjectContext(*context);
    OsSignpost::tracePoint(traceCode, 13);
}

void RDLibraryAssetIsNewManager::resetProgressHighWaterMarkForAssetIDs(std::optional<std::vector<std::string>> assetIDs)
{
    if (assetIDs && assetIDs->empty())
        return;
    m_workerQueue->async([self = sharedAs<RDLibraryAssetIsNewManager>(), assetIDs = std::move(assetIDs)] { self->resetProgress(assetIDs); });
}

void RDLibraryAssetIsNewManager::resetProgress(std::optional<std::vector<std::string>> const& assetIDs)
{
    using namespace RDLibraryAssetIsNewManagerDetail;
    OsSignpost::tracePoint(traceCode, 14);
    auto context = newContext();
    RDLibraryFetchRequest request;
    request.predicate = assetIDs ? RDLibraryPredicateAnd({ predicateForHighWaterMarkCapableLibraryAssets(), predicateForAssetIDsTaggedLibraryAssets(*assetIDs) })
                                 : predicateForHighWaterMarkCapableLibraryAssets();
    auto assets = context->executeFetchRequest(request);
    std::vector<std::string> unchanged;
    for (auto const& asset : assets)
        if (!asset.assetID.empty())
            unchanged.push_back(asset.assetID);
    if (!assets.empty()) {
        auto progress = globalAnnotationProgress(*m_annotationProvider, unchanged);
        std::set<std::string> seriesIDs;
        for (auto const& asset : assets) {
            if (auto entry = progress.find(asset.assetID); entry != progress.end()) {
                bool highWaterChanged = context->setDifferentNumber(asset.assetID, "bookHighWaterMarkProgress", entry->second.highWaterMark);
                if (highWaterChanged)
                    std::erase(unchanged, asset.assetID);
                bool progressChanged = context->setDifferentNumber(asset.assetID, "readingProgress", entry->second.readingProgress);
                if (highWaterChanged || progressChanged)
                    context->touchSeriesParentsOfAssetWithID(asset.assetID);
            }
            if (!asset.seriesID.empty())
                seriesIDs.insert(asset.seriesID);
        }
        if (!seriesIDs.empty())
            signalSeries(std::move(seriesIDs));
        if (context->hasChanges())
            m_library->saveManagedObjectContext(*context);
        if (!unchanged.empty())
            if (auto delegate = this->delegate())
                delegate->processedButNoHighWaterUpdateForAssetsWithIDs(unchanged);
    }
    OsSignpost::tracePoint(traceCode, 15);
}

void RDLibraryAssetIsNewManager::signalSeries(std::set<std::string> seriesIDs)
{
    m_processSeriesBooksQueue->async([self = sharedAs<RDLibraryAssetIsNewManager>(), seriesIDs = std::move(seriesIDs)] {
        self->m_seriesBooks.insert(seriesIDs.begin(), seriesIDs.end());
        self->m_coalescedSeriesBooks->signalWithCompletion([] { });
    });
}

void RDLibraryAssetIsNewManager::resetSeriesContainerSortAuthorForAssetIDs(std::vector<std::string> const& assetIDs)
{
    if (assetIDs.empty())
        return;
    m_library->performBlockOnWorkerQueue([assetIDs](RDLibraryManagedObjectContext& context) {
        RDLibraryFetchRequest request;
        request.predicate = RDLibraryPredicateAnd(
            { predicateForAssetIDsTaggedLibraryAssets(assetIDs), [](RDLibraryAsset const& asset) { return !asset.seriesID.empty() && asset.seriesID != "0"; } });
        std::set<std::string> seriesIDs;
        for (auto const& asset : context.executeFetchRequest(request))
            seriesIDs.insert(asset.seriesID);
        // A series container sorts by the author of its first book.
        for (auto const& seriesID : seriesIDs) {
            RDLibraryFetchRequest containers;
            containers.predicate = predicateForContainerWithSeriesIDLibraryAsset(seriesID);
            RDLibraryFetchRequest books;
            books.predicate = predicateForLibraryAssetsWithSeriesID(seriesID);
            books.sortDescriptors = { { "seriesSortKey", true }, { "assetID", true } };
            books.fetchLimit = 1;
            auto first = context.executeFetchRequest(books);
            if (first.empty())
                continue;
            for (auto const& container : context.executeFetchRequest(containers))
                context.setDifferentSortAuthor(container.assetID, first.front().sortAuthor.empty() ? first.front().author : first.front().sortAuthor);
        }
    });
}

void RDLibraryAssetIsNewManager::mocDidSave(OsManagedObjectContextNotification const& notification)
{
    using namespace RDLibraryAssetIsNewManagerDetail;
    auto coordinator = notification.context ? notification.context->persistentStoreCoordinator() : nullptr;
    auto annotationContext = m_annotationProvider ? m_annotationProvider->uiManagedObjectContext() : nullptr;
    if (!coordinator || !annotationContext || coordinator != annotationContext->persistentStoreCoordinator())
        return;
    // The objects belong to the saving context: read them on its queue.
    std::set<std::string> fresh, progress, updatedProgress;
    auto marked = markedAssets();
    auto read = [&] {
        for (auto const& object : notification.insertedObjects) {
            auto annotation = std::dynamic_pointer_cast<PLAnnotation>(object);
            if (!annotation || annotation->annotationDeleted())
                continue;
            if (!marked.count(annotation->annotationAssetID()))
                fresh.insert(annotation->annotationAssetID());
            if (annotation->annotationType() == PLAnnotation::GlobalReadingPosition)
                progress.insert(annotation->annotationAssetID());
        }
        for (auto const& object : notification.updatedObjects) {
            auto annotation = std::dynamic_pointer_cast<PLAnnotation>(object);
            if (annotation && annotation->annotationType() == PLAnnotation::GlobalReadingPosition)
                updatedProgress.insert(annotation->annotationAssetID());
        }
    };
    read();
    if (!fresh.empty()) {
        m_markedAssetsQueue->async([self = sharedAs<RDLibraryAssetIsNewManager>(), fresh] { self->m_markedAssets.insert(fresh.begin(), fresh.end()); });
        resetIsNewForAssetIDs(std::vector<std::string>(fresh.begin(), fresh.end()));
    }
    if (!progress.empty())
        resetProgressHighWaterMarkForAssetIDs(std::vector<std::string>(progress.begin(), progress.end()));
    if (!updatedProgress.empty())
        resetProgressHighWaterMarkForAssetIDs(std::vector<std::string>(updatedProgress.begin(), updatedProgress.end()));
}

void RDLibraryAssetIsNewManager::libraryDidSave(OsNotification const& notification)
{
    using namespace RDLibraryAssetIsNewManagerDetail;
    if (notification.object != m_library)
        return;
    if (notification.userInfo[RDLibrarySessionContextTypeKey].integerValue() == maintenanceContextType)
        return;
    auto inserted = strings(notification.userInfo[RDLibraryInsertedAssetIDsKey]);
    auto updated = strings(notification.userInfo[RDLibraryUpdatedAssetIDsKey]);
    std::vector<std::string> needingEpubID;
    for (auto const* group : { &inserted, &updated })
        for (auto const& assetID : *group)
            if (auto asset = m_library->libraryAssetWithAssetID(assetID))
                if (asset->isLocal() && !asset->isAudiobook() && asset->epubID.empty() && !asset->epubIDRecorded && !asset->path.empty())
                    needingEpubID.push_back(asset->assetID);
    if (!needingEpubID.empty()) {
        processEpubIDForAssetIDs(needingEpubID);
        resetIsNewForAssetIDs(needingEpubID);
    }
    auto delegate = this->delegate();
    if (delegate && delegate->isSyncingEnabledForIsNewManager(*this)) {
        std::set<std::string> seriesIDs;
        for (auto const& assetID : updated)
            if (auto asset = m_library->libraryAssetWithAssetID(assetID); asset && !asset->seriesID.empty())
                seriesIDs.insert(asset->seriesID);
        if (!seriesIDs.empty())
            signalSeries(std::move(seriesIDs));
    } else if (!inserted.empty()) {
        resetIsNewForAssetIDs(inserted);
        resetProgressHighWaterMarkForAssetIDs(inserted);
    }
}

void RDLibraryAssetIsNewManager::libraryOwnershipDidChange(OsNotification const& notification)
{
    std::vector<std::string> arrivals, owned;
    if (auto const* changes = notification.userInfo[RDLibraryOwnershipAssetsKey].ifArray()) {
        for (auto const& element : *changes) {
            auto const* change = element.ifDictionary();
            if (!change)
                continue;
            auto assetID = (*change)[RDLibraryOwnershipAssetIDKey].stringValue();
            if (assetID.empty())
                continue;
            bool hadSource = !(*change)[RDLibraryOwnershipOldDatasourceKey].stringValue().empty();
            bool hasSource = !(*change)[RDLibraryOwnershipNewDatasourceKey].stringValue().empty();
            if (!hadSource && hasSource)
                arrivals.push_back(assetID);
            auto state = int16_t((*change)["RDLibraryOwnershipNewStateKey"].integerValue());
            if (state == 1 || state == 2 || state == 4)
                owned.push_back(assetID);
        }
    }
    if (!owned.empty()) {
        resetIsNewForAssetIDs(owned);
        resetSeriesContainerSortAuthorForAssetIDs(owned);
        cloudSyncAssets(owned);
    }
    for (size_t start = 0; start < arrivals.size(); start += RDLibraryAssetIsNewManagerDetail::arrivalsBatch) {
        auto end = std::min(arrivals.size(), start + RDLibraryAssetIsNewManagerDetail::arrivalsBatch);
        HXAnnotationSyncManager::sharedInstance()->getGlobalAnnotationsForBooks({ arrivals.begin() + long(start), arrivals.begin() + long(end) });
    }
}

void RDLibraryAssetIsNewManager::cloudSyncAssets(std::vector<std::string> const& assetIDs)
{
    m_workerQueue->async([self = sharedAs<RDLibraryAssetIsNewManager>(), assetIDs] {
        auto context = self->newContext();
        RDLibraryFetchRequest request;
        request.predicate = RDLibraryPredicateAnd({ RDLibraryPredicateOr({ predicateForAssetIDsTaggedLibraryAssets(assetIDs),
                                                        predicateForTemporaryAssetIDsTaggedLibraryAssets(assetIDs) }),
            predicateForLibraryAssetWithValidAssetID(), predicateForLocalOrDownloadingLibraryAssets() });
        for (auto const& asset : context->executeFetchRequest(request))
            HXAnnotationSyncManager::sharedInstance()->getForBook(asset.assetID);
    });
}

void RDLibraryAssetIsNewManager::updateStaleEpubIDs()
{
    m_workerQueue->async([self = sharedAs<RDLibraryAssetIsNewManager>()] { self->updateLibraryAssetEpubIDsHandling(std::nullopt, nullptr); });
}

void RDLibraryAssetIsNewManager::updateLibraryAssetEpubIDsHandling(std::optional<std::string> epubID, std::function<void()> foundAssetHandler)
{
    m_processEPUBIDQueue->async([self = sharedAs<RDLibraryAssetIsNewManager>(), epubID = std::move(epubID), handler = std::move(foundAssetHandler)] {
        using namespace RDLibraryAssetIsNewManagerDetail;
        OsSignpost::tracePoint(traceCode, 16);
        auto context = self->newContext();
        RDLibraryFetchRequest request;
        request.predicate = predicateForLocalAssetsNeedingEpubIDUpdates();
        auto assets = context->executeFetchRequest(request);
        if (!assets.empty())
            self->processEpubIDForLibraryAssets(*context, assets, epubID, handler);
        if (context->hasChanges())
            self->m_library->saveManagedObjectContext(*context);
        OsSignpost::tracePoint(traceCode, 17);
    });
}

void RDLibraryAssetIsNewManager::processEpubIDForAssetIDs(std::vector<std::string> const& assetIDs)
{
    m_processEPUBIDQueue->async([self = sharedAs<RDLibraryAssetIsNewManager>(), assetIDs] {
        auto context = self->newContext();
        RDLibraryFetchRequest request;
        request.predicate = predicateForLocalAssetsNeedingEpubIDUpdatesFromAssetIDs(assetIDs);
        auto assets = context->executeFetchRequest(request);
        if (!assets.empty())
            self->processEpubIDForLibraryAssets(*context, assets, std::nullopt, nullptr);
        if (context->hasChanges())
            self->m_library->saveManagedObjectContext(*context);
    });
}

void RDLibraryAssetIsNewManager::processEpubIDForLibraryAssets(RDLibraryManagedObjectContext& context, std::vector<RDLibraryAsset> const& assets,
    std::optional<std::string> const& handlingEpubID, std::function<void()> const& foundAssetHandler)
{
    for (auto const& asset : assets) {
        if (asset.path.empty() || !asset.epubID.empty() || asset.epubIDRecorded)
            continue;
        auto url = OsURL::fileURL(asset.path);
        auto plugin = m_dependencies.pluginRegistry->pluginForURL(url);
        auto helper = plugin ? plugin->helperForURL(url, {}) : nullptr;
        if (!helper)
            continue;
        auto value = helper->helperMetadataForKey(PLHelperStringMetadataBookIdUrlIdentifierKey, true);
        std::string identifier = value && value->isString() ? value->stringValue() : std::string();
        context.setDifferentEpubID(asset.assetID, identifier);
        if (!identifier.empty() && handlingEpubID && identifier == *handlingEpubID && foundAssetHandler)
            foundAssetHandler();
    }
}

void RDLibraryAssetIsNewManager::playerStateDidChangeFrom(RDAudiobookPlayer& player, int64_t, int64_t to)
{
    OS_ASSERT_MAIN_THREAD();
    if (to != 3 && to != 4)
        return;
    auto audiobook = player.currentAudiobook();
    if (!audiobook)
        return;
    double position = player.positionInCurrentAudiobook();
    auto asset = m_library->libraryAssetWithAssetID(audiobook->assetID);
    if (!asset || asset->isAudiobookPreview || !(asset->isNew || !asset->isFinished))
        return;
    bool wasNew = asset->isNew;
    bool wasFinished = asset->isFinished;
    RDAudiobookPersistenceController::sharedInstance()->bookmarkTimeForAudiobook(*audiobook,
        [weak = weakAs<RDLibraryAssetIsNewManager>(), audiobook = *audiobook, position, wasNew, wasFinished](double bookmark) {
            auto self = weak.lock();
            if (!self)
                return;
            bool clearNew = bookmark != 0 && wasNew;
            bool markFinished = std::max(position, bookmark) > audiobook.duration - 10 && !wasFinished;
            if (!clearNew && !markFinished)
                return;
            self->m_library->performBlockOnWorkerQueue([weak, assetID = audiobook.assetID, clearNew, markFinished](RDLibraryManagedObjectContext& context) {
                if (clearNew)
                    context.setDifferentIsNew(assetID, false);
                if (markFinished) {
                    context.setFinishedStateUserSetsFinished(assetID, OsDate::now());
                    auto self = weak.lock();
                    auto asset = context.existingAssetWithID(assetID);
                    if (auto delegate = self ? self->delegate() : nullptr)
                        delegate->willMarkAssetFinished(assetID, true, asset ? asset->dateFinished : std::nullopt);
                }
            });
        });
}

bool RDLibraryAssetIsNewManager::resetNextForSeriesID(std::string const& seriesID, RDLibraryManagedObjectContext& context)
{
    if (seriesID.empty())
        return false;
    RDLibraryFetchRequest latest;
    latest.predicate = RDLibraryPredicateAnd({ predicateToExcludeUnownedLibraryAssets(), predicateForLibraryAssetsWithSeriesID(seriesID) });
    latest.sortDescriptors = { { "seriesSortKey", false } };
    latest.fetchLimit = 1;
    auto owned = context.executeFetchRequest(latest);
    if (owned.empty())
        return false;
    auto const& last = owned.front();
    std::optional<RDLibraryAsset> next;
    if (!last.seriesSortKey.empty()) {
        RDLibraryFetchRequest following;
        auto key = last.seriesSortKey;
        following.predicate = RDLibraryPredicateAnd(
            { predicateForLibraryAssetsWithSeriesID(seriesID), [key](RDLibraryAsset const& asset) { return asset.seriesSortKey > key; } });
        following.sortDescriptors = { { "seriesSortKey", true }, { "assetID", true } };
        following.fetchLimit = 1;
        auto found = context.executeFetchRequest(following);
        if (!found.empty())
            next = found.front();
    }
    bool changed = false;
    if (next) {
        bool finished = false;
        if (last.bookHighWaterMarkProgress)
            finished = float(*last.bookHighWaterMarkProgress) > 0.8f;
        else if (last.isAudiobook())
            finished = last.isFinished;
        if (last.isNew) {
            if (next->seriesNextFlag)
                changed = context.setDifferentSeriesNextFlag(next->assetID, false) || changed;
        } else {
            bool wanted = finished && !(last.isSample || next->isCloud);
            changed = context.setDifferentSeriesNextFlag(next->assetID, wanted) || changed;
        }
    }
    RDLibraryFetchRequest flagged;
    auto exempt = next ? next->assetID : std::string();
    flagged.predicate = RDLibraryPredicateAnd({ predicateForLibraryAssetsWithSeriesID(seriesID), predicateForNextInSeriesLibraryAssets(),
        [exempt](RDLibraryAsset const& asset) { return exempt.empty() || asset.assetID != exempt; } });
    for (auto const& asset : context.executeFetchRequest(flagged))
        changed = context.setDifferentSeriesNextFlag(asset.assetID, false) || changed;
    return changed;
}

void RDLibraryAssetIsNewManager::resetReadingProgressWatermark()
{
    m_annotationProvider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        OsFetchRequest request("PLAnnotation");
        request.setPredicate(OsPredicate::predicateWithFormat("annotationType == 3 AND annotationReadingProgressHighWaterMark == nil"));
        auto found = context->executeFetchRequest(request);
        if (!found)
            return;
        bool changed = false;
        for (auto const& object : *found) {
            auto annotation = std::dynamic_pointer_cast<PLAnnotation>(object);
            if (!annotation || annotation->annotationDeleted())
                continue;
            // The high-water mark starts where the reader is.
            auto progress = annotation->valueForKey(kPLAnnotationReadingProgress);
            annotation->setValueForKey(kPLAnnotationReadingProgressHighWaterMark, progress.isNull() ? OsValue("0") : progress);
            changed = true;
        }
        if (changed)
            m_annotationProvider->saveManagedObjectContext(context);
    });
    resetProgressHighWaterMarkForAssetIDs(std::nullopt);
}
