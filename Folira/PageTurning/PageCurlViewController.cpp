#include "PageCurlViewController.h"

#include "BookContentInteractor.h"
#include "BookContentLayoutController.h"
#include "BookContentViewController.h"
#include "ContentLoading.h"
#include "OsLayoutConstraint.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsWindow.h"
#include "BookContentLayoutProviding.h"
#include "BookPaginationEntity.h"
#include "DebugOptions.h"
#include "LocationControlling.h"
#include "LocationProviding.h"
#include "OsDispatch.h"
#include "OsGestureRecognizer.h"
#include "OsGraphicsContext.h"
#include "OsPanGestureRecognizer.h"
#include "OsTapGestureRecognizer.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "OsViewPropertyAnimator.h"
#include "PageCurlRenderer.h"
#include "PageTurnLog.h"
#include "Paginating.h"
#include "ReadingSettingsProviding.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

bool pageCurlSnapshotDebug()
{
    static bool const value = OsUserDefaults::standardUserDefaults()->boolForKey("kPageTurnSnapshotDebug");
    return value;
}

// Draws the curl over the pages while one runs: the outgoing page's
// picture rolled away from the page it uncovers (or the incoming page
// rolled back over the outgoing one).
class PageCurlOverlayView : public OsView {
public:
    static std::shared_ptr<PageCurlOverlayView> create(std::weak_ptr<OsPageViewController> controller)
    {
        auto view = std::shared_ptr<PageCurlOverlayView>(new PageCurlOverlayView);
        view->m_controller = std::move(controller);
        view->setUserInteractionEnabled(false);
        view->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
        return view;
    }
    void begin(OsImage outgoing, std::weak_ptr<OsView> live, bool forward, bool towardsRight, OsColor back)
    {
        m_outgoing = std::move(outgoing);
        m_live = std::move(live);
        m_forward = forward;
        m_towardsRight = towardsRight;
        m_back = back;
        m_active = true;
        m_incoming.reset();
        setNeedsDisplay();
    }
    void end()
    {
        m_active = false;
        m_outgoing = OsImage();
        m_incoming.reset();
        setNeedsDisplay();
    }
    void drawRect(OsGraphicsContext& context, OsRect const& bounds) override
    {
        auto controller = m_controller.lock();
        if (!m_active || !controller || !controller->isTransitioning() || m_outgoing.isEmpty())
            return;
        if (m_drawing)
            return;
        auto live = m_live.lock();
        if (!m_incoming && live) {
            // The live content beneath, without the curl layer over it
            // (which is drawn inside it).
            m_drawing = true;
            auto layer = controller->viewIfLoaded();
            bool hidden = layer && layer->isHidden();
            if (layer)
                layer->setHidden(true);
            m_incoming = live->snapshotImage();
            if (layer)
                layer->setHidden(hidden);
            m_drawing = false;
        }
        auto incoming = m_incoming;
        double progress = controller->transitionProgress();
        PageCurlRenderer curl;
        curl.backColor = m_back;
        if (m_forward || !incoming) {
            curl.front = m_outgoing;
            curl.under = incoming;
            curl.draw(context, bounds, progress, m_towardsRight);
        } else {
            curl.front = *incoming;
            curl.under = m_outgoing;
            curl.draw(context, bounds, 1 - progress, m_towardsRight);
        }
    }
    std::string className() const override { return "PageCurlOverlayView"; }

private:
    PageCurlOverlayView() : OsView(OsRect {}) { }
    std::weak_ptr<OsPageViewController> m_controller;
    OsImage m_outgoing;
    std::weak_ptr<OsView> m_live;
    bool m_forward { true };
    bool m_towardsRight { false };
    bool m_active { false };
    bool m_drawing { false };
    std::optional<OsImage> m_incoming;
    OsColor m_back { OsColor::whiteColor() };
    std::shared_ptr<OsDisplayLink> m_frames;

public:
    void followFrames(bool on)
    {
        if (m_frames) {
            m_frames->invalidate();
            m_frames.reset();
        }
        if (!on)
            return;
        std::weak_ptr<PageCurlOverlayView> weak = sharedAs<PageCurlOverlayView>();
        m_frames = OsDisplayLink::create([weak](OsDisplayLink& link) {
            if (auto self = weak.lock())
                self->setNeedsDisplay();
            else
                link.invalidate();
        });
        m_frames->addToRunLoop();
    }
};

} // namespace

