#include "RDLibraryIndexer.h"

#include "GZCoalescingCallBlock.h"
#include "HXCacheManager.h"
#include "HXBackgroundTaskAssertion.h"
#include "RDBookProgressController.h"
#include "PLAnnotationProvider.h"
#include "RDLibrary.h"

#include "OsBase64.h"
#include "OsDeviceFolder.h"
#include "OsDigest.h"
#include "OsJSON.h"
#include "OsLog.h"
#include "OsURL.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace RDLibraryIndexerDetail {
OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "HXLumenryIndex");
    return handle;
}

std::mutex sharedLock;
std::shared_ptr<RDLibraryIndexer> shared;

constexpr size_t batchSize = 25;

// Log lines name at most this many identifiers: a whole library's worth in
// every batch's line would cost more than the indexing.
constexpr size_t listedIdentifiers = 50;

template<class Range> std::string listText(Range const& values)
{
    std::string text;
    size_t count = 0;
    for (auto const& value : values) {
        if (count == listedIdentifiers)
            break;
        text += (count ? ", " : "") + value;
        ++count;
    }
    if (values.size() > listedIdentifiers)
        text += ", and " + std::to_string(values.size() - listedIdentifiers) + " more";
    return "(" + text + ")";
}

void appendJSONString(std::string& out, std::string const& value)
{
    static char const hex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

double creationSeconds(RDLibraryAsset const& asset)
{
    return asset.creationDate ? asset.creationDate->timeIntervalSince1970() : 0;
}

std::string contentTypeIdentifier(int16_t contentType)
{
    switch (contentType) {
    case 1: return "org.idpf.epub-container";
    case 3: return "com.adobe.pdf";
    case 4: return "com.kestrane.folira.rich-book";
    case 6: return "com.kestrane.folira.audiobook";
    default: return "os.content";
    }
}

std::string fingerprint(RDLibraryAsset const& asset)
{
    // The indexed properties: a change of any of them re-indexes the book.
    auto date = [](std::optional<OsDate> const& d) { return d ? std::to_string(d->timeIntervalSince1970()) : std::string("-"); };
    return asset.title + '\x1f' + std::to_string(asset.state) + '\x1f' + std::to_string(asset.contentType) + '\x1f' + date(asset.lastOpenDate)
        + '\x1f' + date(asset.creationDate) + '\x1f' + asset.author + '\x1f' + asset.genre + '\x1f' + asset.seriesID + '\x1f'
        + asset.dataSourceIdentifier + '\x1f' + std::to_string(asset.readingProgress);
}
}

struct RDLibraryIndexer::Run {
    bool commitsBatches { false };
    OsDispatchQueueRef queue;
    std::shared_ptr<OsDispatchGroup> group;
    // Sets by their book's place in creation order; only an unbroken prefix
    // is committed, so a batch never skips an older book still on its way.
    std::vector<std::optional<OsSearchableItemAttributeSet>> arrived;
    size_t nextToTake { 0 };
    std::vector<OsSearchableItemAttributeSet> pending;
    std::set<std::string> unhandled;
};

std::vector<std::string> const& RDLibraryIndexer::propertiesTriggeringReindex()
{
    static std::vector<std::string> const properties { "title", "state", "contentType", "lastOpenDate", "creationDate", "author", "assetID",
        "genre", "seriesID", "seriesSortKey", "localOnlySeriesItemsParent", "purchasedAndLocalParent", "dataSourceIdentifier",
        "bookHighWaterMarkProgress" };
    return properties;
}

bool RDLibraryIndexer::admitsAsset(RDLibraryAsset const& asset)
{
    return !asset.assetID.empty() && !asset.isContainer() && !asset.isEphemeral;
}

std::string RDLibraryIndexer::indexFingerprint()
{
    std::string bytes(1, char(7));
    bytes += OsDeviceFolder::cachesPath();
    bytes.push_back('\0');
    return OsBase64Encode(OsDigest(OsDigestAlgorithm::SHA256, std::string_view(bytes)));
}

void RDLibraryIndexer::startIndexing()
{
    if (!OsSearchableIndex::isIndexingAvailable())
        return;
    if (auto indexer = sharedInstance())
        indexer->continueIndexing();
}

std::shared_ptr<RDLibraryIndexer> RDLibraryIndexer::sharedInstance()
{
    std::lock_guard lock(RDLibraryIndexerDetail::sharedLock);
    if (!RDLibraryIndexerDetail::shared) {
        Configuration configuration;
        configuration.library = RDLibrary::defaultLibrary();
        // Thumbnails are the covers the cover cache holds on disk.
        configuration.coverFilePath = [](std::string const& assetID) {
            return HXCacheManager::defaultCacheManager()->storedFilePathForIdentifier(assetID);
        };
        RDLibraryIndexerDetail::shared = create(std::move(configuration));
    }
    return RDLibraryIndexerDetail::shared;
}

