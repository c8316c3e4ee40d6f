#pragma once

#include "OsError.h"
#include "OsIndexPath.h"
#include "OsResult.h"
#include "OsScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class OsCollectionView;
class OsCollectionViewLayout;

enum class OsCollectionElementCategory : int64_t { Cell = 0, SupplementaryView = 1, DecorationView = 2 };
inline constexpr char const* OsCollectionElementKindSectionHeader = "OsCollectionElementKindSectionHeader";
inline constexpr char const* OsCollectionElementKindSectionFooter = "OsCollectionElementKindSectionFooter";

struct OsCollectionViewLayoutAttributes {
    OsIndexPath indexPath;
    OsCollectionElementCategory category { OsCollectionElementCategory::Cell };
    std::string elementKind;
    OsRect frame;
    int64_t zIndex { 0 };
    double alpha { 1 };
    bool hidden { false };
    bool operator==(OsCollectionViewLayoutAttributes const&) const = default;
};

// A view the collection view shows and reuses: cells and supplementary views.
class OsCollectionReusableView : public OsView {
public:
    std::string const& reuseIdentifier() const { return m_reuseIdentifier; }
    // Called before the view is handed out again.
    virtual void prepareForReuse() { }
    virtual void applyLayoutAttributes(OsCollectionViewLayoutAttributes const&) { }
    OsCollectionViewLayoutAttributes const& layoutAttributes() const { return m_attributes; }

protected:
    explicit OsCollectionReusableView(OsRect frame) : OsView(frame) { }

private:
    friend class OsCollectionView;
    std::string m_reuseIdentifier;
    OsCollectionViewLayoutAttributes m_attributes;
};