std::shared_ptr<PageCurlViewController> PageCurlViewController::create(Input input)
{
    auto controller = std::shared_ptr<PageCurlViewController>(new PageCurlViewController);
    controller->m_input = std::move(input);
    auto provider = controller->m_input.contentLayoutProviderProviding.lock();
    auto layout = provider ? provider->contentLayoutProvider() : nullptr;
    controller->m_columns = layout ? std::max<int64_t>(layout->columnCount(), 1) : 1;
    controller->configure(OsPageViewControllerTransitionStyle::PageCurl, OsPageViewControllerNavigationOrientation::Horizontal,
        spineLocation(controller->m_columns, controller->isRightToLeft()), 0);
    controller->m_enabled = false;
    controller->setDataSource(std::static_pointer_cast<OsPageViewControllerDataSource>(controller));
    controller->setDelegate(std::static_pointer_cast<OsPageViewControllerDelegate>(controller));
    BEPageCurlConfig::shared().setPageCurlDelegate(std::static_pointer_cast<BEPageCurlDelegate>(controller));
    BEPageCurlConfig::shared().setTapAnimationDuration(DebugOptions::pageCurlTapAnimationDuration());
    return controller;
}

bool PageCurlViewController::isRightToLeft() const
{
    auto pagination = m_input.paginatingService ? m_input.paginatingService->bookPaginationEntity() : nullptr;
    return pagination && pagination->navigationDirection() == BookNavigationDirection::rightToLeft;
}

OsPageViewControllerSpineLocation PageCurlViewController::spineLocation(int64_t columns, bool rightToLeft)
{
    if (columns == 2)
        return OsPageViewControllerSpineLocation::Mid;
    return rightToLeft ? OsPageViewControllerSpineLocation::Max : OsPageViewControllerSpineLocation::Min;
}

int64_t PageCurlViewController::spreadStep(OsPageViewControllerNavigationDirection direction) const
{
    int64_t step = direction == OsPageViewControllerNavigationDirection::Forward ? 1 : -1;
    return isRightToLeft() ? -step : step;
}

bool PageCurlViewController::canNavigateInDirection(OsPageViewControllerNavigationDirection direction)
{
    if (!m_input.currentLocationProvider || !m_input.paginatingService)
        return true;
    auto current = m_input.currentLocationProvider->currentLocation();
    int64_t step = spreadStep(direction);
    if (step < 0 && current == m_input.paginatingService->firstLocation())
        return false;
    if (step > 0 && current == m_input.paginatingService->lastLocation())
        return false;
    return true;
}

OsPageViewControllerNavigationDirection PageCurlViewController::validateTapDirection(OsPageViewControllerNavigationDirection direction)
{
    auto settings = m_input.readingSettingsProvider.lock();
    if (settings && settings->bothMarginsAdvance())
        return isRightToLeft() ? OsPageViewControllerNavigationDirection::Reverse : OsPageViewControllerNavigationDirection::Forward;
    return direction;
}

double PageCurlViewController::turnAnimationDuration(bool interactive, double platformDuration)
{
    return interactive ? interactiveAnimationDuration() : BEPageCurlConfig::shared().tapAnimationDuration();
}

double PageCurlViewController::interactiveAnimationDuration() const
{
    OsPoint velocity {};
    if (auto pan = std::dynamic_pointer_cast<OsPanGestureRecognizer>(m_panGestureRecognizer))
        velocity = pan->velocityInView(viewIfLoaded().get());
    double a = std::abs(velocity.x);
    double byCase = 0.25;
    if (a >= 300 && a <= std::numeric_limits<double>::max())
        byCase = 0.1;
    else if (a >= 10 && a < 300)
        byCase = 0.15;
    double vard = 0.15 * std::pow(2.0, -a / 900) + 0.1;
    char x[32], y[32];
    std::snprintf(x, sizeof x, "%.2f", velocity.x);
    std::snprintf(y, sizeof y, "%.2f", velocity.y);
    PageCurlLogger().info("Curl velocity is {}, {}. Duration chosen by case: {}. vard: {}", x, y, byCase, vard);
    return DebugOptions::pageCurlInteractiveAnimationDuration();
}

