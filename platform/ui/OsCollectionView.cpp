#include "OsCollectionView.h"

#include "OsPanGestureRecognizer.h"
#include "OsTapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace OsCollectionViewDetail {
enum ElementType { CellElement = 0, SupplementaryElement = 1 };
constexpr double prefetchDistanceFactor = 1.0; // one screen ahead
} // namespace OsCollectionViewDetail

std::shared_ptr<OsCollectionViewCell> OsCollectionViewCell::create(OsRect frame)
{
    auto cell = std::shared_ptr<OsCollectionViewCell>(new OsCollectionViewCell(frame));
    cell->setUpContentView();
    return cell;
}

void OsCollectionViewCell::setUpContentView()
{
    m_contentView = OsView::create(bounds());
    m_contentView->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    addSubview(m_contentView);
}

void OsCollectionViewCell::appendDumpAttributes(std::string& out) const
{
    OsCollectionReusableView::appendDumpAttributes(out);
    if (m_selected)
        out += " selected";
}

bool OsCollectionViewLayout::shouldInvalidateLayoutForBoundsChange(OsRect newBounds) const
{
    return m_collectionView && !(newBounds.size == m_collectionView->bounds().size);
}

void OsCollectionViewLayout::invalidateLayout()
{
    m_valid = false;
    if (m_collectionView)
        m_collectionView->setNeedsLayout();
}

std::shared_ptr<OsCollectionViewFlowLayout> OsCollectionViewFlowLayout::create()
{
    return std::shared_ptr<OsCollectionViewFlowLayout>(new OsCollectionViewFlowLayout);
}

void OsCollectionViewFlowLayout::prepareLayout()
{
    m_items.clear();
    m_supplementary.clear();
    auto* cv = collectionView();
    if (!cv)
        return;
    auto delegate = cv->delegate();
    bool vertical = scrollDirection == OsCollectionViewScrollDirection::Vertical;
    OsSize bounds = cv->bounds().size;
    double extent = vertical ? bounds.width : bounds.height;
    double position = 0;
    for (int64_t section = 0; section < cv->numberOfSections(); ++section) {
        OsSize header = headerReferenceSize;
        if (delegate)
            if (auto size = delegate->collectionViewLayoutReferenceSizeForHeaderInSection(*cv, *this, section))
                header = *size;
        double headerLength = vertical ? header.height : header.width;
        if (headerLength > 0) {
            OsCollectionViewLayoutAttributes a;
            a.indexPath = { section, 0 };
            a.category = OsCollectionElementCategory::SupplementaryView;
            a.elementKind = OsCollectionElementKindSectionHeader;
            a.frame = vertical ? OsRect(0, position, extent, headerLength) : OsRect(position, 0, headerLength, extent);
            m_supplementary.push_back(a);
            position += headerLength;
        }
        position += vertical ? sectionInset.top : sectionInset.left;
        double lineStart = vertical ? sectionInset.left : sectionInset.top;
        double lineEnd = extent - (vertical ? sectionInset.right : sectionInset.bottom);
        double cursor = lineStart;
        double lineThickness = 0;
        std::vector<OsCollectionViewLayoutAttributes> items;
        int64_t count = cv->numberOfItemsInSection(section);
        items.reserve(size_t(count));
        for (int64_t item = 0; item < count; ++item) {
            OsSize size = itemSize;
            if (delegate)
                if (auto custom = delegate->collectionViewLayoutSizeForItemAtIndexPath(*cv, *this, { section, item }))
                    size = *custom;
            double along = vertical ? size.width : size.height;
            double across = vertical ? size.height : size.width;
            if (cursor > lineStart && cursor + along > lineEnd + 1e-9) {
                position += lineThickness + minimumLineSpacing;
                cursor = lineStart;
                lineThickness = 0;
            }
            OsCollectionViewLayoutAttributes a;
            a.indexPath = { section, item };
            a.frame = vertical ? OsRect(cursor, position, along, across) : OsRect(position, cursor, across, along);
            items.push_back(a);
            cursor += along + minimumInteritemSpacing;
            lineThickness = std::max(lineThickness, across);
        }
        position += lineThickness + (vertical ? sectionInset.bottom : sectionInset.right);
        double footerLength = vertical ? footerReferenceSize.height : footerReferenceSize.width;
        if (footerLength > 0) {
            OsCollectionViewLayoutAttributes a;
            a.indexPath = { section, 0 };
            a.category = OsCollectionElementCategory::SupplementaryView;
            a.elementKind = OsCollectionElementKindSectionFooter;
            a.frame = vertical ? OsRect(0, position, extent, footerLength) : OsRect(position, 0, footerLength, extent);
            m_supplementary.push_back(a);
            position += footerLength;
        }
        m_items.push_back(std::move(items));
    }
    m_contentSize = vertical ? OsSize { extent, position } : OsSize { position, extent };
}

std::vector<OsCollectionViewLayoutAttributes> OsCollectionViewFlowLayout::layoutAttributesForElementsInRect(OsRect rect) const
{
    std::vector<OsCollectionViewLayoutAttributes> out;
    bool vertical = scrollDirection == OsCollectionViewScrollDirection::Vertical;
    for (auto const& section : m_items) {
        // Items are in order along the scrolling axis: find the first one
        // that may reach into the rectangle.
        auto begin = std::lower_bound(section.begin(), section.end(), rect, [&](OsCollectionViewLayoutAttributes const& a, OsRect const& r) {
            return vertical ? a.frame.maxY() < r.minY() : a.frame.maxX() < r.minX();
        });
        for (auto it = begin; it != section.end(); ++it) {
            if (vertical ? it->frame.minY() > rect.maxY() : it->frame.minX() > rect.maxX())
                break;
            if (it->frame.intersects(rect))
                out.push_back(*it);
        }
    }
    for (auto const& a : m_supplementary)
        if (a.frame.intersects(rect))
            out.push_back(a);
    return out;
}