class OsCollectionViewCell : public OsCollectionReusableView {
public:
    static std::shared_ptr<OsCollectionViewCell> create(OsRect frame = OsRectZero);
    // Content goes in the content view, which fills the cell.
    std::shared_ptr<OsView> contentView() const { return m_contentView; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsCollectionViewCell(OsRect frame) : OsCollectionReusableView(frame) { }
    void setUpContentView();

private:
    std::shared_ptr<OsView> m_contentView;
    bool m_selected { false };
    bool m_highlighted { false };
};

class OsCollectionViewDataSource {
public:
    virtual ~OsCollectionViewDataSource() = default;
    virtual int64_t numberOfSectionsInCollectionView(OsCollectionView&) { return 1; }
    virtual int64_t collectionViewNumberOfItemsInSection(OsCollectionView&, int64_t section) = 0;
    virtual std::shared_ptr<OsCollectionViewCell> collectionViewCellForItemAtIndexPath(OsCollectionView&, OsIndexPath) = 0;
    virtual std::shared_ptr<OsCollectionReusableView> collectionViewViewForSupplementaryElementOfKind(OsCollectionView&, std::string const& kind, OsIndexPath) { return nullptr; }
};

class OsCollectionViewDelegate : public OsScrollViewDelegate {
public:
    virtual bool collectionViewShouldSelectItemAtIndexPath(OsCollectionView&, OsIndexPath) { return true; }
    virtual bool collectionViewShouldDeselectItemAtIndexPath(OsCollectionView&, OsIndexPath) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(OsCollectionView&, OsIndexPath) { }
    virtual void collectionViewDidDeselectItemAtIndexPath(OsCollectionView&, OsIndexPath) { }
    virtual void collectionViewWillDisplayCell(OsCollectionView&, OsCollectionViewCell&, OsIndexPath) { }
    virtual void collectionViewDidEndDisplayingCell(OsCollectionView&, OsCollectionViewCell&, OsIndexPath) { }
    // Flow layout sizing; empty answers keep the layout's own values.
    virtual std::optional<OsSize> collectionViewLayoutSizeForItemAtIndexPath(OsCollectionView&, OsCollectionViewLayout&, OsIndexPath) { return std::nullopt; }
    virtual std::optional<OsSize> collectionViewLayoutReferenceSizeForHeaderInSection(OsCollectionView&, OsCollectionViewLayout&, int64_t) { return std::nullopt; }
};

// Told of items ahead of display (and of those no longer coming), so that
// their data can be loaded early.
class OsCollectionViewDataSourcePrefetching {
public:
    virtual ~OsCollectionViewDataSourcePrefetching() = default;
    virtual void collectionViewPrefetchItemsAtIndexPaths(OsCollectionView&, std::vector<OsIndexPath> const&) = 0;
    virtual void collectionViewCancelPrefetchingForItemsAtIndexPaths(OsCollectionView&, std::vector<OsIndexPath> const&) { }
};

// How a section's groups scroll across the layout's own direction. Raw
// values are the platform's.
enum class OsCollectionLayoutSectionOrthogonalScrollingBehavior : int64_t {
    None = 0,
    // Scrolls freely.
    Continuous = 1,
    // Scrolls freely and comes to rest with a group's leading edge at the
    // section's leading inset.
    ContinuousGroupLeadingBoundary = 2,
    // Turns by the width of the collection view.
    Paging = 3,
    // Turns one group at a time, a group's leading edge at the inset.
    GroupPaging = 4,
    // Turns one group at a time, the group centred.
    GroupPagingCentered = 5,
};

// A section whose row scrolls across the layout: where the row lies (in the
// collection view's content), how wide its content is, and the offsets at
// which its groups come to rest.
struct OsCollectionLayoutOrthogonalSection {
    int64_t section { 0 };
    OsRect frame;
    OsSize contentSize;
    OsCollectionLayoutSectionOrthogonalScrollingBehavior behavior { OsCollectionLayoutSectionOrthogonalScrollingBehavior::None };
    // Resting offsets of the row, one per group, for the group behaviours.
    std::vector<double> groupOffsets;
};

// Places the collection's elements. Subclasses compute attributes in
// prepareLayout and answer from them.
class OsCollectionViewLayout : public OsObject {
public:
    OsCollectionView* collectionView() const { return m_collectionView; }
    virtual void prepareLayout() { }
    virtual OsSize collectionViewContentSize() const = 0;
    virtual std::vector<OsCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(OsRect) const = 0;
    virtual std::optional<OsCollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(OsIndexPath) const = 0;
    virtual std::optional<OsCollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(std::string const&, OsIndexPath) const { return std::nullopt; }
    virtual bool shouldInvalidateLayoutForBoundsChange(OsRect newBounds) const;
    // Sections whose items scroll in a row of their own. Their items' frames
    // lie along the row, in content coordinates as if the row were not
    // scrolled; layoutAttributesForElementsInRect leaves them out.
    virtual std::vector<OsCollectionLayoutOrthogonalSection> orthogonalSections() const { return {}; }
    void invalidateLayout();
    bool isValid() const { return m_valid; }

private:
    friend class OsCollectionView;
    OsCollectionView* m_collectionView { nullptr };
    bool m_valid { false };
};

enum class OsCollectionViewScrollDirection : int64_t { Vertical = 0, Horizontal = 1 };

// Items in lines (rows when scrolling vertically) that wrap at the width,
// sections one after another with their insets, headers and footers.
class OsCollectionViewFlowLayout : public OsCollectionViewLayout {
public:
    static std::shared_ptr<OsCollectionViewFlowLayout> create();
    OsSize itemSize { 50, 50 };
    double minimumLineSpacing { 10 };
    double minimumInteritemSpacing { 10 };
    OsEdgeInsets sectionInset;
    OsSize headerReferenceSize;
    OsSize footerReferenceSize;
    OsCollectionViewScrollDirection scrollDirection { OsCollectionViewScrollDirection::Vertical };