void PageCurlViewController::updateCurlEnabled()
{
    auto settings = m_input.readingSettingsProvider.lock();
    auto source = m_input.contentLayoutProviderProviding.lock();
    if (!settings || !source)
        return;
    auto layout = source->contentLayoutProvider();
    m_enabled = settings->pageTurnStyle() == PageTurnStyle::curl && layout && layout->layout() == BEBookLayoutMode::paged;
    setGesturesEnabled(m_enabled);
}

void PageCurlViewController::setGesturesEnabled(bool enabled)
{
    for (auto const& recognizer : gestureRecognizers())
        recognizer->setEnabled(enabled);
    if (m_panGestureRecognizer)
        m_panGestureRecognizer->setEnabled(enabled);
    menuTapGesture()->setEnabled(enabled);
}

std::shared_ptr<OsGestureRecognizer> const& PageCurlViewController::menuTapGesture()
{
    if (!m_menuTapGesture) {
        std::weak_ptr<PageCurlViewController> weak = self();
        m_menuTapGesture = OsTapGestureRecognizer::create([weak](OsGestureRecognizer& recognizer) {
            if (auto strong = weak.lock())
                strong->menuTap(recognizer);
        });
    }
    return m_menuTapGesture;
}

std::shared_ptr<RDTapActionView> PageCurlViewController::tapActionView(OsPoint point) const
{
    auto v = viewIfLoaded();
    if (!v)
        return nullptr;
    for (auto const& candidate : m_tapActionViews) {
        if (!candidate)
            continue;
        auto local = candidate->convertPointFromView(point, v.get());
        if (candidate->bounds().contains(local))
            return candidate;
    }
    return nullptr;
}

void PageCurlViewController::menuTap(OsGestureRecognizer& recognizer)
{
    if (recognizer.state() != OsGestureRecognizerState::Ended)
        return;
    if (auto target = tapActionView(recognizer.locationInView(viewIfLoaded().get())))
        target->fireAction();
}

std::shared_ptr<SinglePageViewController> PageCurlViewController::makePage(std::shared_ptr<PageCurlViewModel> model)
{
    auto page = SinglePageViewController::create(m_input.pageBackgroundColor, curlHappenedPublisher());
    auto bounds = view()->bounds();
    OsRect column { 0, 0, bounds.size.width / double(m_columns), bounds.size.height };
    page->view()->setFrame(column);
    page->contentRect = column;
    page->viewModel = std::move(model);
    page->updateView();
    return page;
}

void PageCurlViewController::showSpread(std::optional<SpreadPaginationEntity> spread)
{
    if (!spread && m_input.locationController)
        spread = m_input.locationController->currentSpread();
    if (!spread)
        return;
    auto model = [&](std::optional<PageLocation> location) {
        auto m = PageCurlViewModel::create();
        m->location = location;
        m->spread = spread;
        m->live = true;
        return m;
    };
    auto columnLocation = [&](bool first) -> std::optional<PageLocation> {
        if (spread->columns.empty())
            return std::nullopt;
        return (first ? spread->columns.front() : spread->columns.back()).location();
    };
    std::vector<std::shared_ptr<OsViewController>> pages;
    if (m_columns == 1) {
        pages.push_back(makePage(model(spread->firstLocation())));
    } else {
        bool rtl = isRightToLeft();
        pages.push_back(makePage(model(columnLocation(!rtl))));
        pages.push_back(makePage(model(columnLocation(rtl))));
    }
    setViewControllers(std::move(pages), OsPageViewControllerNavigationDirection::Forward, false);
}

