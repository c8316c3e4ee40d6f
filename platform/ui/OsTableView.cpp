#include "OsTableView.h"

#include "OsButton.h"
#include "OsConstants.h"
#include "OsGraphicsContext.h"
#include "OsLog.h"
#include "OsPanGestureRecognizer.h"
#include "OsScreen.h"
#include "OsTapGestureRecognizer.h"
#include "OsViewController.h"

#include <algorithm>
#include <cmath>

namespace OsTableViewDetail {
constexpr double titledHeaderHeight = 28;
constexpr double groupedHeaderHeight = 38;
constexpr double groupedSpacing = 18;
constexpr double insetGroupedMargin = 20;
constexpr double sectionIndexWidth = 16;
constexpr double swipeRevealDistance = 30;
constexpr double fullSwipeFraction = 0.6;

OsLog const& log()
{
    static OsLog log("com.kestrane.platform", "UI");
    return log;
}

// Swipes are sideways drags; others belong to scrolling.
class SidewaysOnly : public OsGestureRecognizerDelegate {
public:
    std::optional<bool> gestureRecognizerShouldBegin(OsGestureRecognizer& recognizer) override
    {
        auto* pan = dynamic_cast<OsPanGestureRecognizer*>(&recognizer);
        if (!pan)
            return std::nullopt;
        OsPoint t = pan->translationInView(nullptr);
        return std::abs(t.x) > std::abs(t.y);
    }
};

std::shared_ptr<SidewaysOnly> const& sidewaysOnly()
{
    static auto delegate = std::make_shared<SidewaysOnly>();
    return delegate;
}

// The strip of section index titles down the trailing edge.
class SectionIndexView : public OsView {
public:
    static std::shared_ptr<SectionIndexView> make(std::function<void(int64_t)> onTouch)
    {
        auto view = std::shared_ptr<SectionIndexView>(new SectionIndexView);
        view->m_onTouch = std::move(onTouch);
        view->setAccessibilityIdentifier("section-index");
        std::weak_ptr<SectionIndexView> weak = view;
        auto tap = OsTapGestureRecognizer::create([weak](OsGestureRecognizer& recognizer) {
            auto self = weak.lock();
            if (!self || self->m_titles.empty())
                return;
            double y = recognizer.locationInView(self.get()).y;
            double step = self->bounds().height() / double(self->m_titles.size());
            int64_t index = std::clamp<int64_t>(int64_t(std::floor(y / step)), 0, int64_t(self->m_titles.size()) - 1);
            if (self->m_onTouch)
                self->m_onTouch(index);
        });
        view->addGestureRecognizer(tap);
        return view;
    }
    void setTitles(std::vector<std::string> titles)
    {
        m_titles = std::move(titles);
        for (auto& label : std::vector<std::shared_ptr<OsView>>(subviews()))
            label->removeFromSuperview();
        for (auto const& title : m_titles) {
            auto label = OsLabel::create(title);
            label->setFont(OsFont::boldSystemFontOfSize(11));
            label->setTextAlignment(OsTextAlignment::Center);
            label->setTextColor(OsColor::systemBlueColor());
            label->setUserInteractionEnabled(false);
            addSubview(label);
        }
        setNeedsLayout();
    }
    void layoutSubviews() override
    {
        if (m_titles.empty())
            return;
        double step = bounds().height() / double(m_titles.size());
        double i = 0;
        for (auto& label : subviews())
            label->setFrame({ 0, step * i++, bounds().width(), step });
    }

private:
    SectionIndexView() : OsView(OsRectZero) { }
    std::vector<std::string> m_titles;
    std::function<void(int64_t)> m_onTouch;
};
} // namespace OsTableViewDetail

std::shared_ptr<OsTableView> OsTableView::create(OsRect frame, OsTableViewStyle style)
{
    auto table = std::shared_ptr<OsTableView>(new OsTableView(frame, style));
    table->setUpScrolling();
    table->setAlwaysBounceVertical(true);
    std::weak_ptr<OsTableView> weak = table;
    table->m_tap = OsTapGestureRecognizer::create([weak](OsGestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->handleTap(recognizer.locationInView(self.get()));
    });
    table->m_tap->setCancelsTouchesInView(false);
    table->addGestureRecognizer(table->m_tap);
    table->m_swipePan = OsPanGestureRecognizer::create([weak](OsGestureRecognizer&) {
        if (auto self = weak.lock())
            self->handleSwipePan();
    });
    table->m_swipePan->setDelegate(OsTableViewDetail::sidewaysOnly());
    table->addGestureRecognizer(table->m_swipePan);
    table->m_dragController = OsTableViewDragController::create(table);
    return table;
}

OsTableView::OsTableView(OsRect frame, OsTableViewStyle style)
    : OsScrollView(frame)
    , m_style(style)
{
    setBackgroundColor(style == OsTableViewStyle::Plain ? OsColor::systemBackgroundColor() : OsColor::systemGroupedBackgroundColor());
}

OsTableView::~OsTableView() = default;

void OsTableView::setDataSource(std::weak_ptr<OsTableViewDataSource> source)
{
    m_dataSource = std::move(source);
    reloadData();
}

void OsTableView::setDelegate(std::weak_ptr<OsTableViewDelegate> delegate)
{
    m_delegate = delegate;
    setScrollDelegate(delegate);
    invalidateGeometry();
}

void OsTableView::setRowHeight(double height)
{
    m_rowHeight = height;
    invalidateGeometry();
}

void OsTableView::setSectionHeaderHeight(double height)
{
    m_sectionHeaderHeight = height;
    invalidateGeometry();
}

void OsTableView::setSectionFooterHeight(double height)
{
    m_sectionFooterHeight = height;
    invalidateGeometry();
}

void OsTableView::setTableHeaderView(std::shared_ptr<OsView> view)
{
    replaceSlotSubview(m_tableHeaderView, std::move(view), false);
    invalidateGeometry();
}

void OsTableView::setTableFooterView(std::shared_ptr<OsView> view)
{
    replaceSlotSubview(m_tableFooterView, std::move(view), false);
    invalidateGeometry();
}

void OsTableView::setBackgroundView(std::shared_ptr<OsView> view)
{
    replaceSlotSubview(m_backgroundView, std::move(view), true);
    setNeedsLayout();
}