    void prepareLayout() override;
    OsSize collectionViewContentSize() const override { return m_contentSize; }
    std::vector<OsCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(OsRect) const override;
    std::optional<OsCollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(OsIndexPath) const override;
    std::optional<OsCollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(std::string const&, OsIndexPath) const override;

protected:
    OsCollectionViewFlowLayout() = default;
    std::vector<std::vector<OsCollectionViewLayoutAttributes>> m_items;
    std::vector<OsCollectionViewLayoutAttributes> m_supplementary;
    OsSize m_contentSize;
};

// Sizes of compositional layout items and groups: a fraction of the
// container, an absolute length, or an estimate.
struct OsCollectionLayoutDimension {
    enum class Kind { FractionalWidth, FractionalHeight, Absolute, Estimated } kind { Kind::Absolute };
    double value { 0 };
    static OsCollectionLayoutDimension fractionalWidthDimension(double v) { return { Kind::FractionalWidth, v }; }
    static OsCollectionLayoutDimension fractionalHeightDimension(double v) { return { Kind::FractionalHeight, v }; }
    static OsCollectionLayoutDimension absoluteDimension(double v) { return { Kind::Absolute, v }; }
    static OsCollectionLayoutDimension estimatedDimension(double v) { return { Kind::Estimated, v }; }
    double resolve(OsSize container) const;
};
struct OsCollectionLayoutSize {
    OsCollectionLayoutDimension widthDimension;
    OsCollectionLayoutDimension heightDimension;
};
struct OsCollectionLayoutItem {
    OsCollectionLayoutSize layoutSize;
    OsEdgeInsets contentInsets;
};
// A run of items placed side by side (horizontal) or stacked (vertical),
// repeated as often as items remain.
struct OsCollectionLayoutGroup {
    enum class Axis { Horizontal, Vertical } axis { Axis::Horizontal };
    OsCollectionLayoutSize layoutSize;
    std::vector<OsCollectionLayoutItem> subitems;
    // With a count, the one subitem repeats that many times to fill the group.
    int64_t count { 0 };
    double interItemSpacing { 0 };
    static OsCollectionLayoutGroup horizontalGroupWithLayoutSize(OsCollectionLayoutSize size, std::vector<OsCollectionLayoutItem> subitems) { return { Axis::Horizontal, size, std::move(subitems) }; }
    static OsCollectionLayoutGroup verticalGroupWithLayoutSize(OsCollectionLayoutSize size, std::vector<OsCollectionLayoutItem> subitems) { return { Axis::Vertical, size, std::move(subitems) }; }
};
struct OsCollectionLayoutBoundarySupplementaryItem {
    OsCollectionLayoutSize layoutSize;
    std::string elementKind;
    bool top { true };
};
struct OsCollectionLayoutSection {
    OsCollectionLayoutGroup group;
    double interGroupSpacing { 0 };
    OsEdgeInsets contentInsets;
    std::vector<OsCollectionLayoutBoundarySupplementaryItem> boundarySupplementaryItems;
    // With a behaviour other than None the groups sit side by side in one
    // row that scrolls on its own.
    OsCollectionLayoutSectionOrthogonalScrollingBehavior orthogonalScrollingBehavior { OsCollectionLayoutSectionOrthogonalScrollingBehavior::None };
};

// Sections built from items, groups and boundary supplementary items, each
// section from the provider (or one section description for all).
class OsCollectionViewCompositionalLayout : public OsCollectionViewFlowLayout {
public:
    using SectionProvider = std::function<OsCollectionLayoutSection(int64_t section, OsSize container)>;
    static std::shared_ptr<OsCollectionViewCompositionalLayout> create(SectionProvider);
    static std::shared_ptr<OsCollectionViewCompositionalLayout> create(OsCollectionLayoutSection);
    void prepareLayout() override;
    std::vector<OsCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(OsRect) const override;
    std::vector<OsCollectionLayoutOrthogonalSection> orthogonalSections() const override { return m_orthogonal; }

private:
    OsCollectionViewCompositionalLayout() = default;
    SectionProvider m_provider;
    std::vector<OsCollectionLayoutOrthogonalSection> m_orthogonal;
};

// A batch of updates, in the order the platform applies them: deletes and
// reloads against the old indices, inserts against the new, moves from old
// to new.
struct OsCollectionViewUpdates {
    std::vector<int64_t> deletedSections;
    std::vector<int64_t> insertedSections;
    std::vector<OsIndexPath> deletedItems;
    std::vector<OsIndexPath> insertedItems;
    std::vector<OsIndexPath> reloadedItems;
    std::vector<std::pair<OsIndexPath, OsIndexPath>> movedItems;
};

enum class OsCollectionViewError : int64_t { InconsistentUpdate = 1 };

// Checks a batch of updates against the counts of each section before and
// after (what the data source now says); an inconsistency is an error of
// the domain (code 1) that names the section. The answer maps each old
// section to its new index (-1: deleted).
struct OsBatchUpdateNames {
    char const* domain;
    char const* element; // "item", "row"
    char const* view;    // "collection view", "table view"
};
OsResult<std::vector<int64_t>> OsValidateBatchUpdates(std::vector<int64_t> const& oldCounts, std::vector<int64_t> const& newCounts,
    OsCollectionViewUpdates const&, OsBatchUpdateNames const&);
// Where index paths land after the updates (deleted ones are left out).
std::set<OsIndexPath> OsIndexPathsThroughUpdates(std::set<OsIndexPath> const&, OsCollectionViewUpdates const&, std::vector<int64_t> const& oldToNew);

// A scrolling grid of reusable cells from a data source, placed by a layout.
// Only cells near the visible area exist; cells scrolled away go back to
// their reuse queue. Selection, editing and prefetching follow the platform.
class OsCollectionView : public OsScrollView {
public:
    static std::shared_ptr<OsCollectionView> create(OsRect frame, std::shared_ptr<OsCollectionViewLayout> layout);
    ~OsCollectionView() override;