std::shared_ptr<OsViewController> PageCurlViewController::pageViewControllerViewControllerBeforeViewController(OsPageViewController&, OsViewController& page)
{
    return adjacentPage(page, OsPageViewControllerNavigationDirection::Reverse);
}

std::shared_ptr<OsViewController> PageCurlViewController::pageViewControllerViewControllerAfterViewController(OsPageViewController&, OsViewController& page)
{
    return adjacentPage(page, OsPageViewControllerNavigationDirection::Forward);
}

std::shared_ptr<OsViewController> PageCurlViewController::adjacentPage(OsViewController& given, OsPageViewControllerNavigationDirection direction)
{
    auto* page = dynamic_cast<SinglePageViewController*>(&given);
    if (!page)
        return nullptr;
    int64_t step = spreadStep(direction);
    auto const& vm = *page->viewModel;
    auto pagination = m_input.paginatingService ? m_input.paginatingService->bookPaginationEntity() : nullptr;
    auto fail = [&]() -> std::shared_ptr<OsViewController> {
        if (m_input.locationController)
            m_input.locationController->notifyIfAttemptedNavigationPastEnd();
        return nullptr;
    };
    if (!canNavigateInDirection(direction) || !pagination)
        return fail();
    auto next = PageCurlViewModel::create();
    auto const& spread = vm.spread;
    if (m_columns == 1) {
        if (m_pendingDestinationSpread) {
            auto target = *std::exchange(m_pendingDestinationSpread, std::nullopt);
            next->location = target.firstLocation();
            next->spread = target;
        } else {
            if (!spread || !spread->firstLocation())
                return fail();
            auto target = pagination->spreadOffsetBy(*spread, step);
            if (!target)
                return fail();
            next->location = target->firstLocation();
            next->spread = target;
        }
        next->live = true;
        return makePage(next);
    }
    if (!spread)
        return fail();
    auto columnAt = [&](SpreadPaginationEntity const& s, bool first) -> std::optional<PageLocation> {
        if (s.columns.empty())
            return std::nullopt;
        return (first ? s.columns.front() : s.columns.back()).location();
    };
    bool atFirst = vm.location == columnAt(*spread, true);
    bool atLast = vm.location == columnAt(*spread, false);
    if (step > 0 && atFirst) {
        next->location = columnAt(*spread, false);
        next->spread = spread;
        next->live = next->location.has_value();
    } else if (step > 0) {
        std::optional<SpreadPaginationEntity> target;
        if (m_pendingDestinationSpread)
            target = std::exchange(m_pendingDestinationSpread, std::nullopt);
        else if (spread->firstLocation())
            target = pagination->spreadOffsetBy(*spread, 1);
        if (!target)
            return fail();
        next->location = columnAt(*target, true);
        next->spread = target;
        next->live = false;
    } else if (atLast) {
        next->location = columnAt(*spread, true);
        next->spread = spread;
        next->live = next->location.has_value();
    } else {
        std::optional<SpreadPaginationEntity> target;
        if (m_pendingDestinationSpread)
            target = std::exchange(m_pendingDestinationSpread, std::nullopt);
        else if (spread->firstLocation())
            target = pagination->spreadOffsetBy(*spread, -1);
        if (!target)
            return fail();
        next->location = target->lastLocation();
        next->spread = target;
        next->live = false;
    }
    return makePage(next);
}

std::shared_ptr<OsView> PageCurlViewController::placeholder() const
{
    auto view = OsView::create(viewIfLoaded() ? viewIfLoaded()->bounds() : OsRect {});
    view->setBackgroundColor(pageCurlSnapshotDebug() ? OsColor::redColor() : m_input.pageBackgroundColor);
    return view;
}

OsRect PageCurlViewController::pageRect(SinglePageViewController const& page) const
{
    auto bounds = viewIfLoaded() ? viewIfLoaded()->bounds() : OsRect {};
    double width = bounds.size.width / double(m_columns);
    OsRect rect { bounds.origin.x, bounds.origin.y, width, bounds.size.height };
    auto const& pages = viewControllers();
    if (!pages.empty() && pages.back().get() == &page)
        rect.origin.x += width;
    return rect;
}