void OsTableView::invalidateGeometry()
{
    m_geometryValid = false;
    setNeedsLayout();
}

// ---- Reuse ----

void OsTableView::registerCell(std::string const& reuseIdentifier, CellFactory factory)
{
    m_cellFactories[reuseIdentifier] = std::move(factory);
}

void OsTableView::registerHeaderFooterView(std::string const& reuseIdentifier, HeaderFooterFactory factory)
{
    m_headerFooterFactories[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<OsTableViewCell> OsTableView::dequeueReusableCellWithIdentifier(std::string const& reuseIdentifier)
{
    auto& queue = m_cellQueues[reuseIdentifier];
    if (!queue.empty()) {
        auto cell = queue.back();
        queue.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = m_cellFactories.find(reuseIdentifier);
    if (factory == m_cellFactories.end() || !factory->second)
        return nullptr;
    auto cell = factory->second();
    if (cell)
        cell->m_reuseIdentifier = reuseIdentifier;
    return cell;
}

std::shared_ptr<OsTableViewCell> OsTableView::dequeueReusableCellWithIdentifier(std::string const& reuseIdentifier, OsIndexPath)
{
    if (auto cell = dequeueReusableCellWithIdentifier(reuseIdentifier))
        return cell;
    return OsTableViewCell::create(OsTableViewCellStyle::Default, reuseIdentifier);
}

std::shared_ptr<OsTableViewHeaderFooterView> OsTableView::dequeueReusableHeaderFooterViewWithIdentifier(std::string const& reuseIdentifier)
{
    auto& queue = m_headerFooterQueues[reuseIdentifier];
    if (!queue.empty()) {
        auto view = queue.back();
        queue.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = m_headerFooterFactories.find(reuseIdentifier);
    std::shared_ptr<OsTableViewHeaderFooterView> view = factory != m_headerFooterFactories.end() && factory->second ? factory->second() : nullptr;
    if (!view && factory == m_headerFooterFactories.end())
        return nullptr;
    if (!view)
        view = OsTableViewHeaderFooterView::create(reuseIdentifier);
    view->m_reuseIdentifier = reuseIdentifier;
    return view;
}

void OsTableView::enqueueCell(std::shared_ptr<OsTableViewCell> const& cell)
{
    cell->removeFromSuperview();
    m_cellQueues[cell->reuseIdentifier()].push_back(cell);
}

// ---- Counts and geometry ----

int64_t OsTableView::numberOfRowsInSection(int64_t section) const
{
    return section >= 0 && section < int64_t(m_counts.size()) ? m_counts[size_t(section)] : 0;
}

void OsTableView::countRows()
{
    m_counts.clear();
    if (auto source = m_dataSource.lock()) {
        int64_t sections = std::max<int64_t>(0, source->numberOfSectionsInTableView(*this));
        for (int64_t s = 0; s < sections; ++s)
            m_counts.push_back(std::max<int64_t>(0, source->tableViewNumberOfRowsInSection(*this, s)));
    }
    m_countsValid = true;
}

void OsTableView::updateSectionIndex()
{
    auto source = m_dataSource.lock();
    m_sectionIndexTitles = source ? source->sectionIndexTitlesForTableView(*this) : std::vector<std::string> {};
    if (m_sectionIndexTitles.empty()) {
        if (m_sectionIndexView)
            m_sectionIndexView->removeFromSuperview();
        m_sectionIndexView.reset();
        return;
    }
    if (!m_sectionIndexView) {
        std::weak_ptr<OsTableView> weak = sharedAs<OsTableView>();
        m_sectionIndexView = OsTableViewDetail::SectionIndexView::make([weak](int64_t index) {
            if (auto self = weak.lock())
                self->touchSectionIndexTitleAtIndex(index);
        });
    }
    std::static_pointer_cast<OsTableViewDetail::SectionIndexView>(m_sectionIndexView)->setTitles(m_sectionIndexTitles);
    addSubview(m_sectionIndexView);
}

void OsTableView::touchSectionIndexTitleAtIndex(int64_t index)
{
    auto source = m_dataSource.lock();
    if (!source || index < 0 || index >= int64_t(m_sectionIndexTitles.size()))
        return;
    int64_t section = source->tableViewSectionForSectionIndexTitleAtIndex(*this, m_sectionIndexTitles[size_t(index)], index);
    if (section == OsNotFound || section < 0 || section >= numberOfSections())
        return;
    computeGeometryIfNeeded();
    OsPoint offset = contentOffset();
    offset.y = std::clamp(m_geometry[size_t(section)].top, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(offset);
}

double OsTableView::heightForRow(OsIndexPath path) const
{
    auto delegate = m_delegate.lock();
    if (delegate)
        if (auto height = delegate->tableViewHeightForRowAtIndexPath(const_cast<OsTableView&>(*this), path))
            if (*height != OsTableViewAutomaticDimension)
                return std::max(0.0, *height);
    if (m_rowHeight != OsTableViewAutomaticDimension)
        return std::max(0.0, m_rowHeight);
    // Self-sizing: the cell's fitting height, asked of a cell made for it.
    auto source = m_dataSource.lock();
    if (source) {
        auto self = const_cast<OsTableView*>(this);
        if (auto cell = source->tableViewCellForRowAtIndexPath(*self, path)) {
            double width = bounds().width();
            cell->setFrame({ 0, 0, width, cell->frame().height() });
            cell->layoutIfNeeded();
            double height = cell->sizeThatFits({ width, 0 }).height;
            if (cell->superview().get() != this)
                self->m_cellQueues[cell->reuseIdentifier()].push_back(cell);
            return height;
        }
    }
    return m_estimatedRowHeight > 0 ? m_estimatedRowHeight : defaultRowHeight;
}

double OsTableView::heightForHeader(int64_t section) const
{
    using namespace OsTableViewDetail;
    auto self = const_cast<OsTableView*>(this);
    if (auto delegate = m_delegate.lock())
        if (auto height = delegate->tableViewHeightForHeaderInSection(*self, section); height && *height != OsTableViewAutomaticDimension)
            return std::max(0.0, *height);
    if (m_sectionHeaderHeight != OsTableViewAutomaticDimension)
        return std::max(0.0, m_sectionHeaderHeight);
    auto source = m_dataSource.lock();
    bool titled = source && source->tableViewTitleForHeaderInSection(*self, section);
    if (titled)
        return m_style == OsTableViewStyle::Plain ? titledHeaderHeight : groupedHeaderHeight;
    return m_style == OsTableViewStyle::Plain ? 0 : groupedSpacing;
}

double OsTableView::heightForFooter(int64_t section) const
{
    using namespace OsTableViewDetail;
    auto self = const_cast<OsTableView*>(this);
    if (auto delegate = m_delegate.lock())
        if (auto height = delegate->tableViewHeightForFooterInSection(*self, section); height && *height != OsTableViewAutomaticDimension)
            return std::max(0.0, *height);
    if (m_sectionFooterHeight != OsTableViewAutomaticDimension)
        return std::max(0.0, m_sectionFooterHeight);
    auto source = m_dataSource.lock();
    bool titled = source && source->tableViewTitleForFooterInSection(*self, section);
    if (titled)
        return titledHeaderHeight;
    return m_style == OsTableViewStyle::Plain ? 0 : groupedSpacing;
}

void OsTableView::computeGeometryIfNeeded() const
{
    if (m_geometryValid)
        return;
    auto self = const_cast<OsTableView*>(this);
    if (!m_countsValid)
        self->countRows();
    m_geometry.clear();
    double y = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    for (int64_t s = 0; s < int64_t(m_counts.size()); ++s) {
        SectionGeometry g;
        g.top = y;
        g.headerHeight = heightForHeader(s);
        y += g.headerHeight;
        for (int64_t r = 0; r < m_counts[size_t(s)]; ++r) {
            double h = heightForRow({ s, r });
            g.rowTops.push_back(y);
            g.rowHeights.push_back(h);
            y += h;
        }
        g.footerTop = y;
        g.footerHeight = heightForFooter(s);
        y += g.footerHeight;
        g.bottom = y;
        m_geometry.push_back(std::move(g));
    }
    if (m_tableFooterView)
        y += m_tableFooterView->frame().height();
    m_contentHeight = y;
    m_geometryValid = true;
    self->setContentSize({ bounds().width(), m_contentHeight });
}

OsRect OsTableView::rectForRowAtIndexPath(OsIndexPath path) const
{
    computeGeometryIfNeeded();
    if (path.section < 0 || path.section >= int64_t(m_geometry.size()))
        return OsRectZero;
    auto const& g = m_geometry[size_t(path.section)];
    if (path.row() < 0 || path.row() >= int64_t(g.rowTops.size()))
        return OsRectZero;
    double x = m_style == OsTableViewStyle::InsetGrouped ? OsTableViewDetail::insetGroupedMargin : 0;
    return OsRect(x, g.rowTops[size_t(path.row())], std::max(0.0, bounds().width() - 2 * x), g.rowHeights[size_t(path.row())]);
}

OsRect OsTableView::rectForSection(int64_t section) const
{
    computeGeometryIfNeeded();
    if (section < 0 || section >= int64_t(m_geometry.size()))
        return OsRectZero;
    auto const& g = m_geometry[size_t(section)];
    return OsRect(0, g.top, bounds().width(), g.bottom - g.top);
}

OsRect OsTableView::rectForHeaderInSection(int64_t section) const
{
    computeGeometryIfNeeded();
    if (section < 0 || section >= int64_t(m_geometry.size()))
        return OsRectZero;
    auto const& g = m_geometry[size_t(section)];
    return OsRect(0, g.top, bounds().width(), g.headerHeight);
}

OsRect OsTableView::rectForFooterInSection(int64_t section) const
{
    computeGeometryIfNeeded();
    if (section < 0 || section >= int64_t(m_geometry.size()))
        return OsRectZero;
    auto const& g = m_geometry[size_t(section)];
    return OsRect(0, g.footerTop, bounds().width(), g.footerHeight);
}

std::optional<OsIndexPath> OsTableView::indexPathForRowAtPoint(OsPoint point) const
{
    computeGeometryIfNeeded();
    for (size_t s = 0; s < m_geometry.size(); ++s) {
        auto const& g = m_geometry[s];
        if (point.y < g.top || point.y >= g.bottom)
            continue;
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), point.y);
        if (it == g.rowTops.begin())
            return std::nullopt;
        size_t r = size_t(it - g.rowTops.begin()) - 1;
        if (point.y < g.rowTops[r] + g.rowHeights[r])
            return OsIndexPath { int64_t(s), int64_t(r) };
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<OsIndexPath> OsTableView::indexPathForCell(OsTableViewCell const& cell) const
{
    for (auto const& [path, shown] : m_visibleCells)
        if (shown.get() == &cell)
            return path;
    return std::nullopt;
}

std::shared_ptr<OsTableViewCell> OsTableView::cellForRowAtIndexPath(OsIndexPath path) const
{
    auto it = m_visibleCells.find(path);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<OsTableViewCell>> OsTableView::visibleCells() const
{
    std::vector<std::shared_ptr<OsTableViewCell>> out;
    for (auto const& [path, cell] : m_visibleCells)
        out.push_back(cell);
    return out;
}

std::vector<OsIndexPath> OsTableView::indexPathsForVisibleRows() const
{
    std::vector<OsIndexPath> out;
    for (auto const& [path, cell] : m_visibleCells)
        out.push_back(path);
    return out;
}

std::shared_ptr<OsView> OsTableView::headerViewForSection(int64_t section) const
{
    auto it = m_visibleHeaders.find(section);
    return it == m_visibleHeaders.end() ? nullptr : it->second;
}

std::shared_ptr<OsView> OsTableView::footerViewForSection(int64_t section) const
{
    auto it = m_visibleFooters.find(section);
    return it == m_visibleFooters.end() ? nullptr : it->second;
}

void OsTableView::scrollToRowAtIndexPath(OsIndexPath path, OsTableViewScrollPosition position, bool animated)
{
    OsRect rect = rectForRowAtIndexPath(path);
    if (rect.isEmpty() && rect.origin == OsPointZero && numberOfRowsInSection(path.section) <= path.row())
        return;
    OsPoint offset = contentOffset();
    double height = bounds().height();
    switch (position) {
    case OsTableViewScrollPosition::Top: offset.y = rect.minY(); break;
    case OsTableViewScrollPosition::Middle: offset.y = rect.midY() - height / 2; break;
    case OsTableViewScrollPosition::Bottom: offset.y = rect.maxY() - height; break;
    case OsTableViewScrollPosition::None:
        scrollRectToVisible(rect, animated);
        return;
    }
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(offset, animated);
}

// ---- Data and updates ----

void OsTableView::reloadData()
{
    auto keepAlive = sharedAs<OsTableView>();
    hideSwipeActions();
    auto delegate = m_delegate.lock();
    for (auto& [path, cell] : std::map<OsIndexPath, std::shared_ptr<OsTableViewCell>>(m_visibleCells)) {
        if (delegate)
            delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, path);
        enqueueCell(cell);
    }
    m_visibleCells.clear();
    for (auto& [section, view] : m_visibleHeaders)
        view->removeFromSuperview();
    for (auto& [section, view] : m_visibleFooters)
        view->removeFromSuperview();
    m_visibleHeaders.clear();
    m_visibleFooters.clear();
    m_selected.clear();
    countRows();
    updateSectionIndex();
    invalidateGeometry();
}

OsStatus OsTableView::performBatchUpdates(OsCollectionViewUpdates const& updates, std::function<void(bool)> completion)
{
    auto keepAlive = sharedAs<OsTableView>();
    if (!m_countsValid)
        countRows();
    std::vector<int64_t> newCounts;
    if (auto source = m_dataSource.lock()) {
        int64_t sections = std::max<int64_t>(0, source->numberOfSectionsInTableView(*this));
        for (int64_t s = 0; s < sections; ++s)
            newCounts.push_back(std::max<int64_t>(0, source->tableViewNumberOfRowsInSection(*this, s)));
    }
    auto validated = OsValidateBatchUpdates(m_counts, newCounts, updates, { "OsTableViewErrorDomain", "row", "table view" });
    if (!validated) {
        OsTableViewDetail::log().error("{}", OsPublic(validated.error().localizedDescription()));
        return validated.error();
    }
    auto oldToNew = *validated;
    if (!m_selected.empty())
        m_selected = OsIndexPathsThroughUpdates(m_selected, updates, oldToNew);
    hideSwipeActions();
    auto delegate = m_delegate.lock();
    for (auto& [path, cell] : std::map<OsIndexPath, std::shared_ptr<OsTableViewCell>>(m_visibleCells)) {
        if (delegate)
            delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, path);
        enqueueCell(cell);
    }
    m_visibleCells.clear();
    for (auto& [section, view] : m_visibleHeaders)
        view->removeFromSuperview();
    for (auto& [section, view] : m_visibleFooters)
        view->removeFromSuperview();
    m_visibleHeaders.clear();
    m_visibleFooters.clear();
    m_counts = std::move(newCounts);
    m_countsValid = true;
    updateSectionIndex();
    invalidateGeometry();
    animateWithDuration(0.3, [&] { layoutIfNeeded(); }, std::move(completion));
    return {};
}

OsStatus OsTableView::insertRowsAtIndexPaths(std::vector<OsIndexPath> const& paths, OsTableViewRowAnimation)
{
    OsCollectionViewUpdates updates;
    updates.insertedItems = paths;
    return performBatchUpdates(updates);
}

OsStatus OsTableView::deleteRowsAtIndexPaths(std::vector<OsIndexPath> const& paths, OsTableViewRowAnimation)
{
    OsCollectionViewUpdates updates;
    updates.deletedItems = paths;
    return performBatchUpdates(updates);
}

OsStatus OsTableView::reloadRowsAtIndexPaths(std::vector<OsIndexPath> const& paths, OsTableViewRowAnimation)
{
    OsCollectionViewUpdates updates;
    updates.reloadedItems = paths;
    return performBatchUpdates(updates);
}

OsStatus OsTableView::moveRowAtIndexPath(OsIndexPath from, OsIndexPath to)
{
    OsCollectionViewUpdates updates;
    updates.movedItems = { { from, to } };
    return performBatchUpdates(updates);
}

OsStatus OsTableView::insertSections(std::vector<int64_t> const& sections, OsTableViewRowAnimation)
{
    OsCollectionViewUpdates updates;
    updates.insertedSections = sections;
    return performBatchUpdates(updates);
}

OsStatus OsTableView::deleteSections(std::vector<int64_t> const& sections, OsTableViewRowAnimation)
{
    OsCollectionViewUpdates updates;
    updates.deletedSections = sections;
    return performBatchUpdates(updates);
}

OsStatus OsTableView::reloadSections(std::vector<int64_t> const& sections, OsTableViewRowAnimation)
{
    // A reloaded section may change its row count: it goes and comes back.
    OsCollectionViewUpdates updates;
    updates.deletedSections = sections;
    updates.insertedSections = sections;
    return performBatchUpdates(updates);
}

// ---- Layout ----

void OsTableView::layoutSubviews()
{
    OsScrollView::layoutSubviews();
    if (m_geometryValid && !(contentSize().width == bounds().width()))
        m_geometryValid = false;
    computeGeometryIfNeeded();
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({ 0, 0, bounds().width(), m_tableHeaderView->frame().height() });
    if (m_tableFooterView)
        m_tableFooterView->setFrame({ 0, m_contentHeight - m_tableFooterView->frame().height(), bounds().width(), m_tableFooterView->frame().height() });
    updateVisibleRows();
}

void OsTableView::didScroll()
{
    if (m_geometryValid)
        updateVisibleRows();
}

void OsTableView::updateVisibleRows()
{
    auto source = m_dataSource.lock();
    if (!source)
        return;
    auto keepAlive = sharedAs<OsTableView>();
    auto delegate = m_delegate.lock();
    OsRect visible = bounds();
    std::set<OsIndexPath> wanted;
    std::set<int64_t> headers, footers;
    for (size_t s = 0; s < m_geometry.size(); ++s) {
        auto const& g = m_geometry[s];
        if (g.bottom <= visible.minY() || g.top >= visible.maxY())
            continue;
        if (g.headerHeight > 0 && g.top < visible.maxY() && g.top + g.headerHeight > visible.minY())
            headers.insert(int64_t(s));
        if (g.footerHeight > 0 && g.footerTop < visible.maxY() && g.footerTop + g.footerHeight > visible.minY())
            footers.insert(int64_t(s));
        auto first = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), visible.minY());
        size_t r = first == g.rowTops.begin() ? 0 : size_t(first - g.rowTops.begin()) - 1;
        for (; r < g.rowTops.size() && g.rowTops[r] < visible.maxY(); ++r)
            if (g.rowTops[r] + g.rowHeights[r] > visible.minY() && g.rowHeights[r] > 0)
                wanted.insert({ int64_t(s), int64_t(r) });
    }
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        if (m_swipedRow == it->first)
            hideSwipeActions();
        if (delegate)
            delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *it->second, it->first);
        enqueueCell(it->second);
        it = m_visibleCells.erase(it);
    }
    for (auto const& path : wanted) {
        OsRect frame = rectForRowAtIndexPath(path);
        auto found = m_visibleCells.find(path);
        if (found != m_visibleCells.end()) {
            found->second->setFrame(frame);
            continue;
        }
        auto cell = source->tableViewCellForRowAtIndexPath(*this, path);
        if (!cell) {
            OsTableViewDetail::log().error("The table view's data source returned no cell for section {} row {}", path.section, path.row());
            continue;
        }
        // A cell taken from the queue while measuring may still sit in it.
        for (auto& [identifier, queue] : m_cellQueues)
            std::erase(queue, cell);
        cell->setFrame(frame);
        cell->setSelected(m_selected.count(path) > 0, false);
        configureEditing(*cell, path);
        if (cell->superview().get() != this) {
            if (m_sectionIndexView && m_sectionIndexView->superview().get() == this)
                insertSubviewBelowSubview(cell, m_sectionIndexView);
            else
                addSubview(cell);
        }
        m_visibleCells[path] = cell;
        if (delegate)
            delegate->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, path);
    }
    auto placeSupplementary = [&](std::map<int64_t, std::shared_ptr<OsView>>& shown, std::set<int64_t> const& wantedSections, bool header) {
        for (auto it = shown.begin(); it != shown.end();) {
            if (wantedSections.count(it->first)) {
                ++it;
                continue;
            }
            it->second->removeFromSuperview();
            if (auto reusable = std::dynamic_pointer_cast<OsTableViewHeaderFooterView>(it->second); reusable && !reusable->reuseIdentifier().empty())
                m_headerFooterQueues[reusable->reuseIdentifier()].push_back(reusable);
            it = shown.erase(it);
        }
        for (auto section : wantedSections) {
            OsRect frame = header ? rectForHeaderInSection(section) : rectForFooterInSection(section);
            auto found = shown.find(section);
            if (found != shown.end()) {
                found->second->setFrame(frame);
                continue;
            }
            std::shared_ptr<OsView> view;
            if (delegate)
                view = header ? delegate->tableViewViewForHeaderInSection(*this, section) : delegate->tableViewViewForFooterInSection(*this, section);
            if (!view) {
                auto title = header ? source->tableViewTitleForHeaderInSection(*this, section) : source->tableViewTitleForFooterInSection(*this, section);
                if (!title)
                    continue;
                auto titled = OsTableViewHeaderFooterView::create();
                titled->textLabel()->setText(*title);
                view = titled;
            }
            view->setFrame(frame);
            addSubview(view);
            shown[section] = view;
        }
    };
    placeSupplementary(m_visibleHeaders, headers, true);
    placeSupplementary(m_visibleFooters, footers, false);
    if (m_sectionIndexView) {
        m_sectionIndexView->setFrame({ visible.maxX() - OsTableViewDetail::sectionIndexWidth, visible.minY(), OsTableViewDetail::sectionIndexWidth, visible.height() });
        bringSubviewToFront(m_sectionIndexView);
    }
}