std::optional<OsCollectionViewLayoutAttributes> OsCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(OsIndexPath path) const
{
    if (path.section < 0 || path.section >= int64_t(m_items.size()) || path.item < 0 || path.item >= int64_t(m_items[size_t(path.section)].size()))
        return std::nullopt;
    return m_items[size_t(path.section)][size_t(path.item)];
}

std::optional<OsCollectionViewLayoutAttributes> OsCollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(std::string const& kind, OsIndexPath path) const
{
    for (auto const& a : m_supplementary)
        if (a.elementKind == kind && a.indexPath.section == path.section)
            return a;
    return std::nullopt;
}

double OsCollectionLayoutDimension::resolve(OsSize container) const
{
    switch (kind) {
    case Kind::FractionalWidth:
        return container.width * value;
    case Kind::FractionalHeight:
        return container.height * value;
    default:
        return value;
    }
}

std::shared_ptr<OsCollectionViewCompositionalLayout> OsCollectionViewCompositionalLayout::create(SectionProvider provider)
{
    auto layout = std::shared_ptr<OsCollectionViewCompositionalLayout>(new OsCollectionViewCompositionalLayout);
    layout->m_provider = std::move(provider);
    return layout;
}

std::shared_ptr<OsCollectionViewCompositionalLayout> OsCollectionViewCompositionalLayout::create(OsCollectionLayoutSection section)
{
    return create([section](int64_t, OsSize) { return section; });
}

void OsCollectionViewCompositionalLayout::prepareLayout()
{
    m_items.clear();
    m_supplementary.clear();
    m_orthogonal.clear();
    auto* cv = collectionView();
    if (!cv || !m_provider)
        return;
    OsSize bounds = cv->bounds().size;
    double y = 0;
    for (int64_t s = 0; s < cv->numberOfSections(); ++s) {
        auto section = m_provider(s, bounds);
        OsSize container { bounds.width - section.contentInsets.left - section.contentInsets.right, bounds.height };
        for (auto const& boundary : section.boundarySupplementaryItems) {
            if (!boundary.top)
                continue;
            double height = boundary.layoutSize.heightDimension.resolve(container);
            OsCollectionViewLayoutAttributes a;
            a.indexPath = { s, 0 };
            a.category = OsCollectionElementCategory::SupplementaryView;
            a.elementKind = boundary.elementKind;
            a.frame = OsRect(section.contentInsets.left, y, boundary.layoutSize.widthDimension.resolve(container), height);
            m_supplementary.push_back(a);
            y += height;
        }
        double sectionTop = y;
        y += section.contentInsets.top;
        auto const& group = section.group;
        bool orthogonal = section.orthogonalScrollingBehavior != OsCollectionLayoutSectionOrthogonalScrollingBehavior::None;
        double rowX = 0; // where the next group starts along an orthogonal row
        std::vector<double> groupStarts;
        double groupWidth = group.layoutSize.widthDimension.resolve(container);
        double groupHeight = group.layoutSize.heightDimension.resolve(container);
        OsSize groupSize { groupWidth, groupHeight };
        std::vector<OsCollectionLayoutItem> pattern = group.subitems;
        if (group.count > 0 && !pattern.empty())
            pattern.assign(size_t(group.count), group.subitems.front());
        int64_t count = cv->numberOfItemsInSection(s);
        std::vector<OsCollectionViewLayoutAttributes> items;
        items.reserve(size_t(count));
        bool horizontal = group.axis == OsCollectionLayoutGroup::Axis::Horizontal;
        int64_t index = 0;
        bool first = true;
        while (index < count && !pattern.empty()) {
            if (!first) {
                if (orthogonal)
                    rowX += section.interGroupSpacing;
                else
                    y += section.interGroupSpacing;
            }
            first = false;
            double groupX = section.contentInsets.left + rowX;
            groupStarts.push_back(groupX);
            double cursor = 0;
            // With a count, the items share the group evenly.
            double sharedLength = group.count > 0
                ? ((horizontal ? groupWidth : groupHeight) - group.interItemSpacing * double(group.count - 1)) / double(group.count)
                : -1;
            for (auto const& item : pattern) {
                if (index >= count)
                    break;
                double w = horizontal && sharedLength >= 0 ? sharedLength : item.layoutSize.widthDimension.resolve(groupSize);
                double h = !horizontal && sharedLength >= 0 ? sharedLength : item.layoutSize.heightDimension.resolve(groupSize);
                OsRect frame = horizontal ? OsRect(groupX + cursor, y, w, h) : OsRect(groupX, y + cursor, w, h);
                frame = frame.insetBy(item.contentInsets);
                OsCollectionViewLayoutAttributes a;
                a.indexPath = { s, index++ };
                a.frame = frame;
                items.push_back(a);
                cursor += (horizontal ? w : h) + group.interItemSpacing;
            }
            if (orthogonal)
                rowX += groupWidth;
            else
                y += groupHeight;
        }
        if (orthogonal && !groupStarts.empty())
            y += groupHeight;
        y += section.contentInsets.bottom;
        if (orthogonal) {
            // The row scrolls on its own: it spans the collection's width
            // and the section's height, its content the groups end to end.
            OsCollectionLayoutOrthogonalSection row;
            row.section = s;
            row.behavior = section.orthogonalScrollingBehavior;
            row.frame = OsRect(0, sectionTop, bounds.width, y - sectionTop);
            row.contentSize = { section.contentInsets.left + rowX + section.contentInsets.right, y - sectionTop };
            double maxOffset = std::max(0.0, row.contentSize.width - bounds.width);
            for (double start : groupStarts) {
                double rest = start - section.contentInsets.left;
                if (row.behavior == OsCollectionLayoutSectionOrthogonalScrollingBehavior::GroupPagingCentered)
                    rest = start + groupWidth / 2 - bounds.width / 2;
                row.groupOffsets.push_back(std::clamp(rest, 0.0, maxOffset));
            }
            m_orthogonal.push_back(std::move(row));
        }
        for (auto const& boundary : section.boundarySupplementaryItems) {
            if (boundary.top)
                continue;
            double height = boundary.layoutSize.heightDimension.resolve(container);
            OsCollectionViewLayoutAttributes a;
            a.indexPath = { s, 0 };
            a.category = OsCollectionElementCategory::SupplementaryView;
            a.elementKind = boundary.elementKind;
            a.frame = OsRect(section.contentInsets.left, y, boundary.layoutSize.widthDimension.resolve(container), height);
            m_supplementary.push_back(a);
            y += height;
        }
        m_items.push_back(std::move(items));
    }
    m_contentSize = { bounds.width, y };
}

