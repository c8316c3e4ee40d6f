#include "RDLibrary.h"

#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"

#include <algorithm>
#include <map>

namespace RDLibraryDetail {
std::mutex defaultLock;
std::shared_ptr<RDLibrary> defaultLibrary;

OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDLibrary");
    return log;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The key under which the model files an asset: its identifier, or its
// temporary identifier while it has none.
std::string keyForAsset(RDLibraryAsset const& asset)
{
    return lowercase(asset.assetID.empty() ? asset.temporaryAssetID : asset.assetID);
}

std::vector<std::shared_ptr<RDLibraryDataSource>> byRank(std::vector<std::shared_ptr<RDLibraryDataSource>> sources)
{
    std::stable_sort(sources.begin(), sources.end(), [](auto const& a, auto const& b) { return a->rank() < b->rank(); });
    return sources;
}
}

// The assets of one fetching source as the model last learnt them, in the
// order the source gave them.
struct RDLibrary::SourceTable {
    std::vector<std::string> order;
    std::map<std::string, RDLibraryAsset> assets;
    // Counts fetches, so that an older fetch finishing late does not replace
    // a newer answer.
    int64_t fetchGeneration { 0 };

    void put(RDLibraryAsset asset)
    {
        auto key = RDLibraryDetail::keyForAsset(asset);
        if (key.empty())
            return;
        auto [found, inserted] = assets.insert_or_assign(key, std::move(asset));
        if (inserted)
            order.push_back(key);
    }
    void remove(std::string const& key)
    {
        if (assets.erase(key))
            order.erase(std::remove(order.begin(), order.end(), key), order.end());
    }
    void clear()
    {
        order.clear();
        assets.clear();
    }
};

RDLibrary::RDLibrary()
    : m_updateQueue(OsDispatchQueue::createSerial("RDLibrary.updateQueue", OsQoSClass::Utility))
    , m_backgroundQueue(OsDispatchQueue::global(OsQoSClass::Utility))
{
}

std::shared_ptr<RDLibrary> RDLibrary::instantiateLibraryWithDataSources(std::vector<std::shared_ptr<RDLibraryDataSource>> dataSources)
{
    auto library = std::shared_ptr<RDLibrary>(new RDLibrary);
    dataSources.erase(std::remove(dataSources.begin(), dataSources.end(), nullptr), dataSources.end());
    library->m_dataSources = std::move(dataSources);
    for (auto const& source : library->m_dataSources) {
        library->m_tables.emplace(source->identifier(), std::make_shared<SourceTable>());
        source->setLibrary(library);
    }
    {
        std::lock_guard lock(RDLibraryDetail::defaultLock);
        RDLibraryDetail::defaultLibrary = library;
    }
    library->reloadAllDataSources();
    return library;
}

std::shared_ptr<RDLibrary> RDLibrary::defaultLibrary()
{
    std::lock_guard lock(RDLibraryDetail::defaultLock);
    return RDLibraryDetail::defaultLibrary;
}

void RDLibrary::resetDefaultLibrary()
{
    std::lock_guard lock(RDLibraryDetail::defaultLock);
    RDLibraryDetail::defaultLibrary = nullptr;
}

std::shared_ptr<RDLibraryDataSource> RDLibrary::dataSourceWithIdentifier(std::string const& identifier) const
{
    for (auto const& source : m_dataSources) {
        if (source->identifier() == identifier)
            return source;
    }
    return nullptr;
}

bool RDLibrary::delegateIsRestoringFromNimbra() const
{
    auto delegate = std::dynamic_pointer_cast<RDLibraryDelegate>(m_delegate.lock());
    return delegate && delegate->isRestoringFromNimbra().value_or(false);
}

