#pragma once

#include "OsCollectionView.h"
#include "OsLog.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The state of a collection by identifiers: sections in order, each with its
// items in order. Identifiers are unique in a snapshot (a duplicate is
// reported and left out). Items and sections need std::hash and ==.
template<class SectionID, class ItemID>
class OsDiffableDataSourceSnapshot {
public:
    int64_t numberOfSections() const { return int64_t(m_sections.size()); }
    int64_t numberOfItems() const
    {
        int64_t total = 0;
        for (auto const& items : m_items)
            total += int64_t(items.size());
        return total;
    }
    std::vector<SectionID> const& sectionIdentifiers() const { return m_sections; }
    std::vector<ItemID> itemIdentifiers() const
    {
        std::vector<ItemID> out;
        for (auto const& items : m_items)
            out.insert(out.end(), items.begin(), items.end());
        return out;
    }
    int64_t numberOfItemsInSection(SectionID const& section) const
    {
        auto index = indexOfSectionIdentifier(section);
        return index ? int64_t(m_items[size_t(*index)].size()) : 0;
    }
    std::vector<ItemID> itemIdentifiersInSectionWithIdentifier(SectionID const& section) const
    {
        auto index = indexOfSectionIdentifier(section);
        return index ? m_items[size_t(*index)] : std::vector<ItemID> {};
    }
    std::optional<int64_t> indexOfSectionIdentifier(SectionID const& section) const
    {
        auto it = std::find(m_sections.begin(), m_sections.end(), section);
        return it == m_sections.end() ? std::nullopt : std::optional<int64_t>(it - m_sections.begin());
    }
    std::optional<OsIndexPath> indexPathOfItemIdentifier(ItemID const& item) const
    {
        indexIfNeeded();
        auto it = m_index.find(item);
        return it == m_index.end() ? std::nullopt : std::optional<OsIndexPath>(it->second);
    }
    std::optional<SectionID> sectionIdentifierForSectionContainingItemIdentifier(ItemID const& item) const
    {
        auto path = indexPathOfItemIdentifier(item);
        return path ? std::optional<SectionID>(m_sections[size_t(path->section)]) : std::nullopt;
    }

    void appendSectionsWithIdentifiers(std::vector<SectionID> const& sections)
    {
        for (auto const& section : sections) {
            if (indexOfSectionIdentifier(section)) {
                report("section identifiers must be unique");
                continue;
            }
            m_sections.push_back(section);
            m_items.emplace_back();
        }
    }
    // Into the given section, or the last one.
    void appendItemsWithIdentifiers(std::vector<ItemID> const& items, std::optional<SectionID> section = std::nullopt)
    {
        std::optional<int64_t> index = section ? indexOfSectionIdentifier(*section) : (m_sections.empty() ? std::nullopt : std::optional<int64_t>(int64_t(m_sections.size()) - 1));
        if (!index) {
            report("there is no section to append items to");
            return;
        }
        indexIfNeeded();
        auto& list = m_items[size_t(*index)];
        for (auto const& item : items) {
            if (m_index.count(item)) {
                report("item identifiers must be unique");
                continue;
            }
            m_index[item] = { *index, int64_t(list.size()) };
            list.push_back(item);
        }
    }
    void insertItemsBeforeItemWithIdentifier(std::vector<ItemID> const& items, ItemID const& before) { insertAt(items, before, 0); }
    void insertItemsAfterItemWithIdentifier(std::vector<ItemID> const& items, ItemID const& after) { insertAt(items, after, 1); }
    void deleteItemsWithIdentifiers(std::vector<ItemID> const& items)
    {
        std::unordered_set<ItemID> gone(items.begin(), items.end());
        for (auto& list : m_items)
            std::erase_if(list, [&](ItemID const& item) { return gone.count(item); });
        for (auto const& item : items)
            m_reloaded.erase(item);
        m_indexValid = false;
    }
    void deleteAllItems()
    {
        m_sections.clear();
        m_items.clear();
        m_reloaded.clear();
        m_indexValid = false;
    }
    void deleteSectionsWithIdentifiers(std::vector<SectionID> const& sections)
    {
        for (auto const& section : sections) {
            if (auto index = indexOfSectionIdentifier(section)) {
                m_sections.erase(m_sections.begin() + *index);
                m_items.erase(m_items.begin() + *index);
            }
        }
        m_indexValid = false;
    }
    void moveItemWithIdentifierBeforeItem(ItemID const& item, ItemID const& before) { moveTo(item, before, 0); }
    void moveItemWithIdentifierAfterItem(ItemID const& item, ItemID const& after) { moveTo(item, after, 1); }
    // Reloaded items get fresh cells when the snapshot is applied.
    void reloadItemsWithIdentifiers(std::vector<ItemID> const& items)
    {
        for (auto const& item : items)
            if (indexPathOfItemIdentifier(item))
                m_reloaded.insert(item);
    }
    void reconfigureItemsWithIdentifiers(std::vector<ItemID> const& items) { reloadItemsWithIdentifiers(items); }
    std::unordered_set<ItemID> const& reloadedItemIdentifiers() const { return m_reloaded; }
    void clearReloads() { m_reloaded.clear(); }

