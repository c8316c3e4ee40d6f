#include "RDLibraryBookshelfBooksDataSource.h"

#include "GZCoalescingCallBlock.h"
#include "RDLibrary.h"

#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsScopedNotificationObserver.h"

#include <algorithm>
#include <map>

std::shared_ptr<RDLibraryBookshelfBooksDataSource> RDLibraryBookshelfBooksDataSource::initWithSortModeProvider(
    std::weak_ptr<RDLibraryBookshelfSortModeProviding> provider, bool isSeries, Fetcher fetcher)
{
    auto source = std::shared_ptr<RDLibraryBookshelfBooksDataSource>(new RDLibraryBookshelfBooksDataSource);
    source->m_sortModeProvider = std::move(provider);
    source->m_isSeries = isSeries;
    source->m_fetcher = std::move(fetcher);
    bool fetchesLibrary = !source->m_fetcher;
    if (!source->m_fetcher) {
        source->m_fetcher = [] {
            std::vector<RDLibraryShelfItem> items;
            if (auto library = RDLibrary::defaultLibrary()) {
                auto list = library->sharedAssets();
                items.reserve(list->size());
                for (auto const& asset : *list)
                    items.push_back({ RDLibraryShelfAsset(list, asset), 0, std::nullopt });
            }
            return items;
        };
    }
    std::weak_ptr<RDLibraryBookshelfBooksDataSource> weak = source;
    source->m_coalescedReloadData = GZCoalescingCallBlock::create("RDLibraryBookshelfBooksDataSource.reload",
        [weak](GZCoalescingCallBlock::Completion done) {
            if (auto self = weak.lock())
                self->refetch();
            if (done)
                done();
        },
        OsDispatchQueue::main());
    source->m_coalescedReloadData->setCoalescingDelay(0.4);
    auto center = OsNotificationCenter::defaultCenter();
    auto token = center->addObserverForName(std::string(RDLibraryAssetsDidChangeNotification), nullptr, OsDispatchQueue::main(),
        [weak](OsNotification const&) {
            auto self = weak.lock();
            if (!self)
                return;
            // The first books of a launch show at once; later changes settle first.
            if (self->totalNumberOfItems() == 0)
                self->refetch();
            else
                self->setNeedsRefetch();
        });
    source->m_libraryObserver = std::make_shared<OsScopedNotificationObserver>(center, token);
    // The library's first load announces no change: the shelf fetches again
    // once it has loaded.
    if (auto library = fetchesLibrary ? RDLibrary::defaultLibrary() : nullptr) {
        library->performWhenLoaded([weak] {
            if (auto self = weak.lock())
                self->refetch();
        });
    }
    return source;
}

std::vector<RDLibraryBookshelfBooksDataSource::Section> RDLibraryBookshelfBooksDataSource::fetch() const
{
    auto provider = m_sortModeProvider.lock();
    auto mode = provider ? provider->currentSortMode() : nullptr;
    if (!mode)
        mode = RDLibrarySortByMode::makeMode(RDLibrarySortModeRecent);
    bool explicitAllowed = m_explicitMaterialAllowed ? m_explicitMaterialAllowed() : true;
    auto predicate = mode->predicate(explicitAllowed);
    std::vector<RDLibraryShelfItem> items;
    for (auto& item : m_fetcher()) {
        // Series containers and books still being restored stay off shelves
        // that do not show series.
        if (!m_isSeries && item.asset->isContainer())
            continue;
        if (predicate && !predicate(item))
            continue;
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(), [&](auto const& a, auto const& b) { return mode->itemPrecedes(a, b); });
    std::vector<Section> sections;
    for (auto& item : items) {
        auto name = mode->sectionNameForItem(item);
        if (sections.empty() || sections.back().name != name)
            sections.push_back({ name, {} });
        sections.back().items.push_back(std::move(item));
    }
    return sections;
}

void RDLibraryBookshelfBooksDataSource::reloadData()
{
    if (m_fetched)
        return;
    m_sections = fetch();
    m_fetched = true;
}

void RDLibraryBookshelfBooksDataSource::invalidateFRC()
{
    m_fetched = false;
}

void RDLibraryBookshelfBooksDataSource::setNeedsRefetch()
{
    m_coalescedReloadData->signalWithCompletion();
}