std::vector<RDLibraryAsset> RDLibrary::mergedAssets() const
{
    std::map<std::string, std::pair<int64_t, RDLibraryAsset>> best;
    std::vector<std::string> order;
    auto offer = [&](int64_t rank, RDLibraryAsset const& asset) {
        auto key = RDLibraryDetail::keyForAsset(asset);
        if (key.empty())
            return;
        auto found = best.find(key);
        if (found == best.end()) {
            order.push_back(key);
            best.emplace(key, std::pair { rank, asset });
        } else if (rank < found->second.first) {
            found->second = { rank, asset };
        }
    };
    for (auto const& source : m_dataSources) {
        if (!source->isEnabled())
            continue;
        auto const rank = source->rank();
        if (source->isFetchingSource()) {
            auto table = m_tables.find(source->identifier());
            if (table == m_tables.end())
                continue;
            for (auto const& key : table->second->order)
                offer(rank, table->second->assets.at(key));
        } else {
            for (auto const& asset : source->assets())
                offer(rank, asset);
        }
    }
    std::vector<RDLibraryAsset> result;
    result.reserve(order.size());
    for (auto const& key : order) {
        auto asset = std::move(best.at(key).second);
        auto opened = m_lastOpenDates.find(key);
        if (opened != m_lastOpenDates.end())
            asset.lastOpenDate = opened->second;
        result.push_back(std::move(asset));
    }
    return result;
}

std::vector<RDLibraryAsset> RDLibrary::assets() const
{
    std::lock_guard lock(m_lock);
    return mergedAssets();
}

