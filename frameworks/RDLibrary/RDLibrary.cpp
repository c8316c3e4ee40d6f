#include "RDLibrary.h"
#include "RDLibraryDerivedStore.h"
#include "HQRLocalCloudData.h"

#include "OsDeviceFolder.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string_view>
#include <utility>

namespace RDLibraryDetail {
// The default library's holder is never destroyed: a library left set at
// exit is not torn down among the static destructors, after the services its
// sources call from their destructors (notification centres, the session
// bus) are already gone.
struct DefaultLibraryHolder {
    std::mutex lock;
    std::shared_ptr<RDLibrary> library;
};

DefaultLibraryHolder& defaultLibraryHolder()
{
    static auto* holder = new DefaultLibraryHolder;
    return *holder;
}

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
    // a newer answer; the last one whose answer was taken (or refused).
    int64_t fetchGeneration { 0 };
    int64_t settledGeneration { 0 };
    // What the source reported while the newest fetch was under way (nothing:
    // removed). The fetch may have read the source before those changes, so
    // they are played again over its answer.
    std::map<std::string, std::optional<RDLibraryAsset>> sinceFetch;
    // While a change is being made: each touched book as it was before.
    std::map<std::string, std::optional<RDLibraryAsset>> previous;

    bool fetchUnderWay() const { return fetchGeneration != settledGeneration; }

    RDLibraryAsset const* find(std::string const& key, bool beforeChange) const
    {
        if (beforeChange) {
            if (auto old = previous.find(key); old != previous.end())
                return old->second ? &*old->second : nullptr;
        }
        auto found = assets.find(key);
        return found != assets.end() ? &found->second : nullptr;
    }
    void remember(std::string const& key)
    {
        if (previous.contains(key))
            return;
        auto found = assets.find(key);
        previous.emplace(key, found != assets.end() ? std::optional(found->second) : std::nullopt);
    }
    void put(RDLibraryAsset asset)
    {
        auto key = RDLibraryDetail::keyForAsset(asset);
        if (key.empty())
            return;
        remember(key);
        auto [found, inserted] = assets.insert_or_assign(key, std::move(asset));
        if (inserted)
            order.push_back(key);
    }
    void remove(std::string const& key)
    {
        remember(key);
        if (assets.erase(key))
            order.erase(std::remove(order.begin(), order.end(), key), order.end());
    }
    void clear()
    {
        for (auto const& key : order)
            remember(key);
        order.clear();
        assets.clear();
    }
    // A change the source reported itself.
    void reportPut(RDLibraryAsset asset)
    {
        auto key = RDLibraryDetail::keyForAsset(asset);
        if (key.empty())
            return;
        if (fetchUnderWay())
            sinceFetch.insert_or_assign(key, asset);
        put(std::move(asset));
    }
    void reportRemove(std::string const& key)
    {
        if (fetchUnderWay())
            sinceFetch.insert_or_assign(key, std::nullopt);
        remove(key);
    }
};

RDLibrary::RDLibrary()
    : m_updateQueue(OsDispatchQueue::createSerial("RDLibrary.updateQueue", OsQoSClass::Utility))
    , m_backgroundQueue(OsDispatchQueue::global(OsQoSClass::Utility))
{
}

RDLibrary::~RDLibrary() = default;

std::string RDLibrary::defaultDerivedAttributesStorePath()
{
    return OsDeviceFolder::applicationSupportPath() + "/RDLibrary/DerivedAttributes.sqlite";
}

std::shared_ptr<RDLibrary> RDLibrary::instantiateLibraryWithDataSources(std::vector<std::shared_ptr<RDLibraryDataSource>> dataSources)
{
    return instantiateLibraryWithDataSources(std::move(dataSources), std::string());
}

std::shared_ptr<RDLibrary> RDLibrary::instantiateLibraryWithDataSources(std::vector<std::shared_ptr<RDLibraryDataSource>> dataSources,
    std::string const& derivedAttributesStorePath)
{
    auto library = std::shared_ptr<RDLibrary>(new RDLibrary);
    if (!derivedAttributesStorePath.empty()) {
        auto store = RDLibraryDerivedStore::open(derivedAttributesStorePath);
        if (store) {
            library->m_derived = (*store)->load();
            library->m_derivedStore = std::move(*store);
        } else {
            RDLibraryDetail::log().error("Could not open the library's derived attributes at {}: {}", derivedAttributesStorePath,
                store.error().description());
        }
    }
    dataSources.erase(std::remove(dataSources.begin(), dataSources.end(), nullptr), dataSources.end());
    library->m_dataSources = std::move(dataSources);
    for (auto const& source : library->m_dataSources) {
        library->m_tables.emplace(source->identifier(), std::make_shared<SourceTable>());
        source->setLibrary(library);
    }
    std::shared_ptr<RDLibrary> replaced;
    {
        auto& holder = RDLibraryDetail::defaultLibraryHolder();
        std::lock_guard lock(holder.lock);
        replaced = std::exchange(holder.library, library);
    }
    // The library replaced goes here, outside the holder's lock: its sources'
    // destructors may ask for the default library.
    replaced = nullptr;
    library->reloadAllDataSources();
    return library;
}