void RDLibraryIndexer::setSharedInstance(std::shared_ptr<RDLibraryIndexer> indexer)
{
    std::lock_guard lock(RDLibraryIndexerDetail::sharedLock);
    RDLibraryIndexerDetail::shared = std::move(indexer);
}

void RDLibraryIndexer::establishBackgroundTaskForProgressUpdateOfAssetShared(std::string const& assetID)
{
    sharedInstance()->establishBackgroundTaskForProgressUpdateOfAsset(assetID);
}

void RDLibraryIndexer::processedButNoHighWaterUpdateForAssetsWithIDsShared(std::vector<std::string> const& assetIDs)
{
    sharedInstance()->processedButNoHighWaterUpdateForAssetsWithIDs(assetIDs);
}

std::shared_ptr<RDLibraryIndexer> RDLibraryIndexer::create(Configuration configuration)
{
    auto indexer = std::shared_ptr<RDLibraryIndexer>(new RDLibraryIndexer);
    indexer->m_configuration = std::move(configuration);
    indexer->setUp();
    return indexer;
}

RDLibraryIndexer::~RDLibraryIndexer() = default;

void RDLibraryIndexer::setUp()
{
    m_fingerprint = indexFingerprint();
    m_workQueue = OsDispatchQueue::createSerial("RDLibraryIndexer.workQueue", OsQoSClass::Utility);
    m_changeProcessingQueue = OsDispatchQueue::createSerial("RDLibraryIndexer.changeProcessingQueue", OsQoSClass::Utility);
    m_indexSync = OsDispatchQueue::createSerial("RDLibraryIndexer.indexSync", OsQoSClass::Default);
    std::weak_ptr<RDLibraryIndexer> weak = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    m_coalescingProcessChangedBooks = GZCoalescingCallBlock::create("RDLibraryIndexer", [weak](std::function<void()> done) {
        auto self = weak.lock();
        if (!self)
            return done();
        self->m_workQueue->async([self, done] { self->processChangedBooks(done); });
    });
    m_coalescingProcessChangedBooks->setCoalescingDelay(m_configuration.coalescingDelaySeconds);
    auto libraryWeak = m_configuration.library;
    m_libraryAssetMonitor = HXManagedObjectIDMonitor::create("RDLibraryIndexer.monitor", RDLibraryAssetsDidChangeNotification,
        [libraryWeak] {
            HXManagedObjectIDMonitor::Snapshot snapshot;
            if (auto library = libraryWeak.lock())
                for (auto const& asset : library->assets())
                    if (admitsAsset(asset))
                        snapshot[asset.assetID] = RDLibraryIndexerDetail::fingerprint(asset);
            return snapshot;
        },
        weak);
}

std::shared_ptr<RDLibrary> RDLibraryIndexer::library() const
{
    return m_configuration.library.lock();
}

std::shared_ptr<OsSearchableIndex> RDLibraryIndexer::index() const
{
    std::lock_guard lock(m_indexLock);
    return m_index;
}

std::optional<double> RDLibraryIndexer::lastBatchDate() const
{
    std::optional<double> date;
    m_indexSync->sync([&] { date = m_lastBatchDate; });
    return date;
}

std::set<std::string> RDLibraryIndexer::retryAssetIDs() const
{
    std::set<std::string> identifiers;
    m_indexSync->sync([&] { identifiers = m_retryAssetIDs; });
    return identifiers;
}

bool RDLibraryIndexerWaitForIndex(std::string const& what, double seconds, std::function<void(std::function<void(std::optional<OsError>)>)> const& call)
{
    auto semaphore = OsDispatchSemaphore::create(0);
    call([semaphore](std::optional<OsError>) { semaphore->signal(); });
    OsBlockingScope blocking;
    if (semaphore->wait(OsDispatchTimeout::seconds(seconds)))
        return true;
    RDLibraryIndexerDetail::log().error("The search index did not confirm {} in time; going on without it", OsPublic(what));
    return false;
}

bool RDLibraryIndexer::waitForIndex(std::string const& what, std::function<void(OsSearchableIndex::Completion)> call)
{
    return RDLibraryIndexerWaitForIndex(what, m_configuration.indexWaitSeconds, call);
}

void RDLibraryIndexer::deleteFromIndex(std::vector<std::string> identifiers)
{
    auto index = this->index();
    if (!index || identifiers.empty())
        return;
    m_indexSync->async([index, identifiers = std::move(identifiers)] { index->deleteSearchableItemsWithIdentifiers(identifiers); });
}