void OsTableView::drawRect(OsGraphicsContext& context, OsRect const&)
{
    if (m_separatorStyle == OsTableViewCellSeparatorStyle::None)
        return;
    context.setFillColor(m_separatorColor.value_or(OsColor::separatorColor()));
    OsPoint offset = contentOffset();
    for (auto const& [path, cell] : m_visibleCells) {
        if (path.row() + 1 >= numberOfRowsInSection(path.section))
            continue; // no line under a section's last row
        OsRect frame = cell->frame();
        double left = frame.minX() + m_separatorInset.left;
        double right = frame.maxX() - m_separatorInset.right;
        context.fillRect({ left - offset.x, frame.maxY() - 0.5 - offset.y, std::max(0.0, right - left), 0.5 });
    }
}

// ---- Selection ----

std::optional<OsIndexPath> OsTableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    return *m_selected.begin();
}

void OsTableView::selectRowAtIndexPath(std::optional<OsIndexPath> path, bool animated, OsTableViewScrollPosition position)
{
    if (!path) {
        for (auto& p : indexPathsForSelectedRows())
            deselectRowAtIndexPath(p, animated);
        return;
    }
    if (path->section < 0 || path->section >= numberOfSections() || path->row() < 0 || path->row() >= numberOfRowsInSection(path->section))
        return;
    if (!multipleSelectionNow())
        for (auto& p : indexPathsForSelectedRows())
            if (p != *path)
                deselectRowAtIndexPath(p, animated);
    m_selected.insert(*path);
    if (auto cell = cellForRowAtIndexPath(*path))
        cell->setSelected(true, animated);
    if (position != OsTableViewScrollPosition::None)
        scrollToRowAtIndexPath(*path, position, animated);
}