    std::vector<std::vector<ItemID>> const& itemsBySection() const { return m_items; }

private:
    void report(char const* message) const
    {
        static OsLog log("com.kestrane.platform", "Collections");
        log.error("Diffable snapshot: {}", OsPublic(std::string(message)));
    }
    void indexIfNeeded() const
    {
        if (m_indexValid)
            return;
        m_index.clear();
        for (size_t s = 0; s < m_items.size(); ++s)
            for (size_t i = 0; i < m_items[s].size(); ++i)
                m_index[m_items[s][i]] = { int64_t(s), int64_t(i) };
        m_indexValid = true;
    }
    void insertAt(std::vector<ItemID> const& items, ItemID const& anchor, int offset)
    {
        auto path = indexPathOfItemIdentifier(anchor);
        if (!path) {
            report("the item to insert next to is not in the snapshot");
            return;
        }
        std::vector<ItemID> fresh;
        for (auto const& item : items) {
            if (m_index.count(item)) {
                report("item identifiers must be unique");
                continue;
            }
            fresh.push_back(item);
        }
        auto& list = m_items[size_t(path->section)];
        list.insert(list.begin() + path->item + offset, fresh.begin(), fresh.end());
        m_indexValid = false;
    }
    void moveTo(ItemID const& item, ItemID const& anchor, int offset)
    {
        if (item == anchor)
            return;
        auto from = indexPathOfItemIdentifier(item);
        if (!from || !indexPathOfItemIdentifier(anchor)) {
            report("moved items must be in the snapshot");
            return;
        }
        auto& source = m_items[size_t(from->section)];
        source.erase(source.begin() + from->item);
        m_indexValid = false;
        auto to = indexPathOfItemIdentifier(anchor);
        auto& target = m_items[size_t(to->section)];
        target.insert(target.begin() + to->item + offset, item);
        m_indexValid = false;
    }

    std::vector<SectionID> m_sections;
    std::vector<std::vector<ItemID>> m_items;
    std::unordered_set<ItemID> m_reloaded;
    mutable std::unordered_map<ItemID, OsIndexPath> m_index;
    mutable bool m_indexValid { true };
};

