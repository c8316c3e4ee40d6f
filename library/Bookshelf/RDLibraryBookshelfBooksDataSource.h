#pragma once

#include "RDLibrarySortByMode.h"

#include "OsCollectionView.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GZCoalescingCallBlock;
class OsScopedNotificationObserver;

// One batch of changes of a shelf, in the indexes of before (deletions) and
// after (insertions, updates) the change.
struct RDLibraryBookshelfChanges {
    std::set<int64_t> deletedSections;
    std::set<int64_t> insertedSections;
    std::vector<OsIndexPath> deletedItems;
    std::vector<OsIndexPath> insertedItems;
    std::vector<OsIndexPath> updatedItems;
    int64_t numItemsBeforeChange { 0 };
    bool empty() const
    {
        return deletedSections.empty() && insertedSections.empty() && deletedItems.empty() && insertedItems.empty() && updatedItems.empty();
    }
    bool operator==(RDLibraryBookshelfChanges const&) const = default;
};

class RDLibraryBookshelfBooksDataSource;

class RDLibraryBookshelfBooksDataSourceDelegate {
public:
    virtual ~RDLibraryBookshelfBooksDataSourceDelegate() = default;
    virtual void booksDataSourceDidChange(RDLibraryBookshelfBooksDataSource&, RDLibraryBookshelfChanges const&) = 0;
    virtual void booksDataSourceNeedsReload(RDLibraryBookshelfBooksDataSource&) = 0;
};

class RDLibraryBookshelfSortModeProviding {
public:
    virtual ~RDLibraryBookshelfSortModeProviding() = default;
    virtual std::shared_ptr<RDLibrarySortByMode> currentSortMode() const = 0;
};

// The books of one shelf: fetched from the library in the current sort
// mode's order and sections, refetched when the library changes, with each
// refetch's differences handed to the delegate as one batch. Main thread.
class RDLibraryBookshelfBooksDataSource : public OsObject {
public:
    using Fetcher = std::function<std::vector<RDLibraryShelfItem>()>;

    static std::shared_ptr<RDLibraryBookshelfBooksDataSource> initWithSortModeProvider(std::weak_ptr<RDLibraryBookshelfSortModeProviding>,
        bool isSeries, Fetcher fetcher = {});

    void setDelegate(std::weak_ptr<RDLibraryBookshelfBooksDataSourceDelegate> delegate) { m_delegate = std::move(delegate); }
    bool suppressChangeNotification() const { return m_suppressChangeNotification; }
    void setSuppressChangeNotification(bool value) { m_suppressChangeNotification = value; }
    void setExplicitMaterialAllowed(std::function<bool()> allowed) { m_explicitMaterialAllowed = std::move(allowed); }

    // Fetches when nothing is fetched yet.
    void reloadData();
    // Drops the fetch; the next reload fetches in the current sort mode.
    void invalidateFRC();
    // Fetches again now and reports the differences.
    void refetch();
    // Asks for a refetch after the library's changes settle (0.4 s).
    void setNeedsRefetch();

    int64_t numberOfSections() const { return int64_t(m_sections.size()); }
    int64_t numberOfItemsInSection(int64_t section) const;
    int64_t totalNumberOfItems() const;
    std::optional<RDLibraryAsset> representedObjectAtIndexPath(OsIndexPath) const;
    std::optional<OsIndexPath> indexPathForAssetID(std::string const&) const;
    std::string sectionNameAtIndex(int64_t section) const;

    std::string className() const override { return "RDLibraryBookshelfBooksDataSource"; }

    struct Section {
        std::string name;
        std::vector<RDLibraryShelfItem> items;
    };

    // The differences between two fetches.
    static RDLibraryBookshelfChanges changesBetween(std::vector<Section> const& before, std::vector<Section> const& after);

private:
    RDLibraryBookshelfBooksDataSource() = default;
    std::vector<Section> fetch() const;

    std::weak_ptr<RDLibraryBookshelfSortModeProviding> m_sortModeProvider;
    std::weak_ptr<RDLibraryBookshelfBooksDataSourceDelegate> m_delegate;
    bool m_isSeries { false };
    bool m_suppressChangeNotification { false };
    bool m_fetched { false };
    Fetcher m_fetcher;
    std::function<bool()> m_explicitMaterialAllowed;
    std::vector<Section> m_sections;
    std::shared_ptr<GZCoalescingCallBlock> m_coalescedReloadData;
    std::shared_ptr<OsScopedNotificationObserver> m_libraryObserver;
};
