#pragma once

#include "BEPageCurl.h"
#include "OsAnyCancellable.h"
#include "OsColor.h"
#include "OsGestureRecognizer.h"
#include "OsPageViewController.h"
#include "OsPassthroughSubject.h"
#include "PageCurlControlling.h"
#include "SinglePageViewController.h"
#include "SpreadPaginationEntity.h"
#include "TapActionView.h"

#include <memory>
#include <optional>
#include <vector>

class BookContentLayoutController;
class BookContentLayoutProviderProviding;
class BookReaderEventHandling;
class BookReaderLayoutProviding;
class REActionMenuState;
class LocationControlling;
class LocationProviding;
class OsPanGestureRecognizer;
class OsView;
class Paginating;
class ReadingSettingsProviding;

// The curl page-turn style: a page view controller laid over the live
// content whose pages are transparent between curls. At a curl's start the
// outgoing pages show a snapshot of the live content and the live content
// moves to the incoming spread, which the incoming pages show through; a
// cancelled curl moves it back. It decides which pages lie before and after
// a page, when a curl may run, and how long it takes, and draws the curl
// itself as a roll of the outgoing page's picture.
class PageCurlViewController : public OsPageViewController,
                               public OsPageViewControllerDataSource,
                               public OsPageViewControllerDelegate,
                               public PageCurlControlling,
                               public BEPageCurlDelegate,
                               public BEPassthroughViewDelegate,
                               public OsGestureRecognizerDelegate,
                               public TapActionViewListener {
public:
    struct Input {
        // Held for the reader; the curl does not consult them.
        std::shared_ptr<REActionMenuState> actionMenuState;
        std::shared_ptr<BookReaderLayoutProviding> bookLayoutController;
        std::weak_ptr<BookReaderEventHandling> eventHandler;
        // Asked whether a point lies on a content accessory (which takes it).
        std::weak_ptr<BookContentLayoutController> bookContentLayoutController;
        std::weak_ptr<BookContentLayoutProviderProviding> contentLayoutProviderProviding;
        std::shared_ptr<LocationProviding> currentLocationProvider;
        std::shared_ptr<LocationControlling> locationController;
        // The live content's view controller (its view is this one's parent).
        std::weak_ptr<OsViewController> liveContentViewController;
        std::weak_ptr<ReadingSettingsProviding> readingSettingsProvider;
        OsColor pageBackgroundColor { OsColor::whiteColor() };
        std::shared_ptr<Paginating> paginatingService;
    };
    static std::shared_ptr<PageCurlViewController> create(Input);

    bool enabled() const { return m_enabled; }
    int64_t columns() const { return m_columns; }
    std::optional<SpreadPaginationEntity> const& spreadBeforeCurl() const { return m_spreadBeforeCurl; }
    std::optional<SpreadPaginationEntity> const& pendingDestinationSpread() const { return m_pendingDestinationSpread; }
    OsPublisher<bool> isCurlActivePublisher() const { return m_isCurlActive->eraseToAnyPublisher(); }
    SinglePageViewController::CurlHappenedPublisher curlHappenedPublisher() const { return m_curlHappened->eraseToAnyPublisher(); }
    OsColor const& pageBackgroundColor() const { return m_input.pageBackgroundColor; }

    // PageCurlControlling.
    void curl(LocationMovement const&, bool animated) override;
    void curl(SpreadPaginationEntity const& destination, bool animated) override;

    void updateCurlEnabled();
    void showSpread(std::optional<SpreadPaginationEntity> = std::nullopt);
    // The picture of the live content a page shows while it curls away.
    std::shared_ptr<OsView> pageSnapshot(SinglePageViewController const&);
    static OsPageViewControllerSpineLocation spineLocation(int64_t columns, bool rightToLeft);

    // Navigation hooks of the page view controller.
    OsPageViewControllerNavigationDirection validateTapDirection(OsPageViewControllerNavigationDirection) override;
    bool canNavigateInDirection(OsPageViewControllerNavigationDirection) override;
    double turnAnimationDuration(bool interactive, double platformDuration) override;
    double interactiveAnimationDuration() const override;

    // Data source and delegate.
    std::shared_ptr<OsViewController> pageViewControllerViewControllerBeforeViewController(OsPageViewController&, OsViewController&) override;
    std::shared_ptr<OsViewController> pageViewControllerViewControllerAfterViewController(OsPageViewController&, OsViewController&) override;
    void pageViewControllerWillTransitionToViewControllers(OsPageViewController&, std::vector<std::shared_ptr<OsViewController>> const&) override;
    void pageViewControllerDidFinishAnimating(OsPageViewController&, bool finished, std::vector<std::shared_ptr<OsViewController>> const&,
        bool transitionCompleted) override;

    bool passThroughViewShouldPassthroughHitAtPoint(OsView&, OsPoint) override;
    // The live content decides which of its recognisers work with the curl's.
    bool passThroughViewShouldRecognizeSimultaneously(OsView&, OsGestureRecognizer&, OsGestureRecognizer& other);
    std::optional<bool> gestureRecognizerShouldReceiveTouch(OsGestureRecognizer&, OsTouch&) override;
    std::optional<bool> gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer& other) override;
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer& other) override;

    // The tap-action views shown now; a tap over one in the margins runs
    // its action instead of turning the page.
    std::unordered_set<std::shared_ptr<RDTapActionView>>& tapActionViews() override { return m_tapActionViews; }
    std::shared_ptr<RDTapActionView> tapActionView(OsPoint inView) const;
    std::shared_ptr<OsGestureRecognizer> const& menuTapGesture();
    void menuTap(OsGestureRecognizer&);
    std::shared_ptr<OsGestureRecognizer> const& panGestureRecognizer() const { return m_panGestureRecognizer; }
    void setGesturesEnabled(bool);

    void viewDidLoad() override;
    void viewDidMoveToWindow();
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) override;
    std::string className() const override { return "PageCurlViewController"; }

