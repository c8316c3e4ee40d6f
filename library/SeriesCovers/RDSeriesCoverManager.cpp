#include "RDSeriesCoverManager.h"

#include "HXAssertionReporting.h"
#include "RDLibrary.h"

#include "OsLog.h"
#include "OsUserDefaults.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace RDSeriesCoverManagerDetail {
std::string fingerprint(RDLibraryAsset const& container, std::vector<RDLibraryAsset> const& all)
{
    std::string text = container.seriesID + '|' + std::to_string(container.state) + '|';
    for (auto const& id : container.seriesStackAssetIDs)
        text += id + ',';
    text += '|';
    for (auto const& asset : all)
        if (!asset.isContainer() && asset.seriesID == container.seriesID && !container.seriesID.empty())
            text += asset.assetID + ':' + asset.seriesSortKey + ':' + std::to_string(asset.contentType) + ',';
    return text;
}
}

std::shared_ptr<RDSeriesCoverManager> RDSeriesCoverManager::sharedInstance()
{
    static auto const shared = create(RDLibrary::defaultLibrary());
    return shared;
}

std::shared_ptr<RDSeriesCoverManager> RDSeriesCoverManager::create(std::weak_ptr<RDLibrary> library, std::shared_ptr<OsUserDefaults> defaults)
{
    auto manager = std::shared_ptr<RDSeriesCoverManager>(new RDSeriesCoverManager);
    manager->m_library = std::move(library);
    manager->setUp(defaults ? std::move(defaults) : OsUserDefaults::standardUserDefaults());
    return manager;
}

void RDSeriesCoverManager::setUp(std::shared_ptr<OsUserDefaults> defaults)
{
    m_sync = OsDispatchQueue::createSerial("HXCoverCache.seriesCoverBooksSync", OsQoSClass::UserInitiated);
    m_notify = OsDispatchQueue::createSerial("HXCoverCache.seriesCoverBooksNotify", OsQoSClass::UserInitiated);
    std::weak_ptr<RDSeriesCoverManager> weak = std::static_pointer_cast<RDSeriesCoverManager>(shared_from_this());
    auto library = m_library;
    m_seriesMonitor = HXManagedObjectIDMonitor::create("RDSeriesCoverManager.monitor", RDLibraryAssetsDidChangeNotification,
        [library] {
            HXManagedObjectIDMonitor::Snapshot snapshot;
            if (auto strong = library.lock()) {
                auto shared = strong->sharedAssets();
                auto const& all = *shared;
                for (auto const& asset : all)
                    if (asset.isContainer())
                        snapshot[asset.assetID] = RDSeriesCoverManagerDetail::fingerprint(asset, all);
            }
            return snapshot;
        },
        weak);
    m_defaults = std::move(defaults);
    m_defaultsObservation = m_defaults->addObserver("RDShowAllPurchases", false, [weak](std::string const&, OsValue const&, OsValue const&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_sync->async([self] {
            self->m_changedSeriesIDs = self->m_seriesMonitor->currentIdentifiers();
            self->rebuild();
        });
    });
}

RDSeriesCoverManager::~RDSeriesCoverManager()
{
    if (m_defaults && m_defaultsObservation)
        m_defaults->removeObserver(m_defaultsObservation);
}

uint16_t RDSeriesCoverManager::processingOptionsForAsset(RDLibraryAsset const& asset)
{
    return asset.isAudiobook() ? 1 : 0;
}

std::vector<RDLibraryAsset> RDSeriesCoverManager::booksOfContainer(RDLibraryAsset const& container) const
{
    auto library = m_library.lock();
    std::vector<RDLibraryAsset> books;
    if (!library)
        return books;
    if (!container.seriesStackAssetIDs.empty()) {
        for (auto const& id : container.seriesStackAssetIDs)
            if (auto book = library->libraryAssetWithAssetID(id))
                books.push_back(*book);
        return books;
    }
    for (auto list = library->sharedAssets(); auto const& asset : *list)
        if (!asset.isContainer() && !container.seriesID.empty() && asset.seriesID == container.seriesID)
            books.push_back(asset);
    std::stable_sort(books.begin(), books.end(), [](auto const& a, auto const& b) { return a.seriesSortKey < b.seriesSortKey; });
    return books;
}