// The updates that turn one snapshot into another: sections and items
// deleted, inserted, and moved (the fewest moves: the items kept in place are
// a longest run whose order did not change), plus reloads.
template<class SectionID, class ItemID>
OsCollectionViewUpdates OsCollectionDifference(OsDiffableDataSourceSnapshot<SectionID, ItemID> const& from, OsDiffableDataSourceSnapshot<SectionID, ItemID> const& to)
{
    OsCollectionViewUpdates updates;
    auto const& oldSections = from.sectionIdentifiers();
    auto const& newSections = to.sectionIdentifiers();
    std::unordered_map<SectionID, int64_t> oldSectionIndex, newSectionIndex;
    for (size_t i = 0; i < oldSections.size(); ++i)
        oldSectionIndex[oldSections[i]] = int64_t(i);
    for (size_t i = 0; i < newSections.size(); ++i)
        newSectionIndex[newSections[i]] = int64_t(i);
    // Sections that stay must keep their order; any that moved are deleted
    // and inserted again.
    std::vector<int64_t> kept;
    for (auto const& section : newSections) {
        auto it = oldSectionIndex.find(section);
        if (it != oldSectionIndex.end()) {
            if (!kept.empty() && it->second < kept.back()) {
                updates.deletedSections.push_back(it->second);
                updates.insertedSections.push_back(newSectionIndex[section]);
                continue;
            }
            kept.push_back(it->second);
        } else {
            updates.insertedSections.push_back(newSectionIndex[section]);
        }
    }
    std::unordered_set<int64_t> keptOld(kept.begin(), kept.end());
    for (size_t i = 0; i < oldSections.size(); ++i)
        if (!newSectionIndex.count(oldSections[i]))
            updates.deletedSections.push_back(int64_t(i));
    std::sort(updates.deletedSections.begin(), updates.deletedSections.end());
    std::sort(updates.insertedSections.begin(), updates.insertedSections.end());
    std::unordered_set<int64_t> insertedNew(updates.insertedSections.begin(), updates.insertedSections.end());

    auto const& oldItems = from.itemsBySection();
    auto const& newItems = to.itemsBySection();
    std::unordered_map<ItemID, OsIndexPath> oldPaths;
    size_t total = 0;
    for (auto const& items : oldItems)
        total += items.size();
    oldPaths.reserve(total);
    for (size_t s = 0; s < oldItems.size(); ++s) {
        if (!keptOld.count(int64_t(s)))
            continue;
        for (size_t i = 0; i < oldItems[s].size(); ++i)
            oldPaths.emplace(oldItems[s][i], OsIndexPath { int64_t(s), int64_t(i) });
    }
    std::unordered_set<ItemID> survivors;
    survivors.reserve(total);
    for (size_t s = 0; s < newItems.size(); ++s) {
        if (insertedNew.count(int64_t(s)))
            continue;
        // Survivors that stay in this section, in new order, by old index:
        // the longest increasing run stays put, the rest move.
        std::vector<std::pair<int64_t, size_t>> stay; // (old item index, new item index)
        int64_t oldSection = oldSectionIndex[newSections[s]];
        for (size_t i = 0; i < newItems[s].size(); ++i) {
            auto const& item = newItems[s][i];
            auto it = oldPaths.find(item);
            OsIndexPath newPath { int64_t(s), int64_t(i) };
            if (it == oldPaths.end()) {
                updates.insertedItems.push_back(newPath);
                continue;
            }
            survivors.insert(item);
            if (it->second.section != oldSection)
                updates.movedItems.push_back({ it->second, newPath });
            else
                stay.push_back({ it->second.item, i });
        }
        // Longest increasing subsequence of old indices (patience sorting).
        std::vector<size_t> tails, previous(stay.size(), SIZE_MAX);
        for (size_t k = 0; k < stay.size(); ++k) {
            auto pos = std::lower_bound(tails.begin(), tails.end(), k, [&](size_t a, size_t b) { return stay[a].first < stay[b].first; });
            if (pos != tails.begin())
                previous[k] = *(pos - 1);
            if (pos == tails.end())
                tails.push_back(k);
            else
                *pos = k;
        }
        std::vector<bool> inPlace(stay.size(), false);
        for (size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = previous[k])
            inPlace[k] = true;
        for (size_t k = 0; k < stay.size(); ++k)
            if (!inPlace[k])
                updates.movedItems.push_back({ OsIndexPath { oldSection, stay[k].first }, OsIndexPath { int64_t(s), int64_t(stay[k].second) } });
    }
    for (size_t s = 0; s < oldItems.size(); ++s) {
        if (!keptOld.count(int64_t(s)))
            continue;
        for (size_t i = 0; i < oldItems[s].size(); ++i)
            if (!survivors.count(oldItems[s][i]))
                updates.deletedItems.push_back({ int64_t(s), int64_t(i) });
    }
    for (auto const& item : to.reloadedItemIdentifiers()) {
        auto it = oldPaths.find(item);
        if (it != oldPaths.end())
            updates.reloadedItems.push_back(it->second);
    }
    return updates;
}

// A data source that answers from the current snapshot and applies new ones
// as batch updates (the difference), or as a reload.
template<class SectionID, class ItemID>
class OsCollectionViewDiffableDataSource : public OsObject, public OsCollectionViewDataSource {
public:
    using Snapshot = OsDiffableDataSourceSnapshot<SectionID, ItemID>;
    using CellProvider = std::function<std::shared_ptr<OsCollectionViewCell>(OsCollectionView&, OsIndexPath, ItemID const&)>;
    using SupplementaryViewProvider = std::function<std::shared_ptr<OsCollectionReusableView>(OsCollectionView&, std::string const&, OsIndexPath)>;