    std::shared_ptr<OsCollectionViewLayout> collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<OsCollectionViewLayout>, bool animated = false);
    std::shared_ptr<OsCollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<OsCollectionViewDataSource>);
    std::shared_ptr<OsCollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsCollectionViewDelegate>);
    void setPrefetchDataSource(std::weak_ptr<OsCollectionViewDataSourcePrefetching> source) { m_prefetch = std::move(source); }
    bool isPrefetchingEnabled() const { return m_prefetchingEnabled; }
    void setPrefetchingEnabled(bool value) { m_prefetchingEnabled = value; }

    // Reuse: a factory per identifier makes views when the queue is empty.
    using CellFactory = std::function<std::shared_ptr<OsCollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<OsCollectionReusableView>()>;
    void registerCell(std::string const& reuseIdentifier, CellFactory);
    void registerSupplementaryView(std::string const& kind, std::string const& reuseIdentifier, SupplementaryFactory);
    std::shared_ptr<OsCollectionViewCell> dequeueReusableCellWithReuseIdentifier(std::string const& reuseIdentifier, OsIndexPath);
    std::shared_ptr<OsCollectionReusableView> dequeueReusableSupplementaryViewOfKind(std::string const& kind, std::string const& reuseIdentifier, OsIndexPath);

    int64_t numberOfSections() const { return int64_t(m_counts.size()); }
    int64_t numberOfItemsInSection(int64_t section) const;
    void reloadData();
    // Applies the updates after checking them against the data source's new
    // counts; inconsistent counts are refused with an error naming the
    // section, and the collection keeps showing the old data.
    OsStatus performBatchUpdates(OsCollectionViewUpdates const&, std::function<void(bool finished)> completion = {});
    OsStatus insertItemsAtIndexPaths(std::vector<OsIndexPath> const&);
    OsStatus deleteItemsAtIndexPaths(std::vector<OsIndexPath> const&);
    OsStatus moveItemAtIndexPath(OsIndexPath from, OsIndexPath to);
    OsStatus reloadItemsAtIndexPaths(std::vector<OsIndexPath> const&);

    std::vector<std::shared_ptr<OsCollectionViewCell>> visibleCells() const;
    std::vector<OsIndexPath> indexPathsForVisibleItems() const;
    std::shared_ptr<OsCollectionViewCell> cellForItemAtIndexPath(OsIndexPath) const;
    std::optional<OsIndexPath> indexPathForCell(OsCollectionViewCell const&) const;
    std::optional<OsIndexPath> indexPathForItemAtPoint(OsPoint) const;
    std::shared_ptr<OsCollectionReusableView> supplementaryViewForElementKind(std::string const& kind, OsIndexPath) const;
    std::optional<OsCollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(OsIndexPath) const;
    enum class ScrollPosition { None, Top, CenteredVertically, Bottom };
    void scrollToItemAtIndexPath(OsIndexPath, ScrollPosition, bool animated);

    // Selection.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool value) { m_allowsSelection = value; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool value) { m_allowsMultipleSelection = value; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool value) { m_allowsSelectionDuringEditing = value; }
    bool allowsMultipleSelectionDuringEditing() const { return m_allowsMultipleSelectionDuringEditing; }
    void setAllowsMultipleSelectionDuringEditing(bool value) { m_allowsMultipleSelectionDuringEditing = value; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool);
    std::vector<OsIndexPath> indexPathsForSelectedItems() const { return { m_selected.begin(), m_selected.end() }; }
    void selectItemAtIndexPath(std::optional<OsIndexPath>, bool animated, ScrollPosition);
    void deselectItemAtIndexPath(OsIndexPath, bool animated);

    void layoutSubviews() override;
    std::shared_ptr<OsView> hitTest(OsPoint, OsEvent const*) override;
    bool gestureRecognizerShouldBegin(OsGestureRecognizer&) override;
    void appendDumpAttributes(std::string&) const override;
    // The scroll view of a section that scrolls across the layout (null for
    // other sections); its content offset is the row's.
    std::shared_ptr<OsScrollView> scrollViewForOrthogonalSection(int64_t section) const { return orthogonalScrollerForSection(section); }