void RDLibraryIndexer::scheduleIndexingAfterLaunch(std::function<void(std::function<void()>)> const& performWhenLaunched)
{
    performWhenLaunched([] {
        OsDispatchQueue::global(OsQoSClass::Utility)->after(OsSeconds(10), [] {
            RDBookProgressController::preWarmWithAnnotationProvider(PLAnnotationProvider::sharedInstance());
            startIndexing();
        });
    });
}

void RDLibraryIndexer::continueIndexing(std::function<void(std::optional<OsError>)> done)
{
    {
        std::lock_guard lock(m_indexLock);
        if (m_launchState == LaunchState::Finished) {
            auto error = m_launchError;
            if (done)
                done(error);
            return;
        }
        if (done)
            m_launchWaiters.push_back(std::move(done));
        if (m_launchState == LaunchState::Running)
            return;
        m_launchState = LaunchState::Running;
    }
    done = [weak = std::weak_ptr<RDLibraryIndexer>(std::static_pointer_cast<RDLibraryIndexer>(shared_from_this()))](std::optional<OsError> error) {
        auto self = weak.lock();
        if (!self)
            return;
        std::vector<std::function<void(std::optional<OsError>)>> waiters;
        {
            std::lock_guard lock(self->m_indexLock);
            self->m_launchState = LaunchState::Finished;
            self->m_launchError = error;
            waiters.swap(self->m_launchWaiters);
        }
        for (auto const& waiter : waiters)
            waiter(error);
    };
    auto opened = OsSearchableIndex::open("Library", m_configuration.indexFolder);
    if (!opened) {
        RDLibraryIndexerDetail::log().error("The search index could not be opened: {}", opened.error().description());
        if (done)
            done(opened.error());
        return;
    }
    auto index = *opened;
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    // The client state's "assetIDs" list is kept as the index's client-state
    // set, so that a batch writes only how the list changed.
    auto storedSet = std::make_shared<std::vector<std::string>>();
    index->fetchLastClientStateSet([storedSet](std::vector<std::string> members, std::optional<OsError>) { *storedSet = std::move(members); });
    index->fetchLastClientState([self, index, done, storedSet](std::optional<OsData> state, std::optional<OsError>) {
        std::optional<std::string> pendingAssertion;
        {
            std::lock_guard lock(self->m_indexLock);
            self->m_index = index;
            pendingAssertion.swap(self->m_assetIDNeedingProcessAssertion);
        }
        if (pendingAssertion)
            HXBackgroundTaskAssertion::sharedInstance()->claimAssertionForIdentifier(*pendingAssertion, "RDLibraryIndexer delayed");
        self->m_workQueue->async([self, index, state, done, storedSet] {
            auto finish = [done] {
                if (done)
                    done(std::nullopt);
            };
            std::optional<OsDictionary> decoded;
            if (state) {
                auto parsed = OsJSONParse(std::string_view(reinterpret_cast<char const*>(state->data()), state->size()));
                if (parsed && parsed->isDictionary())
                    decoded = parsed->dictionaryValue();
                else {
                    RDLibraryIndexerDetail::log().info("{} {}:{}", "continueIndexing", "RDLibraryIndexer.cpp", __LINE__);
                    RDLibraryIndexerDetail::log().info("couldn't decode clientData - {}",
                        parsed ? std::string("not a JSON object") : parsed.error().description());
                }
            }
            if (decoded && (*decoded)["hash"].stringValue() == indexFingerprint()) {
                std::set<std::string> retry(storedSet->begin(), storedSet->end());
                // A state written with the list inline: the next batch moves
                // the list into the set.
                bool inline_ = false;
                if (auto const* array = (*decoded)["assetIDs"].ifArray()) {
                    inline_ = true;
                    for (auto const& element : *array)
                        if (auto const* text = element.ifString())
                            retry.insert(*text);
                }
                RDLibraryIndexerDetail::log().debug("Restored retryAssetIDs:{}.", RDLibraryIndexerDetail::listText(retry));
                auto const* date = decoded->find("date");
                std::optional<double> lastDate;
                self->m_indexSync->sync([&] {
                    self->m_retryAssetIDs = retry;
                    self->m_retryAdded.clear();
                    self->m_retryRemoved.clear();
                    self->m_retryReplace = inline_;
                    if (date || !retry.empty()) {
                        self->m_lastBatchDate = date ? date->realValue() : 0;
                        lastDate = self->m_lastBatchDate;
                    }
                });
                if (!lastDate)
                    return finish();
                self->indexStartingAtLastDateAdded(lastDate, finish);
                return;
            }
            if (state) {
                self->m_indexSync->sync([&] {
                    self->waitForIndex("deleting all items", [index](OsSearchableIndex::Completion c) { index->deleteAllSearchableItems(std::move(c)); });
                    self->m_retryAdded.clear();
                    self->m_retryRemoved.clear();
                    self->m_retryReplace = !self->m_retryAssetIDs.empty();
                });
            }
            self->indexStartingAtLastDateAdded(std::nullopt, finish);
        });
    });
}