void RDSeriesCoverManager::rebuild()
{
    // Changes that arrive while a rebuild runs wait in m_changedSeriesIDs and
    // are taken up when it finishes.
    if (m_rebuilding)
        return;
    auto changed = std::move(m_changedSeriesIDs);
    m_changedSeriesIDs.clear();
    if (changed.empty())
        return;
    auto library = m_library.lock();
    if (!library)
        return;
    auto self = std::static_pointer_cast<RDSeriesCoverManager>(shared_from_this());
    auto map = m_map;
    m_rebuilding = true;
    ++m_rebuildsInFlight;
    library->performBackgroundReadOnlyBlock([self, library, changed, map]() mutable {
        OsSignpost::tracePoint(725353712, 100);
        std::set<std::string> reported;
        for (auto const& seriesID : changed) {
            auto container = library->libraryAssetWithAssetID(seriesID);
            if (!container)
                continue;
            std::vector<std::string> books;
            if (container->isContainer() && !container->seriesID.empty())
                for (auto const& book : self->booksOfContainer(*container))
                    books.push_back(book.assetID);
            if (!books.empty() && container->canOpen()) {
                if (map[seriesID] != books)
                    reported.insert(seriesID);
                map[seriesID] = books;
            } else {
                map.erase(seriesID);
                reported.insert(seriesID);
            }
        }
        if (!reported.empty()) {
            // A changed series loses its stored answer, so the next request
            // sees its new books.
            {
                std::lock_guard lock(self->m_accessLock);
                for (auto const& seriesID : reported)
                    self->m_assetIDsAndOptionsForBooksInSeriesCache.erase(seriesID);
            }
            self->m_notify->async([self, reported] {
                for (auto const& weak : self->m_observers)
                    if (auto observer = weak.lock())
                        observer->seriesCoversForSeriesIdsChanged(reported);
            });
        }
        OsSignpost::tracePoint(725353712, 101);
        self->m_sync->async([self, map] {
            self->m_map = map;
            self->m_rebuilding = false;
            self->rebuild();
        });
        --self->m_rebuildsInFlight;
    });
}

void RDSeriesCoverManager::managedObjectBackgroundMonitorDidSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const& changes)
{
    auto self = std::static_pointer_cast<RDSeriesCoverManager>(shared_from_this());
    m_sync->async([self, changes] {
        bool any = false;
        for (auto const* group : { &changes.addedObjects, &changes.deletedObjects, &changes.updatedObjects })
            if (!group->empty()) {
                self->m_changedSeriesIDs.insert(group->begin(), group->end());
                any = true;
            }
        if (any)
            self->rebuild();
    });
}

void RDSeriesCoverManager::invalidateCacheForSeriesId(std::optional<std::string> const& seriesID)
{
    if (!seriesID)
        return;
    {
        std::lock_guard lock(m_accessLock);
        m_assetIDsAndOptionsForBooksInSeriesCache.erase(*seriesID);
    }
    auto self = std::static_pointer_cast<RDSeriesCoverManager>(shared_from_this());
    m_sync->async([self, seriesID = *seriesID] {
        self->m_changedSeriesIDs.insert(seriesID);
        self->rebuild();
    });
}

void RDSeriesCoverManager::assetIDsAndOptionsForBooksInSeries(std::string const& seriesID, std::function<void(std::optional<OsArray>)> completion)
{
    OsArray cached;
    {
        std::lock_guard lock(m_accessLock);
        auto found = m_assetIDsAndOptionsForBooksInSeriesCache.find(seriesID);
        if (found != m_assetIDsAndOptionsForBooksInSeriesCache.end())
            cached = found->second;
    }
    if (!cached.empty()) {
        if (completion)
            completion(cached);
        return;
    }
    auto library = m_library.lock();
    auto self = std::static_pointer_cast<RDSeriesCoverManager>(shared_from_this());
    auto answer = [self, completion](std::optional<OsArray> list) {
        self->m_notify->async([completion, list] {
            if (completion)
                completion(list);
        });
    };
    if (!library)
        return answer(std::nullopt);
    library->performBackgroundReadOnlyBlock([self, library, seriesID, answer] {
        auto container = library->libraryAssetWithAssetID(seriesID);
        if (!container)
            return answer(std::nullopt);
        OsArray list;
        RDLibraryAsset stackHolder = *container;
        stackHolder.seriesStackAssetIDs.clear();
        for (auto const& book : self->booksOfContainer(stackHolder))
            list.push_back(OsValue(OsDictionary { { HXCoverCacheProcessingOptionsKey, int64_t(processingOptionsForAsset(book)) },
                { HXCoverCacheAssetIDKey, book.assetID } }));
        if (!list.empty())
            while (list.size() < container->seriesStackAssetIDs.size())
                list.push_back(list.front());
        {
            std::lock_guard lock(self->m_accessLock);
            self->m_assetIDsAndOptionsForBooksInSeriesCache[seriesID] = list;
        }
        answer(list);
    });
}