std::optional<RDLibraryAsset> RDLibrary::firstAsset(std::function<bool(RDLibraryAsset const&)> const& matches) const
{
    for (auto const& asset : assets()) {
        if (matches(asset))
            return asset;
    }
    return std::nullopt;
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetWithAssetID(std::string const& assetID) const
{
    if (assetID.empty())
        return std::nullopt;
    // Asset identifiers are compared without regard to case, as the stores keep them.
    auto key = RDLibraryDetail::lowercase(assetID);
    return firstAsset([&](auto const& asset) { return RDLibraryDetail::lowercase(asset.assetID) == key; });
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetOnMainQueueWithAssetID(std::string const& assetID) const
{
    OS_ASSERT_NONFATAL(OsDispatchQueue::isMainThread(), OsMainThreadMessage);
    return libraryAssetWithAssetID(assetID);
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetOnMainQueueWithStoreID(std::string const& storeID) const
{
    OS_ASSERT_NONFATAL(OsDispatchQueue::isMainThread(), OsMainThreadMessage);
    if (storeID.empty())
        return std::nullopt;
    return firstAsset([&](auto const& asset) { return asset.storeID == storeID; });
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetOnMainQueueWithEpubID(std::string const& epubID) const
{
    OS_ASSERT_NONFATAL(OsDispatchQueue::isMainThread(), OsMainThreadMessage);
    if (epubID.empty())
        return std::nullopt;
    return firstAsset([&](auto const& asset) { return asset.epubID == epubID; });
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetOnMainQueueWithFileName(std::string const& fileName) const
{
    OS_ASSERT_NONFATAL(OsDispatchQueue::isMainThread(), OsMainThreadMessage);
    if (fileName.empty())
        return std::nullopt;
    return firstAsset([&](auto const& asset) { return asset.fileName == fileName; });
}

std::shared_ptr<RDLibraryDataSource> RDLibrary::sharedSource(RDLibraryDataSource& source) const
{
    return source.sharedAs<RDLibraryDataSource>();
}

void RDLibrary::assetsDidChange(std::vector<RDLibraryAsset> const& before)
{
    // Called with m_lock held.
    auto after = mergedAssets();
    std::map<std::string, std::string> owners;
    for (auto const& asset : before)
        owners.emplace(RDLibraryDetail::keyForAsset(asset), asset.dataSourceIdentifier);
    OsArray changes;
    for (auto const& asset : after) {
        auto found = owners.find(RDLibraryDetail::keyForAsset(asset));
        if (found == owners.end() || found->second == asset.dataSourceIdentifier)
            continue;
        OsDictionary change;
        change.set(RDLibraryOwnershipOldDatasourceKey, found->second);
        change.set(RDLibraryOwnershipNewDatasourceKey, asset.dataSourceIdentifier);
        change.set(RDLibraryOwnershipAssetIDKey, asset.assetID);
        changes.push_back(std::move(change));
    }
    bool const changed = before != after;
    if (!changed)
        return;
    OsDispatchQueue::main()->async([weak = weakAs<RDLibrary>(), changes = std::move(changes)] {
        auto self = weak.lock();
        if (!self)
            return;
        auto center = OsNotificationCenter::defaultCenter();
        if (!changes.empty()) {
            OsDictionary userInfo;
            userInfo.set(RDLibraryOwnershipAssetsKey, changes);
            center->postNotificationName(RDLibraryOwnershipDidChangeNotification, self, std::move(userInfo));
        }
        center->postNotificationName(RDLibraryAssetsDidChangeNotification, self);
    });
}

void RDLibrary::changeTable(RDLibraryDataSource& source, std::function<void(SourceTable&)> const& change)
{
    std::lock_guard lock(m_lock);
    auto table = m_tables.find(source.identifier());
    if (table == m_tables.end() || !source.isFetchingSource())
        return;
    auto before = mergedAssets();
    change(*table->second);
    assetsDidChange(before);
}

void RDLibrary::fetchSource(std::shared_ptr<RDLibraryDataSource> const& source, std::function<void()> done)
{
    if (!source->isFetchingSource()) {
        done();
        return;
    }
    int64_t generation = 0;
    {
        std::lock_guard lock(m_lock);
        auto table = m_tables.find(source->identifier());
        if (table == m_tables.end()) {
            done();
            return;
        }
        generation = ++table->second->fetchGeneration;
    }
    auto weak = weakAs<RDLibrary>();
    // Replaces the source's table with the fetched assets, unless a newer
    // fetch started meanwhile. A failed fetch leaves the source without books
    // until it can be read again.
    auto apply = [weak, source, generation, done](std::optional<std::vector<RDAssetRef>> const& fetched, std::optional<OsError> const& error) {
        if (auto self = weak.lock()) {
            if (error)
                RDLibraryDetail::log().error("{} fetch failed: {}", source->identifier(), error->description());
            self->changeTable(*source, [&](SourceTable& table) {
                if (table.fetchGeneration != generation)
                    return;
                if (error && error->domain() == kRDLibraryDataSourceDomain && error->code() == kRDLibraryDataSourceErrorBusy)
                    return;
                table.clear();
                for (auto const& asset : fetched.value_or(std::vector<RDAssetRef> {})) {
                    if (!asset)
                        continue;
                    auto value = asset->libraryAsset();
                    if (value.dataSourceIdentifier.empty())
                        value.dataSourceIdentifier = source->identifier();
                    table.put(std::move(value));
                }
            });
        }
        done();
    };
    bool const fetchesIDs = source->fetchAssetIDsWithCompletion([source, apply](std::optional<std::vector<std::string>> ids, std::optional<OsError> error) {
        if (!ids || ids->empty())
            return apply(std::nullopt, error);
        bool const fetchesAssets = source->fetchAssetsWithIDs(*ids, [apply](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError> error) {
            apply(assets, error);
        });
        if (!fetchesAssets)
            apply(std::nullopt, RDLibraryDataSourceError(kRDLibraryDataSourceErrorUnhandledRequest, source->identifier() + " does not fetch assets by identifier"));
    });
    if (fetchesIDs)
        return;
    if (source->fetchAssetsWithCompletion([apply](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError> error) { apply(assets, error); }))
        return;
    done();
}

void RDLibrary::reloadAllDataSources(std::function<void()> completion)
{
    auto group = OsDispatchGroup::create();
    for (auto const& source : m_dataSources) {
        if (!source->isEnabled() || !source->isFetchingSource())
            continue;
        group->enter();
        fetchSource(source, [group] { group->leave(); });
    }
    group->notify(OsDispatchQueue::main(), [weak = weakAs<RDLibrary>(), completion = std::move(completion)] {
        std::vector<std::function<void()>> waiting;
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->m_lock);
            self->m_loaded = true;
            waiting.swap(self->m_whenLoaded);
        }
        for (auto const& block : waiting)
            block();
        if (completion)
            completion();
    });
}

void RDLibrary::performWhenLoaded(std::function<void()> block)
{
    if (!block)
        return;
    {
        std::lock_guard lock(m_lock);
        if (!m_loaded) {
            m_whenLoaded.push_back(std::move(block));
            return;
        }
    }
    OsDispatchQueue::main()->async(std::move(block));
}

bool RDLibrary::isLoaded() const
{
    std::lock_guard lock(m_lock);
    return m_loaded;
}

void RDLibrary::libraryDataSourceAddedAsset(RDLibraryDataSource& source, RDAssetRef const& asset)
{
    libraryDataSourceAddedAssets(source, { asset });
}

void RDLibrary::libraryDataSourceAddedAssets(RDLibraryDataSource& source, std::vector<RDAssetRef> const& assets)
{
    changeTable(source, [&](SourceTable& table) {
        for (auto const& asset : assets) {
            if (!asset)
                continue;
            auto value = asset->libraryAsset();
            value.dataSourceIdentifier = source.identifier();
            table.put(std::move(value));
        }
    });
}

void RDLibrary::libraryDataSourceUpdatedAssets(RDLibraryDataSource& source, std::vector<RDAssetRef> const& assets)
{
    libraryDataSourceAddedAssets(source, assets);
}

void RDLibrary::libraryDataSourceRemovedAsset(RDLibraryDataSource& source, RDAssetRef const& asset)
{
    libraryDataSourceRemovedAssets(source, { asset });
}

void RDLibrary::libraryDataSourceRemovedAsset(RDLibraryDataSource& source, RDLibraryAsset const& asset)
{
    changeTable(source, [&](SourceTable& table) { table.remove(RDLibraryDetail::keyForAsset(asset)); });
}

void RDLibrary::libraryDataSourceRemovedAssets(RDLibraryDataSource& source, std::vector<RDAssetRef> const& assets)
{
    changeTable(source, [&](SourceTable& table) {
        for (auto const& asset : assets) {
            if (!asset)
                continue;
            table.remove(RDLibraryDetail::keyForAsset(asset->libraryAsset()));
        }
    });
}

void RDLibrary::reloadDataSource(RDLibraryDataSource& source, std::function<void()> completion)
{
    fetchSource(sharedSource(source), [completion = std::move(completion)] {
        if (completion)
            OsDispatchQueue::main()->async(completion);
    });
}

void RDLibrary::libraryDataSourceUpdateWithName(RDLibraryDataSource& source, std::string const& name,
    std::function<void(std::shared_ptr<OsDispatchGroup> const&)> block)
{
    if (!block)
        return;
    m_updateQueue->async([source = sharedSource(source), name, block = std::move(block)] {
        RDLibraryDetail::log().debug("{} update \"{}\"", source->identifier(), name);
        auto group = OsDispatchGroup::create();
        block(group);
        // Updates follow one another: the next starts once this one's work is done.
        group->wait();
    });
}

void RDLibrary::libraryDataSourceReloadInGroup(RDLibraryDataSource& source, std::shared_ptr<OsDispatchGroup> const& group)
{
    if (group)
        group->enter();
    fetchSource(sharedSource(source), [group] {
        if (group)
            group->leave();
    });
}

void RDLibrary::libraryDataSourceNotifyBlockInGroup(RDLibraryDataSource&, std::function<void()> block, std::shared_ptr<OsDispatchGroup> const& group)
{
    if (!block)
        return;
    if (!group) {
        OsDispatchQueue::main()->async(std::move(block));
        return;
    }
    group->notify(OsDispatchQueue::main(), std::move(block));
}

void RDLibrary::addCustomOperationBlock(std::function<void()> block)
{
    if (!block)
        return;
    m_updateQueue->async([block = std::move(block)] { OsDispatchQueue::main()->async(block); });
}

void RDLibrary::performBackgroundReadOnlyBlock(std::function<void()> block)
{
    if (block)
        m_backgroundQueue->async(std::move(block));
}

void RDLibrary::updateLibraryAssetWithID(std::string const& assetID, OsDate lastOpenDate, std::function<void(bool)> completion)
{
    bool known = false;
    {
        std::lock_guard lock(m_lock);
        auto before = mergedAssets();
        auto key = RDLibraryDetail::lowercase(assetID);
        known = std::any_of(before.begin(), before.end(), [&](auto const& asset) { return RDLibraryDetail::keyForAsset(asset) == key; });
        if (known) {
            m_lastOpenDates[key] = lastOpenDate;
            assetsDidChange(before);
        }
    }
    if (completion)
        OsDispatchQueue::main()->async([completion = std::move(completion), known] { completion(known); });
}

bool RDLibrary::canImportURL(OsURL const& url, bool openInPlace, OsDictionary const& options) const
{
    for (auto const& source : RDLibraryDetail::byRank(m_dataSources)) {
        if (source->isEnabled() && source->canImportURL(url, openInPlace, options))
            return true;
    }
    return false;
}

bool RDLibrary::importURL(OsURL const& url, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion)
{
    for (auto const& source : RDLibraryDetail::byRank(m_dataSources)) {
        if (!source->isEnabled() || !source->canImportURL(url, openInPlace, options))
            continue;
        if (source->importURL(url, openInPlace, options, completion))
            return true;
    }
    RDLibraryDetail::log().error("No data source imports {}", url.absoluteString());
    if (completion)
        completion(nullptr, RDLibraryDataSourceError(kRDLibraryDataSourceErrorUnhandledRequest, "No data source can import " + url.lastPathComponent()));
    return false;
}

bool RDLibrary::examineURL(OsURL const& url, RDAssetCompletion completion)
{
    for (auto const& source : RDLibraryDetail::byRank(m_dataSources)) {
        if (source->isEnabled() && source->examineURL(url, completion))
            return true;
    }
    return false;
}

void RDLibrary::assetForLibraryAsset(RDLibraryAsset const& asset, RDAssetCompletion completion)
{
    auto source = dataSourceWithIdentifier(asset.dataSourceIdentifier);
    if (!source) {
        if (completion)
            completion(nullptr, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "No data source " + asset.dataSourceIdentifier));
        return;
    }
    source->assetForLibraryAsset(asset, std::move(completion));
}

void RDLibrary::managedBooksDidChange()
{
    for (auto const& source : m_dataSources)
        source->managedBooksDidChange();
}

void RDLibrary::clearAgingDocumentInbox()
{
    for (auto const& source : m_dataSources)
        source->clearAgingDocumentInbox();
}

void RDLibrary::migrateLibraryIfNeeded()
{
    RDLibraryDetail::log().info("migrateLibraryIfNeeded: {} data sources", int64_t(m_dataSources.size()));
}

void RDLibrary::cleanupDefaultCollections() { }

void RDLibrary::bootstrapSamplesCollectionIfNeeded() { }

void RDLibrary::checkDatabaseIntegrity() { }

std::string RDLibraryAssetIDFromURL(OsURL const& url)
{
    if (RDLibraryDetail::lowercase(url.host()) != "assetid")
        return {};
    // The first path component, percent escapes removed.
    auto path = url.percentEncodedPath();
    size_t start = path.find_first_not_of('/');
    if (start == std::string::npos)
        return {};
    size_t end = path.find('/', start);
    auto component = OsPercentDecode(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    return component.value_or(std::string());
}
