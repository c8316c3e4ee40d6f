// The content view controller's placement of the loader views: the
// continuous-scroll offsets, the paged constraints, the current-location
// handling, the host view's insets, labels, colours and header frame.

#include "BookContentViewController.h"

#include "BookContentHostEnvironmentProviding.h"
#include "BookContentHostView.h"
#include "BookContentInteractor.h"
#include "BookContentLayoutController.h"
#include "BookContentLayoutProviding.h"
#include "BookContentViewEventHandling.h"
#include "BookEPUBLocalizedString.h"
#include "BookPaginationEntity.h"
#include "BookmarkPaginationEntity.h"
#include "ChromeStateController.h"
#include "ConstraintIdentifiers.h"
#include "ContentLoaderView.h"
#include "DocumentPaginationEntity.h"
#include "InfoBarFrameProvider.h"
#include "LocationProviding.h"
#include "OsDispatch.h"
#include "OsLabel.h"
#include "OsLayer.h"
#include "OsLayoutConstraint.h"
#include "PageNumberProviding.h"
#include "Paginating.h"
#include "ReadingSettingsProviding.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace {

void bcvcRemovePrefixedConstraints(OsView& view)
{
    auto matching = matchingIdentifier(view.constraints(), BookContentViewController::ConstraintPrefix);
    if (matching.empty())
        return;
    OsLayoutConstraint::deactivateConstraints(matching);
    view.removeConstraints(matching);
}

std::string bcvcSizeText(OsSize size)
{
    auto number = [](double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text += '0';
        return text;
    };
    return "(" + number(size.width) + ", " + number(size.height) + ")";
}

std::string bcvcPointText(OsPoint point) { return bcvcSizeText({ point.x, point.y }); }

std::vector<OsColor> const& bcvcDebugPalette()
{
    static std::vector<OsColor> palette = [] {
        return std::vector<OsColor> {
            OsColor::colorWithRGBA(50 / 255.0, 173 / 255.0, 230 / 255.0), // cyan
            OsColor::systemIndigoColor(),
            OsColor::colorWithRGBA(0, 199 / 255.0, 190 / 255.0), // mint
            OsColor::systemTealColor(),
            OsColor::colorWithRGBA(0.35, 0.1, 0.5), // dark purple
            OsColor::colorWithRGBA(0.6, 0.1, 0.35), // dark pink
            OsColor::colorWithRGBA(0.0, 0.35, 0.4), // dark teal
            OsColor::colorWithRGBA(0.55, 0.45, 0.0), // dark yellow
        };
    }();
    return palette;
}

} // namespace

// MARK: Continuous-scroll offsets

bool BookContentViewController::adjustUberScrollOffsets(Location const& location)
{
    auto container = uberScrollContainer();
    auto offset = container->offset(location);
    if (!offset) {
        m_log.error("Failed to get #uberScrollContainer.offset(for: {})", location.description());
        return false;
    }
    m_log.debug("Adjusting #uberScroll scroll offsets for location: {} to offset:{}", location.description(), bcvcPointText(*offset));
    m_updateLocationOnScroll = false;
    container->OsScrollView::setContentOffset(*offset, false);
    container->layoutDocuments();
    scrollContainerView()->layoutIfNeeded();
    container->layoutIfNeeded();
    m_updateLocationOnScroll = true;
    return true;
}

void BookContentViewController::reportUberScrollLocation(bool isLocationFulfillment)
{
    auto container = uberScrollContainer();
    m_uberScrollLastOffset = container->contentOffset();
    if (!m_updateLocationOnScroll)
        return;
    auto location = container->location(m_uberScrollLastOffset);
    if (!location)
        return;
    if (m_contentEventHandler)
        m_contentEventHandler->contentViewDidScroll(*location, isLocationFulfillment);
}

void BookContentViewController::uberScrollContainerWillBeginDragging(UberScrollContainerView&) { m_updateLocationOnScroll = true; }

void BookContentViewController::uberScrollContainerDidScroll(UberScrollContainerView& container)
{
    if (!m_updateLocationOnScroll) {
        m_log.debug("updateLocationOnScroll is false. Skipping all work in `{}", "uberScrollContainerDidScroll(_:)");
        return;
    }
    container.layoutDocuments();
    reportUberScrollLocation(false);
}