void OsTableView::deselectRowAtIndexPath(OsIndexPath path, bool animated)
{
    m_selected.erase(path);
    if (auto cell = cellForRowAtIndexPath(path))
        cell->setSelected(false, animated);
}

void OsTableView::userSelect(OsIndexPath path)
{
    auto keepAlive = sharedAs<OsTableView>();
    bool allowed = m_editing ? m_allowsSelectionDuringEditing : m_allowsSelection;
    if (!allowed)
        return;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->tableViewShouldHighlightRowAtIndexPath(*this, path))
        return;
    if (auto cell = cellForRowAtIndexPath(path))
        cell->setHighlighted(true, false);
    if (delegate)
        delegate->tableViewDidHighlightRowAtIndexPath(*this, path);
    auto unhighlight = [&] {
        if (auto cell = cellForRowAtIndexPath(path))
            cell->setHighlighted(false, false);
        if (delegate)
            delegate->tableViewDidUnhighlightRowAtIndexPath(*this, path);
    };
    auto deselectWithDelegate = [&](OsIndexPath p) {
        std::optional<OsIndexPath> target = p;
        if (delegate)
            if (auto answer = delegate->tableViewWillDeselectRowAtIndexPath(*this, p))
                target = *answer;
        if (!target || !m_selected.count(*target))
            return;
        deselectRowAtIndexPath(*target, true);
        if (delegate)
            delegate->tableViewDidDeselectRowAtIndexPath(*this, *target);
    };
    if (m_selected.count(path) && multipleSelectionNow()) {
        unhighlight();
        deselectWithDelegate(path);
        return;
    }
    std::optional<OsIndexPath> target = path;
    if (delegate)
        if (auto answer = delegate->tableViewWillSelectRowAtIndexPath(*this, path))
            target = *answer;
    unhighlight();
    if (!target)
        return;
    if (!multipleSelectionNow())
        for (auto& p : indexPathsForSelectedRows())
            if (p != *target)
                deselectWithDelegate(p);
    selectRowAtIndexPath(*target, true, OsTableViewScrollPosition::None);
    if (delegate)
        delegate->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void OsTableView::handleTap(OsPoint point)
{
    auto keepAlive = sharedAs<OsTableView>();
    // Controls in a row (buttons, the edit and reorder controls, swipe
    // actions, the section index) act on their own.
    for (auto hit = hitTest(point, nullptr); hit && hit.get() != this; hit = hit->superview()) {
        if (std::dynamic_pointer_cast<OsControl>(hit) || std::dynamic_pointer_cast<OsTableViewCellEditControl>(hit)
            || std::dynamic_pointer_cast<OsTableViewCellReorderControl>(hit) || hit == m_sectionIndexView)
            return;
        if (auto cell = std::dynamic_pointer_cast<OsTableViewCell>(hit); cell && cell->m_standardAccessory && hit == cell->m_standardAccessory) {
            auto type = cell->accessoryType();
            if (type == OsTableViewCellAccessoryType::DetailButton || type == OsTableViewCellAccessoryType::DetailDisclosureButton) {
                if (auto path = indexPathForCell(*cell); path && delegate())
                    delegate()->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, *path);
                return;
            }
        }
    }
    // A tap elsewhere closes open swipe actions and delete confirmations.
    if (m_swipedRow) {
        hideSwipeActions();
        return;
    }
    for (auto const& [path, cell] : m_visibleCells) {
        if (cell->showingDeleteConfirmation()) {
            cell->hideDeleteConfirmation();
            if (auto d = delegate())
                d->tableViewDidEndEditingRowAtIndexPath(*this, path);
            return;
        }
    }
    if (auto path = indexPathForRowAtPoint(point))
        userSelect(*path);
}