std::vector<OsCollectionViewLayoutAttributes> OsCollectionViewCompositionalLayout::layoutAttributesForElementsInRect(OsRect rect) const
{
    auto out = OsCollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    if (m_orthogonal.empty())
        return out;
    // Items of rows that scroll on their own are placed by the collection
    // view, which knows how far each row is scrolled.
    std::set<int64_t> rows;
    for (auto const& row : m_orthogonal)
        rows.insert(row.section);
    std::erase_if(out, [&](OsCollectionViewLayoutAttributes const& a) {
        return a.category == OsCollectionElementCategory::Cell && rows.count(a.indexPath.section);
    });
    return out;
}

namespace OsCollectionViewDetail {
// The scroll view of a row that scrolls across the collection: it comes to
// rest where its section's behaviour says, and takes only drags along its row.
class OrthogonalScroller : public OsScrollView {
public:
    static std::shared_ptr<OrthogonalScroller> make(OsCollectionView* owner)
    {
        auto scroller = std::shared_ptr<OrthogonalScroller>(new OrthogonalScroller);
        scroller->setUpScrolling();
        scroller->m_owner = owner;
        scroller->setShowsHorizontalScrollIndicator(false);
        scroller->setAlwaysBounceHorizontal(true);
        return scroller;
    }
    OsCollectionLayoutOrthogonalSection row;
    OsCollectionView* m_owner { nullptr };
    std::function<void()> onScroll;

    void configure(OsCollectionLayoutOrthogonalSection const& value)
    {
        row = value;
        setFrame(row.frame);
        setContentSize(row.contentSize);
        setPagingEnabled(row.behavior == OsCollectionLayoutSectionOrthogonalScrollingBehavior::Paging);
        setContentOffset({ std::clamp(contentOffset().x, minimumContentOffset().x, maximumContentOffset().x), 0 });
    }

    bool gestureRecognizerShouldBegin(OsGestureRecognizer& recognizer) override
    {
        if (&recognizer == panGestureRecognizer().get()) {
            OsPoint t = panGestureRecognizer()->translationInView(this);
            return std::abs(t.x) > std::abs(t.y);
        }
        return OsScrollView::gestureRecognizerShouldBegin(recognizer);
    }

protected:
    OrthogonalScroller() : OsScrollView(OsRectZero) { }
    void didScroll() override
    {
        if (onScroll)
            onScroll();
    }
    OsPoint targetContentOffsetAfterDrag(OsPoint proposed, OsPoint offset, OsPoint velocity) const override
    {
        using Behavior = OsCollectionLayoutSectionOrthogonalScrollingBehavior;
        auto const& rests = row.groupOffsets;
        if (rests.empty())
            return proposed;
        auto nearest = [&](double x) {
            double best = rests.front();
            for (double r : rests)
                if (std::abs(r - x) < std::abs(best - x))
                    best = r;
            return best;
        };
        switch (row.behavior) {
        case Behavior::ContinuousGroupLeadingBoundary:
            return { nearest(proposed.x), proposed.y };
        case Behavior::GroupPaging:
        case Behavior::GroupPagingCentered: {
            // One group per drag: a flick goes on to the next resting place
            // in its direction, a slow drag settles on the nearest.
            double x = offset.x;
            double target = nearest(x);
            if (velocity.x < -300) {
                for (double r : rests)
                    if (r > x + 0.5) {
                        target = r;
                        break;
                    }
            } else if (velocity.x > 300) {
                for (auto it = rests.rbegin(); it != rests.rend(); ++it)
                    if (*it < x - 0.5) {
                        target = *it;
                        break;
                    }
            }
            return { target, proposed.y };
        }
        default:
            return proposed;
        }
    }
};
} // namespace OsCollectionViewDetail

std::shared_ptr<OsCollectionView> OsCollectionView::create(OsRect frame, std::shared_ptr<OsCollectionViewLayout> layout)
{
    auto view = std::shared_ptr<OsCollectionView>(new OsCollectionView(frame));
    view->setUpScrolling();
    view->setCollectionViewLayout(std::move(layout));
    std::weak_ptr<OsCollectionView> weak = view;
    view->m_tap = OsTapGestureRecognizer::create([weak](OsGestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->handleTap(recognizer.locationInView(self.get()));
    });
    view->m_tap->setCancelsTouchesInView(false);
    view->addGestureRecognizer(view->m_tap);
    return view;
}

OsCollectionView::~OsCollectionView()
{
    if (m_layout)
        m_layout->m_collectionView = nullptr;
}