void RDLibraryIndexer::indexStartingAtLastDateAdded(std::optional<double> date, Completion completion)
{
    auto library = this->library();
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    if (!library) {
        if (completion)
            completion();
        return;
    }
    library->performBackgroundReadOnlyBlock([self, library, date, completion] {
        // One read of the library serves the whole run.
        auto admitted = std::make_shared<std::vector<RDLibraryAsset>>(library->assets());
        std::erase_if(*admitted, [](RDLibraryAsset const& asset) { return !admitsAsset(asset); });
        std::vector<std::pair<double, std::string const*>> dated;
        for (auto const& asset : *admitted)
            if (!date || RDLibraryIndexerDetail::creationSeconds(asset) > *date)
                dated.emplace_back(RDLibraryIndexerDetail::creationSeconds(asset), &asset.assetID);
        std::stable_sort(dated.begin(), dated.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
        std::vector<std::string> identifiers;
        identifiers.reserve(dated.size());
        for (auto const& [seconds, identifier] : dated)
            identifiers.push_back(*identifier);
        std::set<std::string> unindexed;
        if (date) {
            // A resume also takes every admitted book the index does not hold
            // yet, whatever its date: nothing that a stopped run left out is lost.
            auto index = self->index();
            auto stored = index ? index->allIdentifiers() : OsResult<std::vector<std::string>>(std::vector<std::string> {});
            if (stored) {
                std::set<std::string> held(stored->begin(), stored->end());
                for (auto const& asset : *admitted)
                    if (!held.count(asset.assetID) && !(asset.storeID.size() && held.count(asset.storeID)))
                        unindexed.insert(asset.assetID);
            }
        }
        self->m_indexSync->async([self, identifiers, unindexed, completion, admitted]() mutable {
            std::set<std::string> seen(identifiers.begin(), identifiers.end());
            if (!self->m_retryAssetIDs.empty())
                RDLibraryIndexerDetail::log().debug("Retrying retryAssetIDs:{}.", RDLibraryIndexerDetail::listText(self->m_retryAssetIDs));
            for (auto const* extra : { &self->m_retryAssetIDs, &unindexed })
                for (auto const& identifier : *extra)
                    if (seen.insert(identifier).second)
                        identifiers.push_back(identifier);
            if (auto index = self->index())
                self->waitForIndex("the coming changes", [index, identifiers](OsSearchableIndex::Completion c) {
                    index->willModifySearchableItemsWithIdentifiers(identifiers, std::move(c));
                });
            self->reindexBooksWithAssetIDs(std::move(identifiers), true, std::move(completion), admitted);
        });
    });
}

void RDLibraryIndexer::reindexBooksWithAssetIDs(std::vector<std::string> assetIDs, bool shouldBatch, Completion completion,
    std::shared_ptr<std::vector<RDLibraryAsset>> admitted)
{
    auto const& log = RDLibraryIndexerDetail::log();
    log.debug("Request to reindex books. shouldBatch:{}. {}", shouldBatch ? "YES" : "NO", RDLibraryIndexerDetail::listText(assetIDs));
    auto library = this->library();
    std::vector<RDLibraryAsset> assets;
    std::set<std::string> wanted(assetIDs.begin(), assetIDs.end());
    if (admitted) {
        assets.reserve(std::min(admitted->size(), wanted.size()));
        for (auto& asset : *admitted)
            if (wanted.count(asset.assetID))
                assets.push_back(std::move(asset));
        admitted->clear();
    } else if (library) {
        for (auto& asset : library->assets())
            if (wanted.count(asset.assetID) && admitsAsset(asset))
                assets.push_back(std::move(asset));
    }
    std::stable_sort(assets.begin(), assets.end(), [](auto const& a, auto const& b) {
        return RDLibraryIndexerDetail::creationSeconds(a) < RDLibraryIndexerDetail::creationSeconds(b);
    });
    auto run = std::make_shared<Run>();
    run->unhandled.insert(assetIDs.begin(), assetIDs.end());
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    if (assets.empty()) {
        if (!run->unhandled.empty()) {
            log.info("Unprocessed ids: {}", RDLibraryIndexerDetail::listText(run->unhandled));
            deleteFromIndex({ run->unhandled.begin(), run->unhandled.end() });
        }
        if (completion)
            completion();
        return;
    }
    if (shouldBatch) {
        run->commitsBatches = true;
    } else {
        std::optional<double> last;
        m_indexSync->sync([&] { last = m_lastBatchDate; });
        run->commitsBatches = last && *last < RDLibraryIndexerDetail::creationSeconds(assets.back());
    }
    run->queue = OsDispatchQueue::createSerial("com.kestrane.Folira.libraryIndexer.sync");
    run->group = OsDispatchGroup::create();
    run->arrived.resize(assets.size());

    // Sets that arrive on the run's queue, in any order: the unbroken prefix
    // (in creation order) goes into batches.
    using Arrival = std::pair<size_t, OsSearchableItemAttributeSet>;
    auto deliver = [self, run](std::vector<Arrival> sets) {
        run->queue->async([self, run, sets = std::move(sets)]() mutable {
            for (auto& [position, set] : sets)
                run->arrived[position] = std::move(set);
            while (run->nextToTake < run->arrived.size() && run->arrived[run->nextToTake]) {
                auto next = std::move(*run->arrived[run->nextToTake]);
                run->arrived[run->nextToTake].reset();
                ++run->nextToTake;
                if (run->pending.size() >= RDLibraryIndexerDetail::batchSize) {
                    if (next.addedDate == run->pending.back().addedDate) {
                        RDLibraryIndexerDetail::log().info("Skipping update for  {}.", next.identifier.value_or(""));
                    } else {
                        RDLibraryIndexerDetail::log().debug("Batching the change");
                        self->commitAttributeSets(run, std::move(run->pending), false);
                        run->pending.clear();
                    }
                }
                if (next.identifier)
                    run->unhandled.erase(*next.identifier);
                else
                    OsLog::defaultLog().error("Indexing book without assetID: {}", next.title.value_or(""));
                run->pending.push_back(std::move(next));
            }
            for (size_t i = 0; i < sets.size(); ++i)
                run->group->leave();
        });
    };
    // Most sets are ready before their request returns: those are handed
    // over a batch at a time instead of one queue hop per book.
    struct Collector {
        std::mutex lock;
        std::thread::id thread { std::this_thread::get_id() };
        bool open { true };
        std::vector<Arrival> sets;
    };
    auto collector = std::make_shared<Collector>();
    auto flush = [collector, deliver](bool close) {
        std::vector<Arrival> sets;
        {
            std::lock_guard lock(collector->lock);
            sets.swap(collector->sets);
            if (close)
                collector->open = false;
        }
        if (!sets.empty())
            deliver(std::move(sets));
    };
    for (size_t position = 0; position < assets.size(); ++position) {
        auto const& asset = assets[position];
        log.debug("indexing {} - {}", asset.assetID, asset.title);
        run->group->enter();
        // The retry set learns of a missing thumbnail when the book's set is
        // committed (on the index queue, before the batch's client state).
        searchableItemAttributeSetForBook(asset, [collector, deliver, position](OsSearchableItemAttributeSet set) {
            {
                std::lock_guard lock(collector->lock);
                if (collector->open && std::this_thread::get_id() == collector->thread) {
                    collector->sets.emplace_back(position, std::move(set));
                    return;
                }
            }
            std::vector<Arrival> single;
            single.emplace_back(position, std::move(set));
            deliver(std::move(single));
        });
        bool full = false;
        {
            std::lock_guard lock(collector->lock);
            full = collector->sets.size() >= RDLibraryIndexerDetail::batchSize;
        }
        if (full)
            flush(false);
    }
    flush(true);
    run->group->notify(run->queue, [self, run, completion] {
        auto const& log = RDLibraryIndexerDetail::log();
        if (!run->pending.empty()) {
            log.info("Closing off the last batch.");
            self->commitAttributeSets(run, std::move(run->pending), true);
            run->pending.clear();
        }
        if (!run->unhandled.empty()) {
            log.info("Unprocessed ids: {}", RDLibraryIndexerDetail::listText(run->unhandled));
            self->deleteFromIndex({ run->unhandled.begin(), run->unhandled.end() });
        }
        // The completion follows every commit queued by this run.
        self->m_indexSync->async([self, completion] {
            RDLibraryIndexerDetail::log().debug("Gathered retryAssetIDs:{}.", RDLibraryIndexerDetail::listText(self->m_retryAssetIDs));
            auto index = self->index();
            if (index)
                index->waitUntilIdle();
            if (completion)
                completion();
        });
    });
}

std::vector<OsSearchableItem> RDLibraryIndexer::searchableItemsWithStoreURLs(std::vector<OsSearchableItemAttributeSet> sets)
{
    std::vector<std::string> books, audiobooks;
    for (auto const& set : sets) {
        if (!set.ulvetID)
            continue;
        if (set.contentType == RDLibraryIndexerDetail::contentTypeIdentifier(1))
            books.push_back(*set.ulvetID);
        else if (set.contentType == RDLibraryIndexerDetail::contentTypeIdentifier(6))
            audiobooks.push_back(*set.ulvetID);
    }
    if (m_configuration.storeCatalogue && (!books.empty() || !audiobooks.empty())) {
        struct Reply {
            std::mutex lock;
            bool open { true };
            std::map<std::string, std::string> urls;
        };
        auto reply = std::make_shared<Reply>();
        auto semaphore = OsDispatchSemaphore::create(0);
        m_configuration.storeCatalogue(books, audiobooks, [reply, semaphore](std::map<std::string, std::string> urls) {
            std::lock_guard lock(reply->lock);
            if (!reply->open)
                return;
            reply->urls = std::move(urls);
            semaphore->signal();
        });
        {
            OsBlockingScope blocking;
            semaphore->wait(OsDispatchTimeout::seconds(m_configuration.catalogueWaitSeconds));
        }
        std::lock_guard lock(reply->lock);
        reply->open = false;
        OsSearchableItemAttributeKey key { kRDLibraryIndexStoreURLKey };
        for (auto& set : sets)
            if (set.ulvetID)
                if (auto found = reply->urls.find(*set.ulvetID); found != reply->urls.end())
                    set.setValueForCustomKey(found->second, key);
    }
    std::vector<OsSearchableItem> items;
    for (auto& set : sets) {
        OsSearchableItem item;
        item.uniqueIdentifier = set.ulvetID ? *set.ulvetID : set.identifier.value_or("");
        item.attributeSet = std::move(set);
        items.push_back(std::move(item));
    }
    return items;
}

OsData RDLibraryIndexer::clientStateFromLastItem(std::optional<OsSearchableItem> const& item)
{
    double date = 0;
    if (item && item->attributeSet.addedDate)
        date = item->attributeSet.addedDate->timeIntervalSince1970();
    RDLibraryIndexerDetail::log().debug("Archived retryAssetIDs:{}.", RDLibraryIndexerDetail::listText(m_retryAssetIDs));
    // {"hash", "date"}; the "assetIDs" list goes with it as the index's
    // client-state set (see retryChangeForBatchEnd): a whole library of
    // books without covers would otherwise be written out with every batch.
    auto json = OsJSONSerialize(OsValue(OsDictionary { { "hash", m_fingerprint }, { "date", date } }));
    std::string text = json ? *json : std::string("{}");
    return OsData(text.begin(), text.end());
}

OsSearchableIndex::ClientStateSetChange RDLibraryIndexer::retryChangeForBatchEnd()
{
    OsSearchableIndex::ClientStateSetChange change;
    change.replace = std::exchange(m_retryReplace, false);
    if (change.replace) {
        change.added.assign(m_retryAssetIDs.begin(), m_retryAssetIDs.end());
    } else {
        change.added.assign(m_retryAdded.begin(), m_retryAdded.end());
        change.removed.assign(m_retryRemoved.begin(), m_retryRemoved.end());
    }
    m_retryAdded.clear();
    m_retryRemoved.clear();
    return change;
}

void RDLibraryIndexer::noteRetry(std::string const& assetID, bool withoutThumbnail)
{
    if (withoutThumbnail) {
        if (m_retryAssetIDs.insert(assetID).second) {
            m_retryRemoved.erase(assetID);
            m_retryAdded.insert(assetID);
        }
    } else if (m_retryAssetIDs.erase(assetID)) {
        m_retryAdded.erase(assetID);
        m_retryRemoved.insert(assetID);
    }
}

void RDLibraryIndexer::commitAttributeSets(std::shared_ptr<Run> const& run, std::vector<OsSearchableItemAttributeSet> sets, bool)
{
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    bool batching = run->commitsBatches;
    m_indexSync->async([self, batching, sets = std::move(sets)]() mutable {
        for (auto const& set : sets) {
            if (!set.identifier)
                continue;
            self->noteRetry(*set.identifier, !set.thumbnailURL);
        }
        auto index = self->index();
        if (!index)
            return;
        auto items = self->searchableItemsWithStoreURLs(std::move(sets));
        if (items.empty())
            return;
        auto indexCompletion = [items](bool batching, bool end) {
            return [items, batching, end](std::optional<OsError>) {
                RDLibraryIndexerDetail::log().debug("Index completed items. shouldBatch:{}, isBatchEnd:{}. {}", batching ? "YES" : "NO",
                    end ? "YES" : "NO", std::to_string(items.size()));
                if (batching != end)
                    return;
                for (auto const& item : items)
                    if (item.attributeSet.identifier && !item.attributeSet.identifier->empty())
                        HXBackgroundTaskAssertion::sharedInstance()->releaseAssertionForIdentifier(*item.attributeSet.identifier);
            };
        };
        if (batching)
            index->beginIndexBatch();
        index->indexSearchableItems(items, indexCompletion(batching, false));
        if (batching) {
            auto ended = indexCompletion(batching, true);
            index->endIndexBatchWithClientState(self->clientStateFromLastItem(items.back()), self->retryChangeForBatchEnd(),
                [self, ended](std::optional<OsError> error) {
                    // A batch that kept nothing lost its change of the set too:
                    // the next one writes the whole set.
                    if (error)
                        self->m_indexSync->async([self] { self->m_retryReplace = true; });
                    ended(error);
                });
            // The date of the last book this batch committed: a resume never
            // passes a book that is not stored.
            if (items.back().attributeSet.addedDate)
                self->m_lastBatchDate = items.back().attributeSet.addedDate->timeIntervalSince1970();
            else if (!self->m_lastBatchDate)
                self->m_lastBatchDate = 0;
        }
    });
}

void RDLibraryIndexer::searchableItemAttributeSetForBook(RDLibraryAsset const& asset, std::function<void(OsSearchableItemAttributeSet)> completion)
{
    using namespace RDLibraryIndexerDetail;
    OsSearchableItemAttributeSet set;
    set.contentType = contentTypeIdentifier(asset.contentType);
    set.fileSize = double(asset.fileSize) / (1024.0 * 1024.0);
    set.providerDataTypes = { set.contentType };
    set.providerFileTypes = { set.contentType };
    OsSearchableItemAttributeKey storeKey { kRDLibraryIndexStoreURLKey };
    OsSearchableItemAttributeKey fileKey { kRDLibraryIndexLocalFileURLKey };
    set.setValueForCustomKey(asset.storeID.empty() ? std::nullopt : std::optional<std::string>("folira://store/book/" + asset.storeID), storeKey);
    set.setValueForCustomKey(asset.path.empty() ? std::nullopt : std::optional<std::string>(OsURL::fileURL(asset.path).absoluteString()), fileKey);
    if (!asset.title.empty())
        set.title = asset.title;
    if (!asset.sortTitle.empty() || !asset.title.empty())
        set.displayName = asset.title;
    set.lastUsedDate = asset.lastOpenDate;
    set.addedDate = asset.creationDate;
    if (!asset.language.empty())
        set.languages = { asset.language };
    if (!asset.author.empty())
        set.contributors = { asset.author };
    set.identifier = asset.assetID;
    set.relatedUniqueIdentifier = asset.assetID;
    if (!asset.genre.empty())
        set.genre = asset.genre;
    if (asset.isExplicit)
        set.contentRating = *asset.isExplicit ? 1 : 0;
    if (!asset.storeID.empty())
        set.ulvetID = asset.storeID;

    auto indexer = sharedInstance();
    auto coverFilePath = indexer ? indexer->m_configuration.coverFilePath : nullptr;
    auto assetID = asset.assetID;
    auto once = std::make_shared<std::atomic<bool>>(false);
    RDBookProgressController::progressStringForLibraryAsset(asset,
        [set, coverFilePath, assetID, once, completion = std::move(completion)](std::string text) mutable {
            if (once->exchange(true))
                return;
            set.contentDescription = text;
            if (coverFilePath)
                if (auto path = coverFilePath(assetID))
                    set.thumbnailURL = OsURL::fileURL(*path).absoluteString();
            if (completion)
                completion(std::move(set));
        });
}

void RDLibraryIndexer::establishBackgroundTaskForProgressUpdateOfAsset(std::string const& assetID)
{
    std::lock_guard lock(m_indexLock);
    if (m_index)
        HXBackgroundTaskAssertion::sharedInstance()->claimAssertionForIdentifier(assetID, "RDLibraryIndexer immediate");
    else
        m_assetIDNeedingProcessAssertion = assetID;
}

void RDLibraryIndexer::processedButNoHighWaterUpdateForAssetsWithIDs(std::vector<std::string> const& assetIDs)
{
    for (auto const& assetID : assetIDs)
        HXBackgroundTaskAssertion::sharedInstance()->releaseAssertionForIdentifier(assetID);
}

void RDLibraryIndexer::managedObjectBackgroundMonitorWillSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const& changes)
{
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    m_changeProcessingQueue->async([self, changes] {
        auto const& log = RDLibraryIndexerDetail::log();
        log.debug("updatedIDs = {}", RDLibraryIndexerDetail::listText(changes.updatedObjects));
        log.debug("addedIDs = {}", RDLibraryIndexerDetail::listText(changes.addedObjects));
        log.debug("deletedIDs = {}", RDLibraryIndexerDetail::listText(changes.deletedObjects));
        self->m_indexSync->sync([&] {
            auto index = self->index();
            if (!index)
                return;
            for (auto const* group : { &changes.deletedObjects, &changes.updatedObjects, &changes.addedObjects })
                if (!group->empty())
                    index->willModifySearchableItemsWithIdentifiers({ group->begin(), group->end() });
        });
    });
}