// ---- Editing ----

bool OsTableView::canEditRow(OsIndexPath path)
{
    auto source = m_dataSource.lock();
    if (!source)
        return false;
    return source->tableViewCanEditRowAtIndexPath(*this, path).value_or(true);
}

bool OsTableView::canMoveRow(OsIndexPath path)
{
    auto source = m_dataSource.lock();
    if (!source || !source->respondsToMoveRow())
        return false;
    return source->tableViewCanMoveRowAtIndexPath(*this, path).value_or(true);
}

OsTableViewCellEditingStyle OsTableView::editingStyleForRow(OsIndexPath path)
{
    if (!canEditRow(path))
        return OsTableViewCellEditingStyle::None;
    if (auto delegate = m_delegate.lock())
        if (auto style = delegate->tableViewEditingStyleForRowAtIndexPath(*this, path))
            return *style;
    return OsTableViewCellEditingStyle::Delete;
}

void OsTableView::configureEditing(OsTableViewCell& cell, OsIndexPath path)
{
    cell.setEditing(m_editing, false);
    if (!m_editing) {
        cell.setEditingStyle(OsTableViewCellEditingStyle::None, false);
        cell.layoutIfNeeded();
        return;
    }
    bool canMove = canMoveRow(path);
    cell.setShowsReorderControl(canMove);
    cell.setEditingStyle(editingStyleForRow(path), canMove);
    std::weak_ptr<OsTableView> weakTable = sharedAs<OsTableView>();
    std::weak_ptr<OsTableViewCell> weakCell = cell.sharedAs<OsTableViewCell>();
    if (cell.m_editControl && !cell.m_editControl->hasTapActions()) {
        cell.m_editControl->addTapAction([weakTable, weakCell] {
            auto table = weakTable.lock();
            auto cell = weakCell.lock();
            auto path = table && cell ? table->indexPathForCell(*cell) : std::nullopt;
            if (!path)
                return;
            if (cell->editingStyle() == OsTableViewCellEditingStyle::Insert) {
                table->commitEditingStyle(OsTableViewCellEditingStyle::Insert, *path);
                return;
            }
            if (cell->showingDeleteConfirmation()) {
                cell->hideDeleteConfirmation();
                return;
            }
            std::string title = "Delete";
            if (auto delegate = table->delegate())
                if (auto custom = delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*table, *path))
                    title = *custom;
            cell->showDeleteConfirmation([weakTable, weakCell] {
                auto table = weakTable.lock();
                auto cell = weakCell.lock();
                auto path = table && cell ? table->indexPathForCell(*cell) : std::nullopt;
                if (!path)
                    return;
                cell->hideDeleteConfirmation();
                table->commitEditingStyle(OsTableViewCellEditingStyle::Delete, *path);
            });
            cell->m_deleteConfirmation->setTitle(title);
        });
    }
    if (cell.m_reorderControl && cell.m_reorderControl->gestureRecognizers().empty()) {
        auto pan = OsPanGestureRecognizer::create([weakTable, weakCell](OsGestureRecognizer& recognizer) {
            auto table = weakTable.lock();
            auto cell = weakCell.lock();
            if (!table || !cell || recognizer.state() != OsGestureRecognizerState::Ended)
                return;
            if (auto path = table->indexPathForCell(*cell))
                table->moveRowByReorderControl(*path, recognizer.locationInView(table.get()));
        });
        cell.m_reorderControl->addGestureRecognizer(pan);
    }
    // The controls are in place before the next touch.
    cell.layoutIfNeeded();
}