protected:
    explicit OsCollectionView(OsRect frame) : OsScrollView(frame) { }
    void didScroll() override;

private:
    struct Shown {
        std::shared_ptr<OsCollectionReusableView> view;
        OsCollectionViewLayoutAttributes attributes;
    };
    using ElementKey = std::tuple<int, std::string, OsIndexPath>;
    void countItems();
    void prepareIfNeeded();
    void updateVisibleElements();
    void enqueue(std::shared_ptr<OsCollectionReusableView> const&);
    void handleTap(OsPoint);
    void userSelect(OsIndexPath);
    void updatePrefetching(OsRect visible);
    void syncOrthogonalScrollers();
    // The row scroller holding an item's cell, if its section scrolls across.
    std::shared_ptr<OsScrollView> orthogonalScrollerForSection(int64_t section) const;
    bool multipleSelectionNow() const { return m_editing ? m_allowsMultipleSelectionDuringEditing : m_allowsMultipleSelection; }

    std::shared_ptr<OsCollectionViewLayout> m_layout;
    std::weak_ptr<OsCollectionViewDataSource> m_dataSource;
    std::weak_ptr<OsCollectionViewDelegate> m_delegate;
    std::weak_ptr<OsCollectionViewDataSourcePrefetching> m_prefetch;
    bool m_prefetchingEnabled { true };
    std::map<std::string, CellFactory> m_cellFactories;
    std::map<std::string, SupplementaryFactory> m_supplementaryFactories;
    std::map<std::string, std::vector<std::shared_ptr<OsCollectionReusableView>>> m_reuseQueues;
    std::map<ElementKey, Shown> m_shown;
    std::vector<int64_t> m_counts;
    bool m_countsValid { false };
    std::set<OsIndexPath> m_selected;
    std::set<OsIndexPath> m_prefetched;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
    bool m_allowsSelectionDuringEditing { false };
    bool m_allowsMultipleSelectionDuringEditing { false };
    bool m_editing { false };
    std::shared_ptr<class OsTapGestureRecognizer> m_tap;
    std::map<int64_t, std::shared_ptr<OsScrollView>> m_orthogonalScrollers;
};