std::shared_ptr<OsView> PageCurlViewController::pageSnapshot(SinglePageViewController const& page)
{
    auto live = m_input.liveContentViewController.lock();
    auto currentSpread = m_input.locationController ? m_input.locationController->currentSpread() : std::nullopt;
    auto container = live && live->viewIfLoaded() && live->viewIfLoaded()->superview() ? live->viewIfLoaded()->superview()->superview() : nullptr;
    if (hasCurlAnimationsInFlightOrPending() || !page.viewModel->location || !currentSpread || !currentSpread->firstLocation() || !container)
        return placeholder();
    auto snapshot = m_columns == 1 ? container->snapshotViewAfterScreenUpdates(false)
                                   : container->resizableSnapshotViewFromRect(pageRect(page), false, OsEdgeInsets {});
    if (!snapshot) {
        PageCurlLogger().error("Producing placeholder view for no location");
        return placeholder();
    }
    return snapshot;
}

void PageCurlViewController::prepareOutgoingPage(SinglePageViewController& page)
{
    page.view()->setAlpha(1);
    page.viewModel->live = false;
    auto snapshot = pageSnapshot(page);
    auto holder = OsView::create(snapshot->bounds());
    holder->setBackgroundColor(OsColor::clearColor());
    holder->addSubview(snapshot);
    page.viewModel->realView = holder;
    auto bounds = view()->bounds();
    page.contentRect = { 0, 0, bounds.size.width / double(m_columns), bounds.size.height };
    page.columnSize = { bounds.size.width / double(m_columns), bounds.size.height };
    // The page keeps its snapshot while it curls.
    page.install(holder);
    page.curlBegan();
    PageCurlLogger().debug("willTransition for vc {} ->show snapshot of width {}",
        page.viewModel->location ? page.viewModel->location->description() : std::string("nil"), snapshot->bounds().size.width);
}

void PageCurlViewController::pageViewControllerWillTransitionToViewControllers(OsPageViewController&,
    std::vector<std::shared_ptr<OsViewController>> const& pendingControllers)
{
    std::vector<std::shared_ptr<SinglePageViewController>> pending, current;
    for (auto const& each : pendingControllers) {
        auto page = std::dynamic_pointer_cast<SinglePageViewController>(each);
        if (!page)
            return;
        pending.push_back(page);
    }
    for (auto const& each : viewControllers()) {
        auto page = std::dynamic_pointer_cast<SinglePageViewController>(each);
        if (!page)
            return;
        current.push_back(page);
    }
    auto all = pending;
    all.insert(all.end(), current.begin(), current.end());
    m_curlHappened->send(all);
    m_isCurlActive->send(true);
    std::string names;
    for (auto const& page : pending)
        names += page->description() + " ";
    PageCurlLogger().debug("willTransition to {}", names);
    m_spreadBeforeCurl = m_input.locationController ? m_input.locationController->currentSpread() : std::nullopt;

    // The picture of what leaves, before the live content moves.
    OsImage outgoing;
    if (auto live = m_input.liveContentViewController.lock(); live && live->viewIfLoaded())
        outgoing = live->viewIfLoaded()->snapshotImage();
    for (auto const& page : current)
        prepareOutgoingPage(*page);
    if (pending.empty())
        return;
    auto const& firstSpread = pending.front()->viewModel->spread;
    if (firstSpread && m_input.locationController && (!m_spreadBeforeCurl || *firstSpread != *m_spreadBeforeCurl))
        m_input.locationController->move(*firstSpread);
    auto live = m_input.liveContentViewController.lock();
    auto bounds = view()->bounds();
    for (auto const& page : pending) {
        auto& model = *page->viewModel;
        model.live = true;
        auto last = m_spreadBeforeCurl ? m_spreadBeforeCurl->lastLocation() : std::nullopt;
        if (m_columns == 1 && last && model.location && *last < *model.location)
            model.realView.reset();
        else if (auto content = std::dynamic_pointer_cast<BookContentViewController>(live))
            model.realView = content->contentHostView();
        else
            model.realView = live ? live->viewIfLoaded() : nullptr;
        model.animationState = PageAnimationState::turning;
        page->contentRect = { 0, 0, bounds.size.width / double(m_columns), bounds.size.height };
        page->columnSize = bounds.size;
        page->updateView();
        page->curlBegan();
    }
    if (auto overlay = std::dynamic_pointer_cast<PageCurlOverlayView>(m_curlView)) {
        bool forward = transitionDirection() == OsPageViewControllerNavigationDirection::Forward;
        overlay->begin(outgoing, live ? live->viewIfLoaded() : nullptr, forward, isRightToLeft(), m_input.pageBackgroundColor);
        view()->bringSubviewToFront(overlay);
        overlay->followFrames(true);
    }
}