void OsCollectionView::setCollectionViewLayout(std::shared_ptr<OsCollectionViewLayout> layout, bool)
{
    if (m_layout)
        m_layout->m_collectionView = nullptr;
    m_layout = std::move(layout);
    if (m_layout) {
        m_layout->m_collectionView = this;
        m_layout->m_valid = false;
    }
    setNeedsLayout();
}

void OsCollectionView::setDataSource(std::weak_ptr<OsCollectionViewDataSource> source)
{
    m_dataSource = std::move(source);
    reloadData();
}

void OsCollectionView::setDelegate(std::weak_ptr<OsCollectionViewDelegate> delegate)
{
    m_delegate = delegate;
    setScrollDelegate(delegate);
    if (m_layout)
        m_layout->invalidateLayout();
}

void OsCollectionView::registerCell(std::string const& reuseIdentifier, CellFactory factory)
{
    m_cellFactories[reuseIdentifier] = std::move(factory);
}

void OsCollectionView::registerSupplementaryView(std::string const& kind, std::string const& reuseIdentifier, SupplementaryFactory factory)
{
    m_supplementaryFactories[kind + "\x1f" + reuseIdentifier] = std::move(factory);
}

std::shared_ptr<OsCollectionViewCell> OsCollectionView::dequeueReusableCellWithReuseIdentifier(std::string const& reuseIdentifier, OsIndexPath)
{
    auto& queue = m_reuseQueues[reuseIdentifier];
    if (!queue.empty()) {
        auto view = std::static_pointer_cast<OsCollectionViewCell>(queue.back());
        queue.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = m_cellFactories.find(reuseIdentifier);
    auto cell = factory != m_cellFactories.end() && factory->second ? factory->second() : OsCollectionViewCell::create();
    cell->m_reuseIdentifier = reuseIdentifier;
    return cell;
}

std::shared_ptr<OsCollectionReusableView> OsCollectionView::dequeueReusableSupplementaryViewOfKind(std::string const& kind, std::string const& reuseIdentifier, OsIndexPath)
{
    std::string key = kind + "\x1f" + reuseIdentifier;
    auto& queue = m_reuseQueues[key];
    if (!queue.empty()) {
        auto view = queue.back();
        queue.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = m_supplementaryFactories.find(key);
    std::shared_ptr<OsCollectionReusableView> view = factory != m_supplementaryFactories.end() && factory->second ? factory->second() : nullptr;
    if (!view)
        view = OsCollectionViewCell::create();
    view->m_reuseIdentifier = key;
    return view;
}

int64_t OsCollectionView::numberOfItemsInSection(int64_t section) const
{
    return section >= 0 && section < int64_t(m_counts.size()) ? m_counts[size_t(section)] : 0;
}

void OsCollectionView::countItems()
{
    m_counts.clear();
    auto source = m_dataSource.lock();
    if (source) {
        int64_t sections = std::max<int64_t>(0, source->numberOfSectionsInCollectionView(*this));
        for (int64_t s = 0; s < sections; ++s)
            m_counts.push_back(std::max<int64_t>(0, source->collectionViewNumberOfItemsInSection(*this, s)));
    }
    m_countsValid = true;
}

void OsCollectionView::enqueue(std::shared_ptr<OsCollectionReusableView> const& view)
{
    view->removeFromSuperview();
    m_reuseQueues[view->m_reuseIdentifier].push_back(view);
}

void OsCollectionView::reloadData()
{
    auto keepAlive = sharedAs<OsCollectionView>();
    auto delegate = m_delegate.lock();
    for (auto& [key, shown] : std::map<ElementKey, Shown>(m_shown)) {
        if (delegate && std::get<0>(key) == OsCollectionViewDetail::CellElement)
            delegate->collectionViewDidEndDisplayingCell(*this, static_cast<OsCollectionViewCell&>(*shown.view), std::get<2>(key));
        enqueue(shown.view);
    }
    m_shown.clear();
    m_selected.clear();
    countItems();
    if (m_layout)
        m_layout->m_valid = false;
    setNeedsLayout();
}

OsResult<std::vector<int64_t>> OsValidateBatchUpdates(std::vector<int64_t> const& oldCounts, std::vector<int64_t> const& newCounts,
    OsCollectionViewUpdates const& updates, OsBatchUpdateNames const& names)
{
    auto inconsistency = [&](std::string message) { return OsError(names.domain, 1, std::move(message)); };
    std::string const element = names.element;
    std::string const view = names.view;
    int64_t oldSections = int64_t(oldCounts.size());
    std::set<int64_t> deletedSections(updates.deletedSections.begin(), updates.deletedSections.end());
    std::set<int64_t> insertedSections(updates.insertedSections.begin(), updates.insertedSections.end());
    for (auto s : deletedSections)
        if (s < 0 || s >= oldSections)
            return inconsistency("Invalid update: attempt to delete section " + std::to_string(s) + ", but there are only " + std::to_string(oldSections) + " sections before the update");
    int64_t expectedSections = oldSections - int64_t(deletedSections.size()) + int64_t(insertedSections.size());
    if (expectedSections != int64_t(newCounts.size()))
        return inconsistency("Invalid update: invalid number of sections. The number of sections contained in the " + view + " after the update ("
            + std::to_string(newCounts.size()) + ") must be equal to the number of sections contained in the " + view + " before the update ("
            + std::to_string(oldSections) + "), plus or minus the number of sections inserted or deleted (" + std::to_string(insertedSections.size())
            + " inserted, " + std::to_string(deletedSections.size()) + " deleted).");
    for (auto s : insertedSections)
        if (s < 0 || s >= int64_t(newCounts.size()))
            return inconsistency("Invalid update: attempt to insert section " + std::to_string(s) + ", but there are only " + std::to_string(newCounts.size()) + " sections after the update");
    // Old section → new section for the sections that stay.
    std::vector<int64_t> oldToNew(size_t(oldSections), -1);
    {
        int64_t next = 0;
        for (int64_t s = 0; s < oldSections; ++s) {
            if (deletedSections.count(s))
                continue;
            while (insertedSections.count(next))
                ++next;
            oldToNew[size_t(s)] = next++;
        }
    }
    size_t newSectionCount = newCounts.size();
    std::vector<int64_t> inserted(newSectionCount), deleted(static_cast<size_t>(oldSections)), movedIn(newSectionCount), movedOut(static_cast<size_t>(oldSections));
    auto checkOld = [&](OsIndexPath p, char const* what) -> OsStatus {
        if (p.section < 0 || p.section >= oldSections || p.item < 0 || p.item >= oldCounts[size_t(p.section)])
            return inconsistency(std::string("Invalid update: attempt to ") + what + " " + element + " " + std::to_string(p.item) + " from section "
                + std::to_string(p.section) + ", which only contains " + std::to_string(p.section >= 0 && p.section < oldSections ? oldCounts[size_t(p.section)] : 0)
                + " " + element + "s before the update");
        return {};
    };
    auto checkNew = [&](OsIndexPath p, char const* what) -> OsStatus {
        if (p.section < 0 || p.section >= int64_t(newSectionCount) || p.item < 0 || p.item >= newCounts[size_t(p.section)])
            return inconsistency(std::string("Invalid update: attempt to ") + what + " " + element + " " + std::to_string(p.item) + " into section "
                + std::to_string(p.section) + ", but there are only " + std::to_string(p.section >= 0 && p.section < int64_t(newSectionCount) ? newCounts[size_t(p.section)] : 0)
                + " " + element + "s in section " + std::to_string(p.section) + " after the update");
        return {};
    };
    for (auto& p : updates.deletedItems) {
        TRY(checkOld(p, "delete"));
        ++deleted[size_t(p.section)];
    }
    for (auto& p : updates.reloadedItems)
        TRY(checkOld(p, "reload"));
    for (auto& p : updates.insertedItems) {
        TRY(checkNew(p, "insert"));
        ++inserted[size_t(p.section)];
    }
    for (auto& [from, to] : updates.movedItems) {
        TRY(checkOld(from, "move"));
        TRY(checkNew(to, "move"));
        ++movedOut[size_t(from.section)];
        ++movedIn[size_t(to.section)];
    }
    for (int64_t s = 0; s < oldSections; ++s) {
        int64_t n = oldToNew[size_t(s)];
        if (n < 0)
            continue;
        int64_t expected = oldCounts[size_t(s)] - deleted[size_t(s)] - movedOut[size_t(s)] + inserted[size_t(n)] + movedIn[size_t(n)];
        if (expected != newCounts[size_t(n)])
            return inconsistency("Invalid update: invalid number of " + element + "s in section " + std::to_string(n)
                + ". The number of " + element + "s contained in an existing section after the update (" + std::to_string(newCounts[size_t(n)])
                + ") must be equal to the number of " + element + "s contained in that section before the update (" + std::to_string(oldCounts[size_t(s)])
                + "), plus or minus the number of " + element + "s inserted or deleted from that section (" + std::to_string(inserted[size_t(n)]) + " inserted, "
                + std::to_string(deleted[size_t(s)]) + " deleted) and plus or minus the number of " + element + "s moved into or out of that section ("
                + std::to_string(movedIn[size_t(n)]) + " moved in, " + std::to_string(movedOut[size_t(s)]) + " moved out).");
    }
    return oldToNew;
}

std::set<OsIndexPath> OsIndexPathsThroughUpdates(std::set<OsIndexPath> const& paths, OsCollectionViewUpdates const& updates, std::vector<int64_t> const& oldToNew)
{
    std::map<OsIndexPath, OsIndexPath> moves(updates.movedItems.begin(), updates.movedItems.end());
    std::set<OsIndexPath> gone(updates.deletedItems.begin(), updates.deletedItems.end());
    std::set<OsIndexPath> out;
    for (auto const& p : paths) {
        if (gone.count(p) || p.section < 0 || p.section >= int64_t(oldToNew.size()) || oldToNew[size_t(p.section)] < 0)
            continue;
        if (auto move = moves.find(p); move != moves.end()) {
            out.insert(move->second);
            continue;
        }
        int64_t newSection = oldToNew[size_t(p.section)];
        int64_t item = p.item;
        int64_t removedBefore = 0;
        for (auto const& d : updates.deletedItems)
            removedBefore += d.section == p.section && d.item < p.item;
        for (auto const& [from, to] : updates.movedItems)
            removedBefore += from.section == p.section && from.item < p.item;
        item -= removedBefore;
        std::vector<int64_t> added;
        for (auto const& i : updates.insertedItems)
            if (i.section == newSection)
                added.push_back(i.item);
        for (auto const& [from, to] : updates.movedItems)
            if (to.section == newSection)
                added.push_back(to.item);
        std::sort(added.begin(), added.end());
        for (auto a : added)
            if (a <= item)
                ++item;
        out.insert({ newSection, item });
    }
    return out;
}

OsStatus OsCollectionView::performBatchUpdates(OsCollectionViewUpdates const& updates, std::function<void(bool)> completion)
{
    auto keepAlive = sharedAs<OsCollectionView>();
    if (!m_countsValid)
        countItems();
    std::vector<int64_t> oldCounts = m_counts;
    auto source = m_dataSource.lock();
    std::vector<int64_t> newCounts;
    if (source) {
        int64_t sections = std::max<int64_t>(0, source->numberOfSectionsInCollectionView(*this));
        for (int64_t s = 0; s < sections; ++s)
            newCounts.push_back(std::max<int64_t>(0, source->collectionViewNumberOfItemsInSection(*this, s)));
    }
    auto oldToNew = TRY(OsValidateBatchUpdates(oldCounts, newCounts, updates, { "OsCollectionViewErrorDomain", "item", "collection view" }));
    // Selection follows its items.
    if (!m_selected.empty())
        m_selected = OsIndexPathsThroughUpdates(m_selected, updates, oldToNew);

    // The cells on screen are handed back and asked for again at their new
    // places (reloaded ones with fresh content).
    auto delegate = m_delegate.lock();
    for (auto& [key, shown] : std::map<ElementKey, Shown>(m_shown)) {
        if (delegate && std::get<0>(key) == OsCollectionViewDetail::CellElement)
            delegate->collectionViewDidEndDisplayingCell(*this, static_cast<OsCollectionViewCell&>(*shown.view), std::get<2>(key));
        enqueue(shown.view);
    }
    m_shown.clear();
    m_counts = std::move(newCounts);
    m_countsValid = true;
    if (m_layout)
        m_layout->m_valid = false;
    setNeedsLayout();
    animateWithDuration(0.3, [&] { layoutIfNeeded(); }, std::move(completion));
    return {};
}

OsStatus OsCollectionView::insertItemsAtIndexPaths(std::vector<OsIndexPath> const& paths)
{
    OsCollectionViewUpdates updates;
    updates.insertedItems = paths;
    return performBatchUpdates(updates);
}

OsStatus OsCollectionView::deleteItemsAtIndexPaths(std::vector<OsIndexPath> const& paths)
{
    OsCollectionViewUpdates updates;
    updates.deletedItems = paths;
    return performBatchUpdates(updates);
}

OsStatus OsCollectionView::moveItemAtIndexPath(OsIndexPath from, OsIndexPath to)
{
    OsCollectionViewUpdates updates;
    updates.movedItems = { { from, to } };
    return performBatchUpdates(updates);
}

OsStatus OsCollectionView::reloadItemsAtIndexPaths(std::vector<OsIndexPath> const& paths)
{
    OsCollectionViewUpdates updates;
    updates.reloadedItems = paths;
    return performBatchUpdates(updates);
}

void OsCollectionView::prepareIfNeeded()
{
    if (!m_countsValid)
        countItems();
    if (m_layout && !m_layout->m_valid) {
        m_layout->prepareLayout();
        m_layout->m_valid = true;
        setContentSize(m_layout->collectionViewContentSize());
        syncOrthogonalScrollers();
    }
}

void OsCollectionView::syncOrthogonalScrollers()
{
    using OsCollectionViewDetail::OrthogonalScroller;
    std::map<int64_t, std::shared_ptr<OsScrollView>> kept;
    for (auto const& row : m_layout ? m_layout->orthogonalSections() : std::vector<OsCollectionLayoutOrthogonalSection> {}) {
        std::shared_ptr<OrthogonalScroller> scroller;
        if (auto it = m_orthogonalScrollers.find(row.section); it != m_orthogonalScrollers.end())
            scroller = std::static_pointer_cast<OrthogonalScroller>(it->second);
        if (!scroller) {
            scroller = OrthogonalScroller::make(this);
            std::weak_ptr<OsCollectionView> weak = sharedAs<OsCollectionView>();
            scroller->onScroll = [weak] {
                if (auto self = weak.lock(); self && self->m_layout && self->m_layout->m_valid)
                    self->updateVisibleElements();
            };
            insertSubviewAtIndex(scroller, 0);
        }
        scroller->configure(row);
        kept[row.section] = scroller;
    }
    for (auto& [section, scroller] : m_orthogonalScrollers)
        if (!kept.count(section))
            scroller->removeFromSuperview();
    m_orthogonalScrollers = std::move(kept);
}

std::shared_ptr<OsScrollView> OsCollectionView::orthogonalScrollerForSection(int64_t section) const
{
    auto it = m_orthogonalScrollers.find(section);
    return it == m_orthogonalScrollers.end() ? nullptr : it->second;
}

bool OsCollectionView::gestureRecognizerShouldBegin(OsGestureRecognizer& recognizer)
{
    // A drag along a row that scrolls on its own belongs to the row.
    if (&recognizer == panGestureRecognizer().get() && !m_orthogonalScrollers.empty()) {
        OsPoint t = panGestureRecognizer()->translationInView(this);
        OsPoint start = panGestureRecognizer()->locationInView(this);
        start = { start.x - t.x, start.y - t.y };
        if (std::abs(t.x) > std::abs(t.y)) {
            for (auto& [section, scroller] : m_orthogonalScrollers)
                if (scroller->frame().contains(start))
                    return false;
        }
    }
    return OsScrollView::gestureRecognizerShouldBegin(recognizer);
}

void OsCollectionView::layoutSubviews()
{
    OsScrollView::layoutSubviews();
    if (m_layout && m_layout->m_valid && m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        m_layout->m_valid = false;
    prepareIfNeeded();
    updateVisibleElements();
}

void OsCollectionView::didScroll()
{
    if (m_layout && m_layout->m_valid)
        updateVisibleElements();
}

void OsCollectionView::updateVisibleElements()
{
    auto source = m_dataSource.lock();
    if (!m_layout || !source)
        return;
    auto keepAlive = sharedAs<OsCollectionView>();
    OsRect visible = bounds();
    auto attributes = m_layout->layoutAttributesForElementsInRect(visible);
    std::map<ElementKey, OsCollectionViewLayoutAttributes> wanted;
    for (auto& a : attributes) {
        int type = a.category == OsCollectionElementCategory::Cell ? OsCollectionViewDetail::CellElement : OsCollectionViewDetail::SupplementaryElement;
        wanted[{ type, a.elementKind, a.indexPath }] = a;
    }
    // Rows that scroll on their own show the items in their own visible part.
    for (auto& [section, scroller] : m_orthogonalScrollers) {
        if (!scroller->frame().intersects(visible))
            continue;
        OsRect rowVisible = scroller->bounds();
        rowVisible.origin.y += scroller->frame().minY();
        for (int64_t item = 0; item < numberOfItemsInSection(section); ++item) {
            auto a = m_layout->layoutAttributesForItemAtIndexPath({ section, item });
            if (a && a->frame.intersects(rowVisible))
                wanted[{ OsCollectionViewDetail::CellElement, a->elementKind, a->indexPath }] = *a;
        }
    }
    // Where an element's view goes: the collection view, or its row.
    auto placeView = [&](OsCollectionReusableView& view, OsCollectionViewLayoutAttributes const& a) {
        OsView* container = this;
        OsRect frame = a.frame;
        if (a.category == OsCollectionElementCategory::Cell) {
            if (auto scroller = orthogonalScrollerForSection(a.indexPath.section)) {
                container = scroller.get();
                frame.origin.y -= scroller->frame().minY();
            }
        }
        view.setFrame(frame);
        if (view.superview().get() != container)
            container->addSubview(view.sharedAs<OsView>());
    };
    auto delegate = m_delegate.lock();
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        if (delegate && std::get<0>(it->first) == OsCollectionViewDetail::CellElement)
            delegate->collectionViewDidEndDisplayingCell(*this, static_cast<OsCollectionViewCell&>(*it->second.view), std::get<2>(it->first));
        enqueue(it->second.view);
        it = m_shown.erase(it);
    }
    for (auto& [key, a] : wanted) {
        auto found = m_shown.find(key);
        if (found != m_shown.end()) {
            if (!(found->second.attributes == a)) {
                found->second.attributes = a;
                found->second.view->m_attributes = a;
                placeView(*found->second.view, a);
                found->second.view->applyLayoutAttributes(a);
            }
            continue;
        }
        std::shared_ptr<OsCollectionReusableView> view;
        if (std::get<0>(key) == OsCollectionViewDetail::CellElement) {
            auto cell = source->collectionViewCellForItemAtIndexPath(*this, a.indexPath);
            if (!cell)
                continue;
            cell->setSelected(m_selected.count(a.indexPath));
            view = cell;
        } else {
            view = source->collectionViewViewForSupplementaryElementOfKind(*this, a.elementKind, a.indexPath);
            if (!view)
                continue;
        }
        view->m_attributes = a;
        view->setHidden(a.hidden);
        view->setAlpha(a.alpha);
        placeView(*view, a);
        view->applyLayoutAttributes(a);
        m_shown[key] = { view, a };
        if (delegate && std::get<0>(key) == OsCollectionViewDetail::CellElement)
            delegate->collectionViewWillDisplayCell(*this, static_cast<OsCollectionViewCell&>(*view), a.indexPath);
    }
    updatePrefetching(visible);
}

void OsCollectionView::updatePrefetching(OsRect visible)
{
    auto prefetch = m_prefetch.lock();
    if (!prefetch || !m_prefetchingEnabled)
        return;
    auto* flow = dynamic_cast<OsCollectionViewFlowLayout*>(m_layout.get());
    bool vertical = !flow || flow->scrollDirection == OsCollectionViewScrollDirection::Vertical;
    double ahead = (vertical ? visible.height() : visible.width()) * OsCollectionViewDetail::prefetchDistanceFactor;
    OsRect area = vertical ? OsRect(visible.minX(), visible.minY() - ahead, visible.width(), visible.height() + 2 * ahead)
                           : OsRect(visible.minX() - ahead, visible.minY(), visible.width() + 2 * ahead, visible.height());
    std::set<OsIndexPath> nearby;
    for (auto& a : m_layout->layoutAttributesForElementsInRect(area))
        if (a.category == OsCollectionElementCategory::Cell && !a.frame.intersects(visible))
            nearby.insert(a.indexPath);
    std::vector<OsIndexPath> start, cancel;
    for (auto& p : nearby)
        if (!m_prefetched.count(p))
            start.push_back(p);
    for (auto& p : m_prefetched)
        if (!nearby.count(p) && !cellForItemAtIndexPath(p))
            cancel.push_back(p);
    m_prefetched = std::move(nearby);
    if (!start.empty())
        prefetch->collectionViewPrefetchItemsAtIndexPaths(*this, start);
    if (!cancel.empty())
        prefetch->collectionViewCancelPrefetchingForItemsAtIndexPaths(*this, cancel);
}

std::vector<std::shared_ptr<OsCollectionViewCell>> OsCollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<OsCollectionViewCell>> out;
    for (auto& [key, shown] : m_shown)
        if (std::get<0>(key) == OsCollectionViewDetail::CellElement)
            out.push_back(std::static_pointer_cast<OsCollectionViewCell>(shown.view));
    return out;
}

std::vector<OsIndexPath> OsCollectionView::indexPathsForVisibleItems() const
{
    std::vector<OsIndexPath> out;
    for (auto& [key, shown] : m_shown)
        if (std::get<0>(key) == OsCollectionViewDetail::CellElement)
            out.push_back(std::get<2>(key));
    return out;
}

std::shared_ptr<OsCollectionViewCell> OsCollectionView::cellForItemAtIndexPath(OsIndexPath path) const
{
    auto it = m_shown.find({ OsCollectionViewDetail::CellElement, std::string(), path });
    return it == m_shown.end() ? nullptr : std::static_pointer_cast<OsCollectionViewCell>(it->second.view);
}

std::optional<OsIndexPath> OsCollectionView::indexPathForCell(OsCollectionViewCell const& cell) const
{
    for (auto& [key, shown] : m_shown)
        if (shown.view.get() == &cell)
            return std::get<2>(key);
    return std::nullopt;
}

std::optional<OsIndexPath> OsCollectionView::indexPathForItemAtPoint(OsPoint point) const
{
    if (!m_layout)
        return std::nullopt;
    for (auto& [section, scroller] : m_orthogonalScrollers) {
        if (!scroller->frame().contains(point))
            continue;
        // Into the row's content, where its items' frames lie.
        OsPoint inRow = scroller->convertPointFromView(point, this);
        inRow.y += scroller->frame().minY();
        for (int64_t item = 0; item < numberOfItemsInSection(section); ++item) {
            auto a = m_layout->layoutAttributesForItemAtIndexPath({ section, item });
            if (a && a->frame.contains(inRow))
                return a->indexPath;
        }
        return std::nullopt;
    }
    for (auto& a : m_layout->layoutAttributesForElementsInRect(OsRect(point.x - 0.5, point.y - 0.5, 1, 1)))
        if (a.category == OsCollectionElementCategory::Cell && a.frame.contains(point))
            return a.indexPath;
    return std::nullopt;
}

std::shared_ptr<OsCollectionReusableView> OsCollectionView::supplementaryViewForElementKind(std::string const& kind, OsIndexPath path) const
{
    auto it = m_shown.find({ OsCollectionViewDetail::SupplementaryElement, kind, path });
    return it == m_shown.end() ? nullptr : it->second.view;
}

std::optional<OsCollectionViewLayoutAttributes> OsCollectionView::layoutAttributesForItemAtIndexPath(OsIndexPath path) const
{
    return m_layout ? m_layout->layoutAttributesForItemAtIndexPath(path) : std::nullopt;
}

void OsCollectionView::scrollToItemAtIndexPath(OsIndexPath path, ScrollPosition position, bool animated)
{
    prepareIfNeeded();
    auto a = layoutAttributesForItemAtIndexPath(path);
    if (!a)
        return;
    if (auto scroller = orthogonalScrollerForSection(path.section)) {
        // The row brings the item into its view, then the collection the row.
        OsRect inRow = a->frame;
        inRow.origin.y -= scroller->frame().minY();
        scroller->scrollRectToVisible(inRow, animated);
        a->frame = OsRect(0, scroller->frame().minY(), bounds().width(), scroller->frame().height());
    }
    OsPoint offset = contentOffset();
    double height = bounds().height();
    switch (position) {
    case ScrollPosition::Top:
        offset.y = a->frame.minY();
        break;
    case ScrollPosition::CenteredVertically:
        offset.y = a->frame.midY() - height / 2;
        break;
    case ScrollPosition::Bottom:
        offset.y = a->frame.maxY() - height;
        break;
    case ScrollPosition::None:
        scrollRectToVisible(a->frame, animated);
        return;
    }
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(offset, animated);
}

void OsCollectionView::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    // Selections of one mode do not carry into the other.
    for (auto& p : indexPathsForSelectedItems())
        deselectItemAtIndexPath(p, false);
}