void BookContentViewController::uberScrollContainerDidUpdateOffsetMap(UberScrollContainerView& container,
    std::map<int64_t, OsPoint> const& oldOffsetMap, OsPoint oldContentOffset)
{
    if (oldOffsetMap.empty()) {
        m_log.debug("old offset map was empty -- we're likely initing. Bailing out to avoid infinite loop");
        return;
    }
    auto location = m_contentLayoutController->currentLocationProvider()->currentLocation();
    int64_t ordinal = location.documentOrdinal();
    auto inside = container.offsetInDocument(ordinal, oldOffsetMap, oldContentOffset, false);
    if (!inside) {
        std::string map;
        for (auto const& [key, point] : oldOffsetMap)
            map += (map.empty() ? "" : ", ") + std::to_string(key) + ": " + bcvcPointText(point);
        m_log.error("Failed to get offset into document ordinal {} in map [{}]", ordinal, map);
        return;
    }
    auto start = container.startOffset(ordinal, std::nullopt);
    if (!start) {
        m_log.error("Failed to get newOffset for location: {}", location.description());
        return;
    }
    OsPoint newOffset;
    if (container.orientation() == ContentScrollSupportScrollOrientation::vertical) {
        newOffset = { 0, start->y + inside->y };
        if (inside->y < 0) {
            m_log.info("Offset into document {} was determined to be less than `0` ({}) -- ignoring adjusting for it", ordinal, inside->y);
            newOffset.y = start->y;
        }
    } else {
        newOffset = { start->x + inside->x, 0 };
        if (inside->x < 0) {
            m_log.info("Offset into document {} was determined to be less than `0` ({}) -- ignoring adjusting for it", ordinal, inside->x);
            newOffset.x = start->x;
        }
    }
    m_log.info("Adjusting offset to {} offsetInDocument: {} newStartOfDocument: {}", bcvcPointText(newOffset), bcvcPointText(*inside),
        bcvcPointText(*start));
    m_updateLocationOnScroll = false;
    m_log.debug("uberScrollContainerDidUpdateOffsetMap #uberScroll setting offset:{}", bcvcPointText(newOffset));
    container.OsScrollView::setContentOffset(newOffset, false);
    container.layoutDocuments();
    if (m_failedLocation && container.state().startOffsetMap.count(m_failedLocation->documentOrdinal())) {
        auto failed = *m_failedLocation;
        m_log.notice("Attempting to show previously failed location: {} as we now have a startOffset for {}", failed.description(),
            failed.documentOrdinal());
        m_failedLocation.reset();
        adjustUberScrollOffsets(failed);
    }
}

void BookContentViewController::trackUberScrollViews(std::vector<std::shared_ptr<ContentLoaderView>> const& views, OsView& holder)
{
    for (auto const& loaderView : views) {
        auto view = loaderView->view();
        if (!view)
            continue;
        bcvcRemovePrefixedConstraints(*view);
        view->setTranslatesAutoresizingMaskIntoConstraints(true);
        if (auto superview = view->superview(); superview && superview.get() != &holder)
            view->removeFromSuperview();
        if (!view->superview())
            holder.addSubview(view);
    }
    auto container = uberScrollContainer();
    container->updateTrackedViews(views);
    container->layoutDocuments();
}

// MARK: Visible content

void BookContentViewController::updateVisibleContentViews(std::vector<std::shared_ptr<ContentLoading>> const& loaders, bool forceLayout)
{
    std::vector<std::shared_ptr<ContentLoaderView>> loaderViews;
    std::vector<std::shared_ptr<OsView>> views;
    for (auto const& loader : loaders) {
        auto contentView = loader ? loader->contentView() : nullptr;
        auto view = contentView ? contentView->view() : nullptr;
        if (!view)
            continue;
        loaderViews.push_back(contentView);
        views.push_back(view);
    }
    auto container = contentContainerView();
    if (!container)
        return;
    auto subviews = container->subviews();
    std::vector<std::shared_ptr<OsView>> added, removed;
    for (auto const& view : views)
        if (std::find(subviews.begin(), subviews.end(), view) == subviews.end())
            added.push_back(view);
    for (auto const& subview : subviews)
        if (std::find(views.begin(), views.end(), subview) == views.end())
            removed.push_back(subview);
    bool unchanged = (added.empty() && removed.empty()) || views == subviews;
    if (!forceLayout && unchanged && m_adjustingForFirstPage == m_contentLayoutController->adjustContentForFirstPageVisbility()) {
        m_log.debug("No added or removed views -- bailing out on updating current views");
        if (DebugContentLayout())
            for (auto const& view : views)
                addDebugLayer(*view);
        container->setNeedsLayout();
        container->layoutIfNeeded();
        return;
    }
    for (auto const& view : removed)
        view->removeFromSuperview();
    for (auto const& view : added) {
        m_log.notice("#reuse #fontReg #loadingStatus adding subview:{}", view->className());
        if (view->superview())
            view->removeFromSuperview();
        if (view->alpha() == 0)
            OsView::animateWithDuration(0.2, 0.25, 0, [view] { view->setAlpha(1); }, {});
        container->addSubview(view);
        container->sendSubviewToBack(view);
    }
    layoutContentViews(loaderViews, *container, m_layout);
    if (DebugContentLayout())
        for (auto const& view : views)
            addDebugLayer(*view);
    container->setNeedsLayout();
    container->layoutIfNeeded();
}