void PageCurlViewController::pageViewControllerDidFinishAnimating(OsPageViewController&, bool, std::vector<std::shared_ptr<OsViewController>> const&,
    bool transitionCompleted)
{
    m_isCurlActive->send(hasCurlAnimationsInFlightOrPending());
    for (auto const& each : viewControllers()) {
        if (auto page = std::dynamic_pointer_cast<SinglePageViewController>(each))
            page->curlEnded(false);
    }
    if (!transitionCompleted && m_spreadBeforeCurl && m_input.locationController)
        m_input.locationController->move(*m_spreadBeforeCurl);
    m_spreadBeforeCurl.reset();
    if (auto overlay = std::dynamic_pointer_cast<PageCurlOverlayView>(m_curlView)) {
        overlay->followFrames(false);
        overlay->end();
    }
}

void PageCurlViewController::curl(LocationMovement const& movement, bool animated)
{
    bool forward = movement == LocationMovement::spreadForward;
    auto current = m_input.locationController ? m_input.locationController->currentSpread() : std::nullopt;
    auto pagination = m_input.paginatingService ? m_input.paginatingService->bookPaginationEntity() : nullptr;
    if (!current || !pagination)
        return;
    auto destination = pagination->spreadOffsetBy(*current, forward ? 1 : -1);
    if (!destination)
        return;
    performCurl(*destination, !forward, animated);
}

void PageCurlViewController::curl(SpreadPaginationEntity const& destination, bool animated)
{
    auto direction = m_input.locationController ? m_input.locationController->direction(destination) : std::nullopt;
    if (!direction) {
        PageTurnLogger().error("Unable to determine movement direction to destination {}", destination.description());
        return;
    }
    m_pendingDestinationSpread = destination;
    performCurl(destination, *direction != LocationMovement::Direction::forward, animated);
    // A destination no curl consumed must not redirect the next swipe.
    m_pendingDestinationSpread.reset();
}

void PageCurlViewController::performCurl(SpreadPaginationEntity const& destination, bool reverse, bool animated)
{
    auto current = m_input.locationController ? m_input.locationController->currentSpread() : std::nullopt;
    if (current && destination == *current) {
        PageTurnLogger().error("Cannot curl to the current spread");
        return;
    }
    if (!animated) {
        if (m_input.locationController)
            m_input.locationController->move(destination);
        return;
    }
    auto direction = reverse ? OsPageViewControllerNavigationDirection::Reverse : OsPageViewControllerNavigationDirection::Forward;
    if (isRightToLeft())
        direction = reverse ? OsPageViewControllerNavigationDirection::Forward : OsPageViewControllerNavigationDirection::Reverse;
    auto pages = incomingViewControllers(direction);
    if (int64_t(pages.size()) != m_columns) {
        PageCurlLogger().debug("Need controllers, cannot curl");
        return;
    }
    turnToViewControllers(std::move(pages), direction);
}