void OsTableView::setEditing(bool editing, bool animated)
{
    if (editing == m_editing)
        return;
    hideSwipeActions();
    m_editing = editing;
    // Selections of one mode do not carry into the other.
    for (auto& p : indexPathsForSelectedRows())
        deselectRowAtIndexPath(p, false);
    for (auto const& [path, cell] : m_visibleCells)
        configureEditing(*cell, path);
    (void)animated;
}

void OsTableView::commitEditingStyle(OsTableViewCellEditingStyle style, OsIndexPath path)
{
    auto keepAlive = sharedAs<OsTableView>();
    auto source = m_dataSource.lock();
    if (source && source->respondsToCommitEditingStyle())
        source->tableViewCommitEditingStyleForRowAtIndexPath(*this, style, path);
}

bool OsTableView::moveRowByReorderControl(OsIndexPath from, OsPoint to)
{
    auto keepAlive = sharedAs<OsTableView>();
    if (!m_editing || !canMoveRow(from))
        return false;
    auto proposed = indexPathForRowAtPoint(to);
    if (!proposed) {
        // Past the end: the last place of the last section.
        if (numberOfSections() == 0)
            return false;
        int64_t last = numberOfSections() - 1;
        proposed = OsIndexPath { last, std::max<int64_t>(0, numberOfRowsInSection(last) - (from.section == last ? 1 : 0)) };
        if (to.y < 0)
            proposed = OsIndexPath { 0, 0 };
    }
    OsIndexPath target = *proposed;
    if (auto delegate = m_delegate.lock())
        if (auto answer = delegate->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*this, from, *proposed))
            target = *answer;
    if (target == from)
        return false;
    auto source = m_dataSource.lock();
    if (!source || !source->respondsToMoveRow())
        return false;
    source->tableViewMoveRowAtIndexPathToIndexPath(*this, from, target);
    auto status = moveRowAtIndexPath(from, target);
    if (!status) {
        reloadData();
        layoutIfNeeded();
    }
    return true;
}