    static std::shared_ptr<OsCollectionViewDiffableDataSource> create(std::shared_ptr<OsCollectionView> const& collectionView, CellProvider provider)
    {
        auto source = std::shared_ptr<OsCollectionViewDiffableDataSource>(new OsCollectionViewDiffableDataSource);
        source->m_collectionView = collectionView;
        source->m_cellProvider = std::move(provider);
        collectionView->setDataSource(source);
        return source;
    }
    void setSupplementaryViewProvider(SupplementaryViewProvider provider) { m_supplementaryProvider = std::move(provider); }

    Snapshot snapshot() const
    {
        Snapshot copy = m_snapshot;
        copy.clearReloads();
        return copy;
    }
    // Applies the snapshot; the completion runs once, when the change is on
    // screen. An inconsistent result (a broken provider) falls back to a
    // reload and is reported.
    void applySnapshot(Snapshot const& snapshot, bool animatingDifferences = true, std::function<void()> completion = {})
    {
        auto collectionView = m_collectionView.lock();
        auto updates = OsCollectionDifference(m_snapshot, snapshot);
        m_snapshot = snapshot;
        m_snapshot.clearReloads();
        if (!collectionView) {
            if (completion)
                completion();
            return;
        }
        auto done = [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        };
        auto apply = [&] {
            auto status = collectionView->performBatchUpdates(updates, done);
            if (!status) {
                static OsLog log("com.kestrane.platform", "Collections");
                log.error("Applying a snapshot failed ({}); reloading", OsPublic(status.error().localizedDescription()));
                collectionView->reloadData();
                collectionView->layoutIfNeeded();
                done(true);
            }
        };
        if (animatingDifferences)
            apply();
        else
            OsView::performWithoutAnimation(apply);
    }
    void applySnapshotUsingReloadData(Snapshot const& snapshot, std::function<void()> completion = {})
    {
        m_snapshot = snapshot;
        m_snapshot.clearReloads();
        if (auto collectionView = m_collectionView.lock()) {
            collectionView->reloadData();
            collectionView->layoutIfNeeded();
        }
        if (completion)
            completion();
    }
    std::optional<ItemID> itemIdentifierForIndexPath(OsIndexPath path) const
    {
        auto const& items = m_snapshot.itemsBySection();
        if (path.section < 0 || path.section >= int64_t(items.size()) || path.item < 0 || path.item >= int64_t(items[size_t(path.section)].size()))
            return std::nullopt;
        return items[size_t(path.section)][size_t(path.item)];
    }
    std::optional<OsIndexPath> indexPathForItemIdentifier(ItemID const& item) const { return m_snapshot.indexPathOfItemIdentifier(item); }
    std::optional<SectionID> sectionIdentifierForIndex(int64_t index) const
    {
        auto const& sections = m_snapshot.sectionIdentifiers();
        return index >= 0 && index < int64_t(sections.size()) ? std::optional<SectionID>(sections[size_t(index)]) : std::nullopt;
    }

    int64_t numberOfSectionsInCollectionView(OsCollectionView&) override { return m_snapshot.numberOfSections(); }
    int64_t collectionViewNumberOfItemsInSection(OsCollectionView&, int64_t section) override
    {
        auto const& items = m_snapshot.itemsBySection();
        return section >= 0 && section < int64_t(items.size()) ? int64_t(items[size_t(section)].size()) : 0;
    }
    std::shared_ptr<OsCollectionViewCell> collectionViewCellForItemAtIndexPath(OsCollectionView& view, OsIndexPath path) override
    {
        auto item = itemIdentifierForIndexPath(path);
        return item && m_cellProvider ? m_cellProvider(view, path, *item) : nullptr;
    }
    std::shared_ptr<OsCollectionReusableView> collectionViewViewForSupplementaryElementOfKind(OsCollectionView& view, std::string const& kind, OsIndexPath path) override
    {
        return m_supplementaryProvider ? m_supplementaryProvider(view, kind, path) : nullptr;
    }

private:
    OsCollectionViewDiffableDataSource() = default;
    std::weak_ptr<OsCollectionView> m_collectionView;
    CellProvider m_cellProvider;
    SupplementaryViewProvider m_supplementaryProvider;
    Snapshot m_snapshot;
};