void OsCollectionView::selectItemAtIndexPath(std::optional<OsIndexPath> path, bool animated, ScrollPosition position)
{
    if (!path) {
        for (auto& p : indexPathsForSelectedItems())
            deselectItemAtIndexPath(p, animated);
        return;
    }
    if (!multipleSelectionNow()) {
        for (auto& p : indexPathsForSelectedItems())
            if (p != *path)
                deselectItemAtIndexPath(p, animated);
    }
    m_selected.insert(*path);
    if (auto cell = cellForItemAtIndexPath(*path))
        cell->setSelected(true);
    if (position != ScrollPosition::None)
        scrollToItemAtIndexPath(*path, position, animated);
}

void OsCollectionView::deselectItemAtIndexPath(OsIndexPath path, bool)
{
    m_selected.erase(path);
    if (auto cell = cellForItemAtIndexPath(path))
        cell->setSelected(false);
}

void OsCollectionView::userSelect(OsIndexPath path)
{
    auto keepAlive = sharedAs<OsCollectionView>();
    bool allowed = m_editing ? m_allowsSelectionDuringEditing : m_allowsSelection;
    if (!allowed)
        return;
    auto delegate = m_delegate.lock();
    if (m_selected.count(path) && multipleSelectionNow()) {
        if (delegate && !delegate->collectionViewShouldDeselectItemAtIndexPath(*this, path))
            return;
        deselectItemAtIndexPath(path, true);
        if (delegate)
            delegate->collectionViewDidDeselectItemAtIndexPath(*this, path);
        return;
    }
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, path))
        return;
    std::vector<OsIndexPath> dropped;
    if (!multipleSelectionNow())
        for (auto& p : indexPathsForSelectedItems())
            if (p != path)
                dropped.push_back(p);
    selectItemAtIndexPath(path, true, ScrollPosition::None);
    if (delegate) {
        for (auto& p : dropped)
            delegate->collectionViewDidDeselectItemAtIndexPath(*this, p);
        delegate->collectionViewDidSelectItemAtIndexPath(*this, path);
    }
}

void OsCollectionView::handleTap(OsPoint point)
{
    if (auto path = indexPathForItemAtPoint(point))
        userSelect(*path);
}

std::shared_ptr<OsView> OsCollectionView::hitTest(OsPoint point, OsEvent const* event)
{
    return OsScrollView::hitTest(point, event);
}

void OsCollectionView::appendDumpAttributes(std::string& out) const
{
    OsScrollView::appendDumpAttributes(out);
    int64_t total = 0;
    for (auto c : m_counts)
        total += c;
    out += " sections=" + std::to_string(m_counts.size()) + " items=" + std::to_string(total);
}