// ---- Swipe actions ----

std::shared_ptr<OsSwipeActionsConfiguration> OsTableView::swipeConfigurationForRow(OsIndexPath path, bool leading)
{
    auto delegate = m_delegate.lock();
    if (delegate) {
        auto answer = leading ? delegate->tableViewLeadingSwipeActionsConfigurationForRowAtIndexPath(*this, path)
                              : delegate->tableViewTrailingSwipeActionsConfigurationForRowAtIndexPath(*this, path);
        if (answer)
            return *answer;
    }
    if (leading)
        return nullptr;
    // Swipe to delete, for rows the data source lets the user delete.
    auto source = m_dataSource.lock();
    if (!source || !source->respondsToCommitEditingStyle() || editingStyleForRow(path) != OsTableViewCellEditingStyle::Delete)
        return nullptr;
    std::string title = "Delete";
    if (delegate)
        if (auto custom = delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, path))
            title = *custom;
    std::weak_ptr<OsTableView> weak = sharedAs<OsTableView>();
    auto action = OsContextualAction::contextualActionWithStyle(OsContextualActionStyle::Destructive, title,
        [weak, path](OsContextualAction&, OsView&, OsContextualAction::Completion completion) {
            if (auto self = weak.lock())
                self->commitEditingStyle(OsTableViewCellEditingStyle::Delete, path);
            completion(true);
        });
    return OsSwipeActionsConfiguration::configurationWithActions({ action });
}

bool OsTableView::showSwipeActionsForRowAtIndexPath(OsIndexPath path, bool leading)
{
    auto keepAlive = sharedAs<OsTableView>();
    if (m_editing)
        return false;
    hideSwipeActions();
    auto configuration = swipeConfigurationForRow(path, leading);
    if (!configuration || configuration->actions().empty())
        return false;
    auto cell = cellForRowAtIndexPath(path);
    if (!cell)
        return false;
    if (auto delegate = m_delegate.lock())
        delegate->tableViewWillBeginEditingRowAtIndexPath(*this, path);
    m_swipedRow = path;
    m_swipedLeading = leading;
    m_swipeConfiguration = configuration;
    auto strip = OsView::create({ 0, 0, swipeActionWidth * double(configuration->actions().size()), cell->bounds().height() });
    strip->setAccessibilityIdentifier("swipe-actions");
    double x = 0;
    std::weak_ptr<OsTableView> weak = keepAlive;
    for (auto const& action : configuration->actions()) {
        auto button = OsButton::create(action->title().value_or(""), { x, 0, swipeActionWidth, cell->bounds().height() });
        button->setBackgroundColor(action->backgroundColor());
        button->setTitleColor(OsColor::whiteColor());
        std::weak_ptr<OsContextualAction> weakAction = action;
        button->addAction([weak, weakAction](OsButton&) {
            auto self = weak.lock();
            auto action = weakAction.lock();
            if (self && action)
                self->performSwipeAction(action);
        });
        strip->addSubview(button);
        x += swipeActionWidth;
    }
    cell->m_swipeActionsView = strip;
    cell->addSubview(strip);
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    return true;
}

void OsTableView::performSwipeAction(std::shared_ptr<OsContextualAction> const& action)
{
    auto keepAlive = sharedAs<OsTableView>();
    if (!action || !m_swipedRow)
        return;
    auto cell = cellForRowAtIndexPath(*m_swipedRow);
    std::shared_ptr<OsView> source = cell && cell->m_swipeActionsView ? cell->m_swipeActionsView : std::shared_ptr<OsView>(keepAlive);
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<OsTableView> weak = keepAlive;
    auto swiped = m_swipedRow;
    OsContextualAction::Completion completion = [weak, done, swiped](bool) {
        // Once, however often the handler calls it.
        if (*done)
            return;
        *done = true;
        if (auto self = weak.lock(); self && self->m_swipedRow == swiped)
            self->hideSwipeActions();
    };
    if (action->handler())
        action->handler()(*action, *source, completion);
    else
        completion(false);
}

bool OsTableView::performSwipeActionWithTitle(std::string const& title)
{
    if (!m_swipeConfiguration)
        return false;
    for (auto const& action : m_swipeConfiguration->actions())
        if (action->title() == title) {
            performSwipeAction(action);
            return true;
        }
    return false;
}