void BookContentViewController::layoutContentViews(std::vector<std::shared_ptr<ContentLoaderView>> const& loaderViews, OsView& container,
    BEBookLayoutMode mode)
{
    auto provider = currentLayoutProvider();
    if (!provider)
        return;
    bool fixedLayout = provider->fixedLayoutSize().has_value();
    OsSize size = provider->contentSize();
    double gutter = provider->gutterWidth();
    auto book = m_paginatingService ? m_paginatingService->bookPaginationEntity() : nullptr;
    bool rightToLeft = book && book->navigationDirection() == BookNavigationDirection::rightToLeft;
    bool firstPageAlone = m_contentLayoutController->adjustContentForFirstPageVisbility();
    m_adjustingForFirstPage = firstPageAlone;
    bcvcRemovePrefixedConstraints(container);
    if (isScroll(mode)) {
        trackUberScrollViews(loaderViews, container);
        return;
    }
    std::vector<std::shared_ptr<OsView>> views;
    for (auto const& loaderView : loaderViews)
        if (auto view = loaderView->view())
            views.push_back(view);
    std::vector<std::shared_ptr<OsLayoutConstraint>> constraints;
    size_t count = views.size();
    for (size_t i = 0; i < count; ++i) {
        auto const& view = views[i];
        bcvcRemovePrefixedConstraints(*view);
        if (auto superview = view->superview(); superview.get() != &container) {
            if (superview)
                view->removeFromSuperview();
            if (!view->superview()) {
                container.addSubview(view);
                container.sendSubviewToBack(view);
            }
        }
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        bool first = i == 0;
        bool last = i + 1 == count;
        bool leads = (first && !rightToLeft) || (last && rightToLeft);
        bool trails = (last && !rightToLeft) || (first && rightToLeft);
        if (leads) {
            if (fixedLayout)
                constraints.push_back(view->leadingAnchor().constraintGreaterThanOrEqualToAnchor(container.leadingAnchor(), gutter));
            else if (!(firstPageAlone && !rightToLeft))
                constraints.push_back(view->leadingAnchor().constraintEqualToAnchor(container.leadingAnchor(), gutter));
        }
        if (trails) {
            if (fixedLayout)
                constraints.push_back(view->trailingAnchor().constraintLessThanOrEqualToAnchor(container.trailingAnchor(), -gutter));
            else if (!(firstPageAlone && rightToLeft))
                constraints.push_back(view->trailingAnchor().constraintEqualToAnchor(container.trailingAnchor(), -gutter));
        }
        if (!first) {
            auto const& previous = views[i - 1];
            if (rightToLeft)
                constraints.push_back(view->trailingAnchor().constraintEqualToAnchor(previous->leadingAnchor(), -gutter));
            else
                constraints.push_back(view->leadingAnchor().constraintEqualToAnchor(previous->trailingAnchor(), gutter));
            constraints.push_back(view->widthAnchor().constraintEqualToAnchor(previous->widthAnchor(), 1));
        }
        if (provider->columnCount() == 1 || fixedLayout || firstPageAlone) {
            auto width = view->widthAnchor().constraintEqualToConstant(size.width);
            width->setPriority(750);
            constraints.push_back(width);
        }
        if (!fixedLayout) {
            constraints.push_back(view->heightAnchor().constraintEqualToConstant(size.height));
        } else {
            auto height = view->heightAnchor().constraintLessThanOrEqualToConstant(size.height);
            height->setPriority(250);
            constraints.push_back(height);
            double ratio = size.height > 0 ? size.width / size.height : 1;
            constraints.push_back(view->widthAnchor().constraintEqualToAnchor(view->heightAnchor(), ratio));
        }
        constraints.push_back(view->centerYAnchor().constraintEqualToAnchor(container.centerYAnchor()));
    }
    for (auto const& constraint : constraints)
        withIdentifier(constraint, ConstraintPrefix);
    OsLayoutConstraint::activateConstraints(constraints);
    updateInfoBarFrame();
    container.setNeedsUpdateConstraints();
    container.layoutIfNeeded();
}