std::shared_ptr<RDLibrary> RDLibrary::defaultLibrary()
{
    auto& holder = RDLibraryDetail::defaultLibraryHolder();
    std::lock_guard lock(holder.lock);
    return holder.library;
}

void RDLibrary::resetDefaultLibrary()
{
    std::shared_ptr<RDLibrary> released;
    auto& holder = RDLibraryDetail::defaultLibraryHolder();
    {
        std::lock_guard lock(holder.lock);
        released = std::exchange(holder.library, nullptr);
    }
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
    // Called with m_lock held. Books are listed in the order they are first
    // met, sources in the model's order; a later source with a better rank
    // takes a book over in place.
    std::map<std::string_view, std::pair<int64_t, RDLibraryAsset const*>> best;
    std::vector<std::string_view> order;
    std::vector<std::shared_ptr<std::vector<RDLibraryAsset> const>> simpleAssets;
    std::deque<std::string> simpleKeys;
    auto offer = [&](int64_t rank, std::string_view key, RDLibraryAsset const& asset) {
        if (key.empty())
            return;
        auto [found, inserted] = best.try_emplace(key, rank, &asset);
        if (inserted)
            order.push_back(key);
        else if (rank < found->second.first)
            found->second = { rank, &asset };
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
                offer(rank, key, table->second->assets.at(key));
        } else {
            for (auto const& asset : *simpleAssets.emplace_back(source->assetsSnapshot()))
                offer(rank, simpleKeys.emplace_back(RDLibraryDetail::keyForAsset(asset)), asset);
        }
    }
    std::vector<RDLibraryAsset> result;
    result.reserve(order.size());
    for (auto key : order) {
        auto& asset = result.emplace_back(*best.at(key).second);
        auto opened = m_lastOpenDates.find(std::string(key));
        if (opened != m_lastOpenDates.end())
            asset.lastOpenDate = opened->second;
        if (!m_derived.empty())
            if (auto derived = m_derived.find(std::string(key)); derived != m_derived.end())
                derived->second.applyTo(asset);
    }
    return result;
}

std::optional<RDLibraryAsset> RDLibrary::winnerForKey(std::string const& key, SourceTable const* replaced) const
{
    if (key.empty())
        return std::nullopt;
    RDLibraryAsset const* best = nullptr;
    int64_t bestRank = 0;
    std::optional<RDLibraryAsset> simpleBest;
    for (auto const& source : m_dataSources) {
        if (!source->isEnabled())
            continue;
        auto const rank = source->rank();
        // The first source in the model's order holds a book unless a later
        // one has a strictly better rank, as in the full listing.
        if (best && rank >= bestRank)
            continue;
        if (source->isFetchingSource()) {
            auto table = m_tables.find(source->identifier());
            if (table == m_tables.end())
                continue;
            if (auto const* candidate = table->second->find(key, table->second.get() == replaced)) {
                best = candidate;
                bestRank = rank;
            }
            continue;
        }
        auto snapshot = source->assetsSnapshot();
        for (auto const& asset : *snapshot) {
            if (RDLibraryDetail::keyForAsset(asset) != key)
                continue;
            simpleBest = asset;
            best = &*simpleBest;
            bestRank = rank;
            break;
        }
    }
    if (!best)
        return std::nullopt;
    auto result = *best;
    if (auto opened = m_lastOpenDates.find(key); opened != m_lastOpenDates.end())
        result.lastOpenDate = opened->second;
    if (auto derived = m_derived.find(key); derived != m_derived.end())
        derived->second.applyTo(result);
    return result;
}

std::vector<RDLibraryAsset> RDLibrary::assets() const
{
    return *sharedAssets();
}

std::vector<std::tuple<bool, int64_t, RDLibraryAssetList>> RDLibrary::mergedInputs() const
{
    std::vector<std::tuple<bool, int64_t, RDLibraryAssetList>> inputs;
    inputs.reserve(m_dataSources.size());
    for (auto const& source : m_dataSources) {
        bool enabled = source->isEnabled();
        inputs.emplace_back(enabled, source->rank(), enabled && !source->isFetchingSource() ? source->assetsSnapshot() : nullptr);
    }
    return inputs;
}