std::optional<std::string> RDSeriesCoverManager::seriesIDContainingBook(std::string const& assetID)
{
    auto library = m_library.lock();
    if (!library)
        return std::nullopt;
    auto book = library->libraryAssetWithAssetID(assetID);
    if (!book || book->seriesID.empty())
        return std::nullopt;
    for (auto list = library->sharedAssets(); auto const& asset : *list) {
        if (!asset.isContainer() || asset.seriesID != book->seriesID)
            continue;
        std::vector<std::string> members = asset.seriesStackAssetIDs;
        if (members.empty())
            for (auto const& member : booksOfContainer(asset))
                members.push_back(member.assetID);
        if (std::find(members.begin(), members.end(), assetID) != members.end())
            return asset.assetID;
    }
    return std::nullopt;
}

void RDSeriesCoverManager::withBooksInSeries(std::string const& seriesID, std::function<void(std::vector<RDLibraryAsset>)> block)
{
    if (seriesID.empty() || !block) {
        HXReportAssertionFailureWithMessage("RDSeriesCoverManager.cpp", seriesID.empty() ? 310 : 311, "withBooksInSeries",
            seriesID.empty() ? "seriesId" : "block", "Invalid parameter not satisfying: %@");
        return;
    }
    auto self = std::static_pointer_cast<RDSeriesCoverManager>(shared_from_this());
    m_sync->async([self, seriesID, block] {
        auto found = self->m_map.find(seriesID);
        std::vector<std::string> list = found == self->m_map.end() ? std::vector<std::string> {} : found->second;
        if (list.empty()) {
            self->m_changedSeriesIDs.insert(seriesID);
            self->rebuild();
        }
        auto library = self->m_library.lock();
        if (!library)
            return block({});
        library->performBackgroundReadOnlyBlock([library, list, block] {
            std::vector<RDLibraryAsset> books;
            for (auto const& id : list)
                if (auto book = library->libraryAssetWithAssetID(id))
                    books.push_back(*book);
            block(books);
        });
    });
}

void RDSeriesCoverManager::addSeriesCoverObserver(std::shared_ptr<RDSeriesCoverObserver> const& observer)
{
    std::weak_ptr<RDSeriesCoverObserver> weak = observer;
    auto self = std::static_pointer_cast<RDSeriesCoverManager>(shared_from_this());
    m_notify->async([self, weak] { self->m_observers.push_back(weak); });
}

void RDSeriesCoverManager::removeSeriesCoverObserver(std::shared_ptr<RDSeriesCoverObserver> const& observer)
{
    auto self = std::static_pointer_cast<RDSeriesCoverManager>(shared_from_this());
    auto target = observer.get();
    m_notify->async([self, target] {
        std::erase_if(self->m_observers, [target](auto const& weak) {
            auto strong = weak.lock();
            return !strong || strong.get() == target;
        });
    });
}

std::map<std::string, std::vector<std::string>> RDSeriesCoverManager::seriesMap()
{
    std::map<std::string, std::vector<std::string>> map;
    m_sync->sync([&] { map = m_map; });
    return map;
}

void RDSeriesCoverManager::waitUntilIdle()
{
    // Work hops monitor queue -> sync queue -> background -> sync and notify
    // queues; go round until a whole pass finds nothing under way.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        m_seriesMonitor->queue()->sync([] { });
        m_sync->sync([] { });
        while (m_rebuildsInFlight.load() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_sync->sync([] { });
        m_notify->sync([] { });
        bool settled = m_rebuildsInFlight.load() == 0;
        m_sync->sync([&] { settled = settled && m_changedSeriesIDs.empty(); });
        if (settled || std::chrono::steady_clock::now() >= deadline)
            return;
    }
}