private:
    PageCurlViewController() = default;
    std::shared_ptr<PageCurlViewController> self() { return sharedAs<PageCurlViewController>(); }
    bool isRightToLeft() const;
    int64_t spreadStep(OsPageViewControllerNavigationDirection) const;
    std::shared_ptr<SinglePageViewController> makePage(std::shared_ptr<PageCurlViewModel>);
    std::shared_ptr<OsViewController> adjacentPage(OsViewController&, OsPageViewControllerNavigationDirection);
    void prepareOutgoingPage(SinglePageViewController&);
    void performCurl(SpreadPaginationEntity const&, bool reverse, bool animated);
    OsRect pageRect(SinglePageViewController const&) const;
    void observeChanges();
    std::shared_ptr<OsView> placeholder() const;
    bool isPageRecognizer(OsGestureRecognizer const&) const;

    Input m_input;
    bool m_enabled { false };
    int64_t m_columns { 1 };
    std::optional<SpreadPaginationEntity> m_spreadBeforeCurl;
    std::optional<SpreadPaginationEntity> m_pendingDestinationSpread;
    std::shared_ptr<OsPassthroughSubject<bool>> m_isCurlActive { OsPassthroughSubject<bool>::create() };
    std::shared_ptr<OsPassthroughSubject<std::vector<std::shared_ptr<SinglePageViewController>>>> m_curlHappened {
        OsPassthroughSubject<std::vector<std::shared_ptr<SinglePageViewController>>>::create()
    };
    std::shared_ptr<OsGestureRecognizer> m_panGestureRecognizer;
    std::shared_ptr<OsGestureRecognizer> m_menuTapGesture;
    std::unordered_set<std::shared_ptr<RDTapActionView>> m_tapActionViews;
    std::shared_ptr<OsView> m_curlView;
    bool m_isObservingChanges { false };
    bool m_isRotatingInterface { false };
    std::vector<OsAnyCancellable> m_cancellables;
};