void RDLibraryBookshelfBooksDataSource::refetch()
{
    static OsLog const log("com.kestrane.Folira", "RDLibraryBookshelf");
    log.debug("refetch: fetched {} books before: {}", OsPublic(m_fetched), OsPublic(totalNumberOfItems()));
    if (!m_fetched) {
        if (auto delegate = m_delegate.lock())
            delegate->booksDataSourceNeedsReload(*this);
        return;
    }
    auto after = fetch();
    auto changes = changesBetween(m_sections, after);
    m_sections = std::move(after);
    if (changes.empty() || m_suppressChangeNotification)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->booksDataSourceDidChange(*this, changes);
}

RDLibraryBookshelfChanges RDLibraryBookshelfBooksDataSource::changesBetween(std::vector<Section> const& before, std::vector<Section> const& after)
{
    RDLibraryBookshelfChanges changes;
    std::map<std::string, int64_t> beforeSections, afterSections;
    for (size_t i = 0; i < before.size(); ++i) {
        beforeSections[before[i].name] = int64_t(i);
        changes.numItemsBeforeChange += int64_t(before[i].items.size());
    }
    for (size_t i = 0; i < after.size(); ++i)
        afterSections[after[i].name] = int64_t(i);
    for (auto const& [name, index] : beforeSections)
        if (!afterSections.contains(name))
            changes.deletedSections.insert(index);
    for (auto const& [name, index] : afterSections)
        if (!beforeSections.contains(name))
            changes.insertedSections.insert(index);

    std::map<std::string, std::pair<OsIndexPath, RDLibraryShelfItem const*>> beforeItems, afterItems;
    for (size_t s = 0; s < before.size(); ++s)
        for (size_t i = 0; i < before[s].items.size(); ++i)
            beforeItems[before[s].items[i].asset->assetID] = { OsIndexPath { int64_t(s), int64_t(i) }, &before[s].items[i] };
    for (size_t s = 0; s < after.size(); ++s)
        for (size_t i = 0; i < after[s].items.size(); ++i)
            afterItems[after[s].items[i].asset->assetID] = { OsIndexPath { int64_t(s), int64_t(i) }, &after[s].items[i] };

    for (auto const& [assetID, entry] : beforeItems) {
        auto found = afterItems.find(assetID);
        // A move is a deletion and an insertion; items of deleted sections go with them.
        if (found == afterItems.end() || found->second.first != entry.first
            || before[size_t(entry.first.section)].name != after[size_t(found->second.first.section)].name) {
            if (!changes.deletedSections.contains(entry.first.section))
                changes.deletedItems.push_back(entry.first);
        }
    }
    for (auto const& [assetID, entry] : afterItems) {
        auto found = beforeItems.find(assetID);
        bool moved = found == beforeItems.end() || found->second.first != entry.first
            || before[size_t(found->second.first.section)].name != after[size_t(entry.first.section)].name;
        if (moved) {
            if (!changes.insertedSections.contains(entry.first.section))
                changes.insertedItems.push_back(entry.first);
        } else if (!(found->second.second->asset == entry.second->asset)) {
            changes.updatedItems.push_back(entry.first);
        }
    }
    std::sort(changes.deletedItems.begin(), changes.deletedItems.end());
    std::sort(changes.insertedItems.begin(), changes.insertedItems.end());
    std::sort(changes.updatedItems.begin(), changes.updatedItems.end());
    return changes;
}

int64_t RDLibraryBookshelfBooksDataSource::numberOfItemsInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return int64_t(m_sections[size_t(section)].items.size());
}

int64_t RDLibraryBookshelfBooksDataSource::totalNumberOfItems() const
{
    int64_t total = 0;
    for (auto const& section : m_sections)
        total += int64_t(section.items.size());
    return total;
}

std::optional<RDLibraryAsset> RDLibraryBookshelfBooksDataSource::representedObjectAtIndexPath(OsIndexPath path) const
{
    if (path.section < 0 || path.section >= numberOfSections() || path.item < 0 || path.item >= numberOfItemsInSection(path.section))
        return std::nullopt;
    return *m_sections[size_t(path.section)].items[size_t(path.item)].asset;
}

std::optional<OsIndexPath> RDLibraryBookshelfBooksDataSource::indexPathForAssetID(std::string const& assetID) const
{
    for (size_t s = 0; s < m_sections.size(); ++s)
        for (size_t i = 0; i < m_sections[s].items.size(); ++i)
            if (m_sections[s].items[i].asset->assetID == assetID)
                return OsIndexPath { int64_t(s), int64_t(i) };
    return std::nullopt;
}

std::string RDLibraryBookshelfBooksDataSource::sectionNameAtIndex(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    return m_sections[size_t(section)].name;
}