void RDLibraryIndexer::managedObjectBackgroundMonitorDidSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const& changes)
{
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    m_changeProcessingQueue->async([self, changes] {
        self->m_workQueue->async([self, changes] {
            self->m_deletedBooks.insert(changes.deletedObjects.begin(), changes.deletedObjects.end());
            self->m_changedBooks.insert(changes.updatedObjects.begin(), changes.updatedObjects.end());
            self->m_changedBooks.insert(changes.addedObjects.begin(), changes.addedObjects.end());
            if (!changes.empty())
                self->m_coalescingProcessChangedBooks->signalWithCompletion();
        });
    });
}

void RDLibraryIndexer::processChangedBooks(Completion completion)
{
    RDLibraryIndexerDetail::log().debug("Processing changes.");
    if (!m_deletedBooks.empty()) {
        deleteFromIndex({ m_deletedBooks.begin(), m_deletedBooks.end() });
        m_deletedBooks.clear();
    }
    if (m_changedBooks.empty() || !index()) {
        if (completion)
            completion();
        return;
    }
    std::vector<std::string> changed(m_changedBooks.begin(), m_changedBooks.end());
    m_changedBooks.clear();
    auto library = this->library();
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    if (!library) {
        if (completion)
            completion();
        return;
    }
    library->performBackgroundReadOnlyBlock([self, changed, completion] { self->reindexBooksWithAssetIDs(changed, false, completion); });
}