void BookContentViewController::currentLocationDidChange(Location const& location)
{
    refreshPageNumberLabels();
    bool requestedMove = location.isRequestedPageChange() || location.requestedLocationRect().has_value();
    if (requestedMove && isScroll(m_layout) && m_uberScrollContainer) {
        m_log.debug("#requestedPageChange #uberScroll adjustScrollOffsetsFor: {} #requestedPageChange {}", location.description(), true);
        if (adjustUberScrollOffsets(location)) {
            m_failedLocation.reset();
            reportUberScrollLocation(true);
        } else {
            m_failedLocation = location;
            m_log.error("We failed adjust the scrollView for the location {} -- we're likely showing the wrong location. We will try again on map update",
                location.description());
        }
    } else if (!isScroll(m_layout) && m_adjustingForFirstPage != m_contentLayoutController->adjustContentForFirstPageVisbility()) {
        m_log.info("Not in scroll layout but forcing layout update\n    adjustingForFirstPage {} !=     layoutController.adjustingForFirstPage {}.",
            m_adjustingForFirstPage, m_contentLayoutController->adjustContentForFirstPageVisbility());
        updateVisibleContentViews(m_contentLayoutController->currentVisibleContent().loaders, true);
    } else if (m_failedLocation) {
        m_log.notice("We have a failed location but we've updated to {} -- clearing failed location", location.description());
        m_failedLocation.reset();
    }
    if (m_axCurrentLocation
        && (m_axCurrentLocation->documentOrdinal() != location.documentOrdinal() || m_axCurrentLocation->pageOffset() != location.pageOffset())) {
        std::weak_ptr<BookContentViewController> weakSelf = self();
        OsDispatchQueue::main()->after(OsSeconds(0.15), [weakSelf, location] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto loader = self->rdaxLoaderForCurrentLocation();
            if (!loader)
                return;
            double page = self->m_pageNumberProvider ? double(self->m_pageNumberProvider->pageNumber(location.pageLocation())) : 0;
            loader->updateAccessibilityValue({ ContentLoadingAccessibilityKeys::Kind::currentPage, OsValue(page) });
            bool bookmarked = false;
            auto book = self->m_paginatingService ? self->m_paginatingService->bookPaginationEntity() : nullptr;
            if (auto document = book ? book->documentFor(location.documentOrdinal()) : nullptr)
                for (auto const& bookmark : document->bookmarkEntities())
                    bookmarked = bookmarked || (bookmark && bookmark->pageOffsets().count(location.pageOffset()));
            loader->updateAccessibilityValue({ ContentLoadingAccessibilityKeys::Kind::bookmarks, OsValue(bookmarked) });
        });
    }
    m_axCurrentLocation = location;
}

void BookContentViewController::updateHostViewInsets(std::shared_ptr<BookContentHostView> hostView, std::optional<double> contentTopInset,
    std::optional<double> contentBottomInset, std::optional<double> pageLabelHeight, std::optional<double> pageLabelBottomInset)
{
    auto provider = currentLayoutProvider();
    if (!provider)
        return;
    auto host = hostView ? hostView : m_hostView;
    bool vertical = m_layout == BEBookLayoutMode::verticalScroll;
    double hostBottom = m_contentHostEnvironmentProvider ? m_contentHostEnvironmentProvider->hostInsets().bottom : 0;
    host->setContentTopInset(contentTopInset.value_or(provider->contentContainerTopInset()));
    host->setContentBottomInset(contentBottomInset.value_or(vertical ? 0 : provider->contentContainerBottomInset()));
    host->setPageLabelHeight(pageLabelHeight.value_or(provider->pageLabelHeight()));
    host->setPageLabelBottomInset(pageLabelBottomInset.value_or(vertical ? hostBottom : 0));
    host->layoutIfNeeded();
}