bool PageCurlViewController::passThroughViewShouldPassthroughHitAtPoint(OsView& view, OsPoint point)
{
    if (!m_enabled)
        return true;
    auto shared = view.shared_from_this();
    auto relative = UIRelativePoint { std::static_pointer_cast<OsView>(shared), point };
    if (auto layout = m_input.bookContentLayoutController.lock(); layout && layout->contentLoaderWithVisibleAccessory(relative))
        return true;
    // Taps over the text reach the live content; the margins turn pages.
    auto live = std::dynamic_pointer_cast<BookContentViewController>(m_input.liveContentViewController.lock());
    return live && live->pointIsInContent(relative);
}

std::optional<bool> PageCurlViewController::gestureRecognizerShouldReceiveTouch(OsGestureRecognizer& recognizer, OsTouch& touch)
{
    auto v = viewIfLoaded();
    if (!v)
        return std::nullopt;
    auto point = touch.locationInView(v.get());
    // The top band never turns pages nor reaches the menu's tap targets.
    if (point.y < 0.3 * v->frame().size.height)
        return false;
    bool overTapAction = tapActionView(point) != nullptr;
    if (&recognizer == m_menuTapGesture.get())
        return overTapAction;
    if (dynamic_cast<OsTapGestureRecognizer*>(&recognizer) && isPageRecognizer(recognizer))
        return !overTapAction;
    return true;
}

std::optional<bool> PageCurlViewController::gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(OsGestureRecognizer& recognizer,
    OsGestureRecognizer& other)
{
    if (&recognizer != m_menuTapGesture.get() || !isPageRecognizer(other))
        return false;
    if (!dynamic_cast<OsTapGestureRecognizer*>(&other))
        return true;
    auto v = viewIfLoaded();
    return v && tapActionView(recognizer.locationInView(v.get())) != nullptr;
}

std::optional<bool> PageCurlViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(OsGestureRecognizer& recognizer,
    OsGestureRecognizer& other)
{
    auto v = viewIfLoaded();
    if (!v)
        return false;
    return passThroughViewShouldRecognizeSimultaneously(*v, recognizer, other);
}

bool PageCurlViewController::isPageRecognizer(OsGestureRecognizer const& recognizer) const
{
    if (&recognizer == m_panGestureRecognizer.get())
        return true;
    for (auto const& own : gestureRecognizers()) {
        if (own.get() == &recognizer)
            return true;
    }
    return false;
}

bool PageCurlViewController::passThroughViewShouldRecognizeSimultaneously(OsView& view, OsGestureRecognizer& recognizer, OsGestureRecognizer& other)
{
    auto live = std::dynamic_pointer_cast<BookContentViewController>(m_input.liveContentViewController.lock());
    return live && live->passThroughView(view, recognizer, other);
}

void PageCurlViewController::viewDidLoad()
{
    OsPageViewController::viewDidLoad();
    view()->setBackgroundColor(OsColor::clearColor());
    auto delegate = std::static_pointer_cast<OsGestureRecognizerDelegate>(self());
    for (auto const& recognizer : gestureRecognizers()) {
        if (!m_panGestureRecognizer && std::dynamic_pointer_cast<OsPanGestureRecognizer>(recognizer))
            m_panGestureRecognizer = recognizer;
        recognizer->setDelegate(delegate);
    }
    // Drags over the text never reach this layer (hits there pass through),
    // so the page pan watches the live content's view instead.
    if (auto live = m_input.liveContentViewController.lock(); live && live->viewIfLoaded()) {
        if (!m_panGestureRecognizer)
            m_panGestureRecognizer = OsPanGestureRecognizer::create();
        if (auto on = m_panGestureRecognizer->view())
            on->removeGestureRecognizer(m_panGestureRecognizer);
        live->viewIfLoaded()->addGestureRecognizer(m_panGestureRecognizer);
    }
    be_setPassthroughViewDelegate(*view(), std::static_pointer_cast<BEPassthroughViewDelegate>(self()));
    menuTapGesture()->setDelegate(delegate);
    view()->addGestureRecognizer(menuTapGesture());
    m_curlView = PageCurlOverlayView::create(sharedAs<OsPageViewController>());
    m_curlView->setFrame(view()->bounds());
    view()->addSubview(m_curlView);
    updateCurlEnabled();
}