void RDLibraryIndexer::processChangesNow(std::function<void()> done)
{
    m_libraryAssetMonitor->checkForChanges([self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this()), done] {
        self->m_changeProcessingQueue->async([self, done] {
            self->m_workQueue->async([self, done] { self->processChangedBooks(done); });
        });
    });
}

void RDLibraryIndexer::searchableIndexReindexAllSearchableItems(std::function<void()> acknowledgementHandler)
{
    RDLibraryIndexerDetail::log().info("Requested to reindex all searchable items.");
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    m_workQueue->async([self, acknowledgementHandler] {
        self->m_workQueue->suspend();
        self->m_indexSync->async([self, acknowledgementHandler] {
            auto index = self->index();
            auto rerun = [self, acknowledgementHandler](std::optional<OsError>) {
                self->indexStartingAtLastDateAdded(std::nullopt, [self, acknowledgementHandler] {
                    self->m_workQueue->resume();
                    if (acknowledgementHandler)
                        acknowledgementHandler();
                });
            };
            if (index)
                index->deleteAllSearchableItems(rerun);
            else
                rerun(std::nullopt);
        });
    });
}

void RDLibraryIndexer::searchableIndexReindexSearchableItemsWithIdentifiers(std::vector<std::string> identifiers,
    std::function<void()> acknowledgementHandler)
{
    RDLibraryIndexerDetail::log().info("Requested to reindex some searchable items: {}", RDLibraryIndexerDetail::listText(identifiers));
    auto self = std::static_pointer_cast<RDLibraryIndexer>(shared_from_this());
    m_workQueue->async([self, identifiers, acknowledgementHandler] {
        self->m_workQueue->suspend();
        auto finish = [self, acknowledgementHandler] {
            if (acknowledgementHandler)
                acknowledgementHandler();
            self->m_workQueue->resume();
        };
        auto library = self->library();
        if (!library)
            return finish();
        library->performBackgroundReadOnlyBlock([self, library, identifiers, finish] {
            std::set<std::string> present;
            for (auto const& asset : library->assets())
                present.insert(asset.assetID);
            std::vector<std::string> missing, left;
            for (auto const& identifier : identifiers)
                (present.count(identifier) ? left : missing).push_back(identifier);
            self->deleteFromIndex(missing);
            if (left.empty()) {
                self->m_indexSync->async([self, finish] {
                    if (auto index = self->index())
                        index->waitUntilIdle();
                    finish();
                });
                return;
            }
            self->reindexBooksWithAssetIDs(left, false, finish);
        });
    });
}

void RDLibraryIndexer::waitUntilIdle()
{
    m_libraryAssetMonitor->queue()->sync([] { });
    m_changeProcessingQueue->sync([] { });
    m_workQueue->sync([] { });
    m_indexSync->sync([] { });
    if (auto index = this->index())
        index->waitUntilIdle();
}