void OsTableView::hideSwipeActions()
{
    if (!m_swipedRow)
        return;
    auto path = *m_swipedRow;
    m_swipedRow.reset();
    m_swipeConfiguration.reset();
    if (auto cell = cellForRowAtIndexPath(path); cell && cell->m_swipeActionsView) {
        cell->m_swipeActionsView->removeFromSuperview();
        cell->m_swipeActionsView.reset();
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }
    if (auto delegate = m_delegate.lock())
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, path);
}

void OsTableView::handleSwipePan()
{
    auto keepAlive = sharedAs<OsTableView>();
    auto state = m_swipePan->state();
    if (state == OsGestureRecognizerState::Began) {
        OsPoint t = m_swipePan->translationInView(this);
        OsPoint now = m_swipePan->locationInView(this);
        m_panRow = indexPathForRowAtPoint({ now.x - t.x, now.y - t.y });
        return;
    }
    if (state != OsGestureRecognizerState::Ended || !m_panRow)
        return;
    auto path = *m_panRow;
    m_panRow.reset();
    double dx = m_swipePan->translationInView(this).x;
    if (std::abs(dx) < OsTableViewDetail::swipeRevealDistance)
        return;
    bool leading = dx > 0;
    if (m_swipedRow) {
        // A swipe back closes the open actions.
        if (*m_swipedRow == path && leading != m_swipedLeading) {
            hideSwipeActions();
            return;
        }
        hideSwipeActions();
    }
    if (!showSwipeActionsForRowAtIndexPath(path, leading))
        return;
    if (std::abs(dx) >= bounds().width() * OsTableViewDetail::fullSwipeFraction && m_swipeConfiguration
        && m_swipeConfiguration->performsFirstActionWithFullSwipe())
        performSwipeAction(m_swipeConfiguration->actions().front());
}

void OsTableView::setDragDelegate(std::weak_ptr<OsTableViewDragDelegate> delegate)
{
    m_dragDelegate = std::move(delegate);
}

void OsTableView::setDropDelegate(std::weak_ptr<OsTableViewDropDelegate> delegate)
{
    m_dropDelegate = std::move(delegate);
}

bool OsTableView::hasActiveDrag() const
{
    return m_dragController && m_dragController->hasActiveDrag();
}

bool OsTableView::hasActiveDrop() const
{
    return m_dragController && m_dragController->hasActiveDrop();
}

bool OsTableView::moveRowByDrag(OsIndexPath from, OsPoint to)
{
    auto keepAlive = sharedAs<OsTableView>();
    if (!canMoveRow(from))
        return false;
    auto proposed = indexPathForRowAtPoint(to);
    if (!proposed) {
        if (numberOfSections() == 0)
            return false;
        int64_t last = numberOfSections() - 1;
        proposed = to.y < 0 ? OsIndexPath { 0, 0 }
                            : OsIndexPath { last, std::max<int64_t>(0, numberOfRowsInSection(last) - (from.section == last ? 1 : 0)) };
    }
    OsIndexPath target = *proposed;
    if (auto delegate = m_delegate.lock())
        if (auto answer = delegate->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*this, from, *proposed))
            target = *answer;
    auto source = m_dataSource.lock();
    if (target == from || !source || !source->respondsToMoveRow())
        return false;
    source->tableViewMoveRowAtIndexPathToIndexPath(*this, from, target);
    if (!moveRowAtIndexPath(from, target)) {
        reloadData();
        layoutIfNeeded();
    }
    return true;
}

bool OsTableView::gestureRecognizerShouldBegin(OsGestureRecognizer& recognizer)
{
    if (m_dragController && &recognizer == m_dragController->recognizer().get())
        return m_dragController->prepareDrag();
    auto* pan = dynamic_cast<OsPanGestureRecognizer*>(&recognizer);
    if (pan && (pan == panGestureRecognizer().get() || pan == m_swipePan.get())) {
        if (m_dragController && m_dragController->claimsTouches())
            return false;
        OsPoint t = pan->translationInView(this);
        OsPoint now = pan->locationInView(this);
        // A drag that starts on a reorder control belongs to it.
        for (auto hit = hitTest({ now.x - t.x, now.y - t.y }, nullptr); hit && hit.get() != this; hit = hit->superview())
            if (std::dynamic_pointer_cast<OsTableViewCellReorderControl>(hit))
                return false;
        // The table scrolls up and down; sideways drags are swipes (none in
        // edit mode).
        if (pan == panGestureRecognizer().get())
            return std::abs(t.y) >= std::abs(t.x);
        if (m_editing)
            return false;
    }
    return OsScrollView::gestureRecognizerShouldBegin(recognizer);
}

void OsTableView::appendDumpAttributes(std::string& out) const
{
    OsScrollView::appendDumpAttributes(out);
    int64_t total = 0;
    for (auto c : m_counts)
        total += c;
    out += " sections=" + std::to_string(m_counts.size()) + " rows=" + std::to_string(total);
    if (m_editing)
        out += " editing";
}

// ---- Table view controller ----

std::shared_ptr<OsTableViewController> OsTableViewController::create(OsTableViewStyle style)
{
    return std::shared_ptr<OsTableViewController>(new OsTableViewController(style));
}

void OsTableViewController::loadView()
{
    auto table = OsTableView::create(OsScreen::mainScreen()->bounds(), m_style);
    table->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    setTableView(table);
}

std::shared_ptr<OsTableView> OsTableViewController::tableView()
{
    return std::dynamic_pointer_cast<OsTableView>(view());
}

void OsTableViewController::setTableView(std::shared_ptr<OsTableView> table)
{
    setView(table);
    if (!table)
        return;
    auto self = sharedAs<OsTableViewController>();
    table->setDelegate(std::static_pointer_cast<OsTableViewDelegate>(self));
    table->setDataSource(std::static_pointer_cast<OsTableViewDataSource>(self));
}

void OsTableViewController::viewWillAppear(bool animated)
{
    OsViewController::viewWillAppear(animated);
    if (!m_clearsSelectionOnViewWillAppear || !isViewLoaded())
        return;
    if (auto table = tableView())
        for (auto& path : table->indexPathsForSelectedRows())
            table->deselectRowAtIndexPath(path, animated);
}

std::shared_ptr<OsTableViewCell> OsTableViewController::tableViewCellForRowAtIndexPath(OsTableView& table, OsIndexPath path)
{
    return table.dequeueReusableCellWithIdentifier("Cell", path);
}