void BookContentViewController::addDebugLayer(OsView& view)
{
    auto layer = OsLayer::create();
    m_debugLayers.push_back(layer);
    layer->setFrame(view.bounds());
    view.layer()->addSublayer(layer);
    layer->setBackgroundColor(OsColor::clearColor());
    layer->setBorderWidth(1);
    static std::mutex randomMutex;
    static std::mt19937 random { std::random_device {}() };
    auto const& palette = bcvcDebugPalette();
    std::lock_guard lock(randomMutex);
    layer->setBorderColor(palette[std::uniform_int_distribution<size_t>(0, palette.size() - 1)(random)]);
}

void BookContentViewController::viewDidLayoutSubviews()
{
    OsViewController::viewDidLayoutSubviews();
    for (auto const& layer : m_debugLayers)
        if (auto superlayer = layer->superlayer())
            layer->setFrame(superlayer->bounds());
}

// MARK: Host-view appearance

void BookContentViewController::updateHostViewAppearance(std::shared_ptr<BookContentLayoutProviding> layoutProvider,
    std::shared_ptr<BookContentHostView> hostView, int64_t columnCount, bool useProviderColumnCount, std::optional<bool> useSeparateLabels)
{
    auto host = hostView ? hostView : m_hostView;
    auto provider = layoutProvider ? layoutProvider : currentLayoutProvider();
    if (!provider)
        return;
    int64_t columns = useProviderColumnCount ? provider->columnCount() : columnCount;
    bool separate = useSeparateLabels.value_or(m_pageNumberProvider && m_pageNumberProvider->useMultipleLabelsInTwoColumnLayout());
    host->configurePageLabels(columns, separate, provider->gutterWidth());
    auto settings = m_readingSettingsProvider.lock();
    if (!settings)
        return;
    auto theme = settings->currentTheme();
    auto style = theme.hasDarkBackground ? OsUserInterfaceStyle::Dark : OsUserInterfaceStyle::Light;
    for (auto const& container : { pagedModeView(), scrollContainerView() }) {
        container->setBackgroundColor(theme.backgroundColor);
        container->setOverrideUserInterfaceStyle(style);
    }
    double fontSize = settings ? settings->fontSize() : 10;
    host->applyTheme(theme, provider->layout() != BEBookLayoutMode::paged, fontSize);
}

void BookContentViewController::updateHostViewCornerRadius(BEBookLayoutMode mode, std::optional<PageTurnStyle> style)
{
    if (!style)
        return;
    m_hostView->layer()->setCornerRadius(!isScroll(mode) && *style == PageTurnStyle::slide ? 30 : 0);
}