RDLibraryAssetList RDLibrary::sharedAssets() const
{
    // Readers at scale ask for the listing after every change (monitors,
    // fetches, shelves): it is merged once per change, not once per reader.
    std::lock_guard lock(m_lock);
    auto inputs = mergedInputs();
    if (!m_merged || inputs != m_mergedInputs) {
        m_merged = std::make_shared<std::vector<RDLibraryAsset> const>(mergedAssets());
        m_mergedInputs = std::move(inputs);
    }
    return m_merged;
}

std::optional<RDLibraryAsset> RDLibrary::firstAsset(std::function<bool(RDLibraryAsset const&)> const& matches) const
{
    auto list = sharedAssets();
    for (auto const& asset : *list) {
        if (matches(asset))
            return asset;
    }
    return std::nullopt;
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetWithAssetID(std::string const& assetID) const
{
    if (assetID.empty())
        return std::nullopt;
    // Asset identifiers are compared without regard to case, as the stores
    // keep them. The model files books under that key, so one book is looked
    // at per source instead of the whole library.
    auto key = RDLibraryDetail::lowercase(assetID);
    std::lock_guard lock(m_lock);
    auto found = winnerForKey(key);
    if (!found || RDLibraryDetail::lowercase(found->assetID) != key)
        return std::nullopt;
    return found;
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

void RDLibrary::announceChanges(SourceTable& table)
{
    // Called with m_lock held, after a change of the table: each touched book
    // is compared as the library listed it before and as it lists it now.
    OsArray ownershipChanges;
    OsArray inserted, updated, deleted;
    bool changed = false;
    for (auto const& [key, old] : table.previous) {
        auto const* now = table.find(key, false);
        if (old ? (now && *now == *old) : !now)
            continue;
        auto before = winnerForKey(key, &table);
        auto after = winnerForKey(key);
        if (before == after)
            continue;
        changed = true;
        if (!before)
            inserted.push_back(OsValue(after->assetID));
        else if (!after)
            deleted.push_back(OsValue(before->assetID));
        else
            updated.push_back(OsValue(after->assetID));
        if (!before || !after || before->dataSourceIdentifier == after->dataSourceIdentifier)
            continue;
        OsDictionary change;
        change.set(RDLibraryOwnershipOldDatasourceKey, before->dataSourceIdentifier);
        change.set(RDLibraryOwnershipNewDatasourceKey, after->dataSourceIdentifier);
        change.set(RDLibraryOwnershipAssetIDKey, after->assetID);
        change.set(RDLibraryOwnershipOldStateKey, before->state);
        change.set(RDLibraryOwnershipNewStateKey, after->state);
        ownershipChanges.push_back(std::move(change));
    }
    if (changed)
        postChanges(std::move(ownershipChanges),
            OsDictionary { { RDLibraryInsertedAssetIDsKey, std::move(inserted) }, { RDLibraryUpdatedAssetIDsKey, std::move(updated) },
                { RDLibraryDeletedAssetIDsKey, std::move(deleted) }, { RDLibrarySessionContextTypeKey, 0 } });
}

void RDLibrary::postChanges(OsArray changes, OsDictionary saveInfo)
{
    OsDispatchQueue::main()->async([weak = weakAs<RDLibrary>(), changes = std::move(changes), saveInfo = std::move(saveInfo)] {
        auto self = weak.lock();
        if (!self)
            return;
        auto center = OsNotificationCenter::defaultCenter();
        if (!saveInfo.empty())
            center->postNotificationName(RDLibraryDidSaveNotification, self, saveInfo);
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
    auto found = m_tables.find(source.identifier());
    if (found == m_tables.end() || !source.isFetchingSource())
        return;
    auto& table = *found->second;
    table.previous.clear();
    change(table);
    m_merged.reset();
    announceChanges(table);
    table.previous.clear();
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
        // What the source reported before now is in what it will answer.
        table->second->sinceFetch.clear();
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
                table.settledGeneration = generation;
                auto reported = std::exchange(table.sinceFetch, {});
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
                for (auto& [key, asset] : reported) {
                    if (asset)
                        table.put(std::move(*asset));
                    else
                        table.remove(key);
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
            table.reportPut(std::move(value));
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
    changeTable(source, [&](SourceTable& table) { table.reportRemove(RDLibraryDetail::keyForAsset(asset)); });
}

void RDLibrary::libraryDataSourceRemovedAssets(RDLibraryDataSource& source, std::vector<RDAssetRef> const& assets)
{
    changeTable(source, [&](SourceTable& table) {
        for (auto const& asset : assets) {
            if (!asset)
                continue;
            table.reportRemove(RDLibraryDetail::keyForAsset(asset->libraryAsset()));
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
    auto timeout = updateGroupTimeout();
    m_updateQueue->async([source = sharedSource(source), name, block = std::move(block), timeout] {
        RDLibraryDetail::log().debug("{} update \"{}\"", source->identifier(), name);
        auto group = OsDispatchGroup::create();
        block(group);
        // Updates follow one another: the next starts once this one's work is
        // done, or once it has had its time, so that a source that never
        // answers cannot stall every later update.
        if (!group->wait(OsDispatchTimeout::after(timeout)))
            RDLibraryDetail::log().error("{} update \"{}\" did not finish within {} s; going on with the next update",
                OsPublic(source->identifier()), OsPublic(name), std::chrono::duration<double>(timeout).count());
    });
}

void RDLibrary::setUpdateGroupTimeout(OsDuration timeout)
{
    std::lock_guard lock(m_lock);
    m_updateGroupTimeout = timeout;
}

OsDuration RDLibrary::updateGroupTimeout() const
{
    std::lock_guard lock(m_lock);
    return m_updateGroupTimeout;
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
        auto key = RDLibraryDetail::lowercase(assetID);
        auto before = winnerForKey(key);
        known = before.has_value();
        if (known) {
            m_lastOpenDates[key] = lastOpenDate;
            m_merged.reset();
            if (winnerForKey(key) != before)
                postChanges({});
        }
    }
    if (completion)
        OsDispatchQueue::main()->async([completion = std::move(completion), known] { completion(known); });
}

std::shared_ptr<RDLibraryManagedObjectContext> RDLibrary::newManagedObjectContext()
{
    return std::make_shared<RDLibraryManagedObjectContext>(weakAs<RDLibrary>());
}

bool RDLibrary::saveManagedObjectContext(RDLibraryManagedObjectContext& context, std::optional<OsError>* storeError)
{
    OsArray updated;
    std::unique_lock storeLock(m_derivedStoreLock);
    std::vector<std::pair<std::string, RDLibraryAssetDerivedAttributes>> rows;
    {
        std::lock_guard lock(m_lock);
        for (auto const& [assetID, change] : context.changes()) {
            auto key = RDLibraryDetail::lowercase(assetID);
            auto before = winnerForKey(key);
            if (!before)
                continue;
            auto& derived = m_derived[key];
            auto previous = derived;
            derived.mergeFrom(change);
            m_merged.reset();
            if (m_derivedStore && !(derived == previous))
                rows.emplace_back(key, derived);
            if (change.touched || winnerForKey(key) != before)
                updated.push_back(OsValue(before->assetID));
        }
    }
    // Written in the order of the saves; a failed write keeps the values in
    // memory for this run.
    if (!rows.empty())
        if (auto written = m_derivedStore->write(rows); !written) {
            RDLibraryDetail::log().error("Could not store the library's derived attributes: {}", written.error().description());
            if (storeError)
                *storeError = written.error();
        }
    storeLock.unlock();
    context.clearChanges();
    if (updated.empty())
        return false;
    postChanges({}, OsDictionary { { RDLibraryInsertedAssetIDsKey, OsArray {} }, { RDLibraryUpdatedAssetIDsKey, std::move(updated) },
                        { RDLibraryDeletedAssetIDsKey, OsArray {} }, { RDLibrarySessionContextTypeKey, context.sessionContextType() } });
    return true;
}

void RDLibrary::performBlockOnWorkerQueue(std::function<void(RDLibraryManagedObjectContext&)> block)
{
    if (!block)
        return;
    m_backgroundQueue->async([weak = weakAs<RDLibrary>(), block = std::move(block)] {
        auto self = weak.lock();
        if (!self)
            return;
        auto context = self->newManagedObjectContext();
        block(*context);
        if (context->hasChanges())
            self->saveManagedObjectContext(*context);
    });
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
    return importURL(url, openInPlace, options, std::move(completion), nullptr);
}

bool RDLibrary::importURL(OsURL const& url, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion,
    std::function<void()> handedOff)
{
    for (auto const& source : RDLibraryDetail::byRank(m_dataSources)) {
        if (!source->isEnabled() || !source->canImportURL(url, openInPlace, options))
            continue;
        if (source->importURLHandingOff(url, openInPlace, options, completion, handedOff))
            return true;
    }
    RDLibraryDetail::log().error("No data source imports {}", url.absoluteString());
    if (handedOff)
        handedOff();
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

void RDLibrary::deleteCloudDataWithCompletion(std::function<void(std::optional<OsError>)> const& completion)
{
    HQRLocalCloudData::deleteComponent("Library", completion);
}