void PageCurlViewController::viewDidMoveToWindow()
{
    auto v = viewIfLoaded();
    auto window = v ? v->window() : nullptr;
    if (!window)
        return;
    // The curl covers the window's height and width wherever the content sits.
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    OsLayoutConstraint::activateConstraints({ v->topAnchor().constraintEqualToAnchor(window->topAnchor()),
        v->bottomAnchor().constraintEqualToAnchor(window->bottomAnchor()), v->widthAnchor().constraintEqualToAnchor(window->widthAnchor()),
        v->heightAnchor().constraintEqualToAnchor(window->heightAnchor()) });
    observeChanges();
}

void PageCurlViewController::viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator)
{
    m_isRotatingInterface = true;
    std::weak_ptr<PageCurlViewController> weak = self();
    auto settle = [weak](OsViewControllerTransitionCoordinator&) {
        if (auto strong = weak.lock())
            strong->m_isRotatingInterface = false;
    };
    if (!coordinator || !coordinator->animateAlongsideTransition({}, settle))
        m_isRotatingInterface = false;
    OsPageViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    showSpread();
}

void PageCurlViewController::observeChanges()
{
    auto source = m_input.contentLayoutProviderProviding.lock();
    if (!source)
        OsFatalError(__FILE__, __LINE__, "Missing contentLayoutProviderProviding");
    if (m_isObservingChanges)
        return;
    m_isObservingChanges = true;
    std::weak_ptr<PageCurlViewController> weak = self();
    m_cancellables.push_back(source->contentLayoutProviderPublisher().sink([weak](std::shared_ptr<BookContentLayoutProviding> const& provider) {
        auto self = weak.lock();
        if (!self || !provider)
            return;
        int64_t n = std::max<int64_t>(provider->columnCount(), 1);
        if (n != self->m_columns && !self->m_isRotatingInterface) {
            self->m_columns = n;
            auto spine = spineLocation(n, self->isRightToLeft());
            self->setSpineLocation(spine);
            self->setDoubleSided(spine == OsPageViewControllerSpineLocation::Mid);
            self->invalidateCurlState();
        }
        self->showSpread();
    }));
    if (m_input.currentLocationProvider) {
        m_cancellables.push_back(m_input.currentLocationProvider->currentLocationPublisher().sink([weak](Location const& location) {
            auto self = weak.lock();
            if (!self || self->m_spreadBeforeCurl || !self->m_input.paginatingService)
                return;
            auto pagination = self->m_input.paginatingService->bookPaginationEntity();
            if (auto spread = pagination ? pagination->spreadContaining(location.pageLocation()) : std::nullopt)
                self->showSpread(spread);
        }));
    }
    auto settings = m_input.readingSettingsProvider.lock();
    if (!settings) {
        PageCurlLogger().error("Must have a reading settings provider by now");
        return;
    }
    m_cancellables.push_back(settings->pageTurnStylePublisher().removeDuplicates().receiveOn(OsDispatchQueue::main()).sink([weak](PageTurnStyle) {
        if (auto self = weak.lock())
            self->updateCurlEnabled();
    }));
    m_cancellables.push_back(source->contentLayoutProviderPublisher().receiveOn(OsDispatchQueue::main()).sink([weak](auto const&) {
        if (auto self = weak.lock())
            self->updateCurlEnabled();
    }));
    m_cancellables.push_back(settings->currentThemePublisher().receiveOn(OsDispatchQueue::main()).sink([weak](BookThemeEntity const& theme) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_input.pageBackgroundColor = theme.backgroundColor;
        if (auto live = self->m_input.liveContentViewController.lock(); live && live->viewIfLoaded())
            BEPageCurlConfig::shared().setBaseColor(theme.backgroundColor.resolvedColorWithTraitCollection(live->viewIfLoaded()->traitCollection()));
        for (auto const& each : self->viewControllers()) {
            if (auto page = std::dynamic_pointer_cast<SinglePageViewController>(each))
                page->pageBackgroundColor = theme.backgroundColor;
        }
    }));
}