void BookContentViewController::updatePageNumberLabels(std::shared_ptr<BookContentHostView> hostView, std::optional<PageLocation> pageLocation,
    bool useCurrentLocation, int64_t columnCount, bool useProviderColumnCount, std::optional<bool> useSeparateLabels)
{
    auto host = hostView ? hostView : m_hostView;
    PageLocation location = useCurrentLocation || !pageLocation ? m_contentLayoutController->currentLocationProvider()->currentLocation().pageLocation()
                                                                : *pageLocation;
    auto chrome = m_chromeStateController.lock();
    bool perPage = chrome && chrome->hidden() && !ChromeStateController::axNeedsChrome();
    auto holder = m_contentLayoutProviderProviding.lock();
    auto provider = holder ? holder->contentLayoutProvider() : nullptr;
    int64_t columns = 1;
    bool separate = false;
    if (!perPage) {
        columns = !holder ? 1 : useProviderColumnCount ? (provider ? provider->columnCount() : 1) : columnCount;
        separate = useSeparateLabels.value_or(m_pageNumberProvider && m_pageNumberProvider->useMultipleLabelsInTwoColumnLayout());
    }
    auto book = m_paginatingService ? m_paginatingService->bookPaginationEntity() : nullptr;
    auto document = book ? book->documentFor(location.documentOrdinal) : nullptr;
    auto finish = [&] { applyPageLabelDebugSuffix(*host, separate); };
    if (!document) {
        m_log.error("Failed to get associated document for ordinal {}", location.documentOrdinal);
        for (auto const& label : host->pageLabels())
            label->setText("");
        return finish();
    }
    if (holder && provider)
        host->configurePageLabels(columns, separate, provider->gutterWidth());
    std::string pageWord = bookEPUBLocalizedString("Page", "Accessibility input label for a page number");
    auto dress = [&](OsLabel& label) {
        label.sizeToFit();
        // The spoken input label is the one word; the frame is the capsule's.
        label.setAccessibilityHint(pageWord);
    };
    if (perPage) {
        auto labels = host->pageLabels();
        if (document->paginationDirection() == DocumentPaginationDirection::rightToLeft)
            std::reverse(labels.begin(), labels.end());
        int64_t base = m_pageNumberProvider ? m_pageNumberProvider->pageNumber(location) : location.pageOffset + 1;
        bool firstAlone = m_contentLayoutController->adjustContentForFirstPageVisbility();
        for (size_t i = 0; i < labels.size(); ++i) {
            auto const& label = labels[i];
            std::string text;
            if (!isScroll(m_layout)) {
                auto name = [&](int64_t number) { return m_pageNumberProvider ? m_pageNumberProvider->pageName(number) : std::to_string(number); };
                if (firstAlone) {
                    text = i == 0 ? std::string() : name(base + int64_t(i) - 1);
                } else {
                    text = name(base + int64_t(i));
                    if (DebugContentLayout())
                        text = std::to_string(location.documentOrdinal) + "-" + std::to_string(location.pageOffset) + " | "
                            + std::to_string(document->pageCount()) + " | " + text;
                }
            }
            label->setText(text);
            if (auto superview = label->superview())
                superview->setHidden(text.empty());
            dress(*label);
            label->setAccessibilityLabel(bookEPUBFormat(bookEPUBLocalizedString("Page %@", "Accessibility string for a page number"), { text }));
        }
        return finish();
    }
    auto const& labels = host->pageLabels();
    if (labels.empty()) {
        m_log.error("No page labels found, can't show content");
        return finish();
    }
    auto const& label = labels.back();
    int64_t number = m_pageNumberProvider ? m_pageNumberProvider->pageNumber(location) : location.pageOffset + 1;
    std::string name = m_pageNumberProvider ? m_pageNumberProvider->pageName(number) : std::to_string(number);
    std::string last = m_pageNumberProvider ? m_pageNumberProvider->lastPageNumber() : std::string();
    label->setText(bookEPUBFormat(
        bookEPUBLocalizedString("%@ of %@", "A chrome string for a page number, indicating how far along the user is in a book"), { name, last }));
    label->setAccessibilityLabel(bookEPUBFormat(
        bookEPUBLocalizedString("Page %@ of %@", "Accessibility string for a page number, indicating how far along the user is in a book"),
        { name, last }));
    if (auto superview = label->superview())
        superview->setHidden(false);
    dress(*label);
    finish();
}

void BookContentViewController::applyPageLabelDebugSuffix(BookContentHostView& host, bool useSeparateLabels)
{
    if (useSeparateLabels || !DebugContentLayout())
        return;
    auto provider = currentLayoutProvider();
    if (!provider || host.pageLabels().empty())
        return;
    auto const& label = host.pageLabels().back();
    label->setText(label->text() + " | " + bcvcSizeText(provider->availableSize()) + "-" + bcvcSizeText(provider->contentSize()) + "-"
        + std::to_string(provider->columnCount()) + "-" + std::to_string(provider->verticalCompression()) + "-"
        + std::string(descriptionOf(provider->layout())));
}

// MARK: Info bar

void BookContentViewController::observeInfoBarFrameProvider()
{
    auto provider = m_infoBarFrameProvider.lock();
    if (!provider) {
        m_cancellables.infoBarFrame.reset();
        return;
    }
    std::weak_ptr<BookContentViewController> weakSelf = self();
    m_cancellables.infoBarFrame = provider->infoBarFramePublisher().sink([weakSelf](OsRect frame) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_infoBarFrame = frame;
        self->updateInfoBarFrame();
    });
}

void BookContentViewController::updateInfoBarFrame()
{
    auto provider = m_infoBarFrameProvider.lock();
    if (!provider)
        return;
    OsRect converted = provider->convertInfoBarFrame(m_infoBarFrame, *m_hostView);
    if (converted.origin.y >= -5) {
        m_log.debug("Ignoring frame update with Y too close to content");
        return;
    }
    m_hostView->setHeaderFrame(converted);
}
