#include "BookContentViewController.h"

#include "../../Layout/tests/LayoutControllerTestSupport.h"
#include "BookContentHostView.h"
#include "BookContentInteractor.h"
#include "BookContentViewEventHandling.h"
#include "BookLayoutModeManaging.h"
#include "ChromeStateController.h"
#include "InfoBarFrameProvider.h"
#include "OsButton.h"
#include "OsEventDriver.h"
#include "OsGraphicsContext.h"
#include "OsImageView.h"
#include "OsLabel.h"
#include "OsLayer.h"
#include "OsPanGestureRecognizer.h"
#include "OsRunLoop.h"
#include "OsSwipeGestureRecognizer.h"
#include "OsTapGestureRecognizer.h"
#include "OsUserDefaults.h"
#include "OsWindow.h"
#include "PageNumberProvider.h"
#include "ReadingSettingsProviding.h"

#include <gtest/gtest.h>

using namespace LayoutControllerTestSupport;

namespace BookContentViewControllerTestsDetail {

struct VCHolder : BookContentLayoutProviderProviding {
    std::shared_ptr<BookContentLayout> layout = std::make_shared<BookContentLayout>();
    std::shared_ptr<OsPassthroughSubject<std::shared_ptr<BookContentLayoutProviding>>> subject =
        OsPassthroughSubject<std::shared_ptr<BookContentLayoutProviding>>::create();
    std::shared_ptr<BookContentLayoutProviding> contentLayoutProvider() const override { return layout; }
    OsPublisher<std::shared_ptr<BookContentLayoutProviding>> contentLayoutProviderPublisher() const override { return subject->eraseToAnyPublisher(); }
};

struct VCSettings : ReadingSettingsProviding {
    std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> themes = OsCurrentValueSubject<BookThemeEntity>::create(BookThemeEntity {});
    std::shared_ptr<OsCurrentValueSubject<float>> sizes = OsCurrentValueSubject<float>::create(1.0f);
    std::shared_ptr<OsCurrentValueSubject<PageTurnStyle>> styles = OsCurrentValueSubject<PageTurnStyle>::create(PageTurnStyle::slide);
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return themes->value(); }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return themes->eraseToAnyPublisher(); }
    float fontSize() const override { return sizes->value(); }
    OsPublisher<float> fontSizePublisher() const override { return sizes->eraseToAnyPublisher(); }
    PageTurnStyle pageTurnStyle() const override { return styles->value(); }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return styles->eraseToAnyPublisher(); }
};

struct VCModes : BookLayoutModeProviding {
    std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> subject = OsCurrentValueSubject<BEBookLayoutMode>::create(BEBookLayoutMode::paged);
    BEBookLayoutMode layoutMode() const override { return subject->value(); }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return subject->eraseToAnyPublisher(); }
};

struct VCEvents : BookContentViewEventHandling {
    std::vector<std::string> calls;
    std::vector<Location> scrolls;
    std::vector<std::tuple<OsPoint, bool, OsTouchType>> taps;
    bool bookmarked { false };
    bool interactive { false };
    bool edge { false };
    std::shared_ptr<OsCurrentValueSubject<PageMovementState>> movement = OsCurrentValueSubject<PageMovementState>::create(PageMovementState {});
    void registerPresentingViewController(std::weak_ptr<OsViewController>, std::weak_ptr<ContentScrollContainerHosting>) override
    {
        calls.push_back("register");
    }
    void contentViewDidScroll(Location const& location, bool fulfilment) override
    {
        scrolls.push_back(location);
        calls.push_back(fulfilment ? "scroll fulfilment" : "scroll");
    }
    void contentViewDidSwipeLeft() override { calls.push_back("swipe left"); }
    void contentViewDidSwipeRight() override { calls.push_back("swipe right"); }
    void contentViewStartedDrag(OsPoint, OsPoint) override { calls.push_back("drag start"); }
    void contentViewUpdatedDrag(OsPoint, OsPoint) override
    {
        if (calls.empty() || calls.back() != "drag update")
            calls.push_back("drag update");
    }
    void contentViewDidDrag(OsPoint, OsPoint, bool success) override { calls.push_back(success ? "drag end" : "drag cancelled"); }
    bool isEdgeTouch(OsPoint) override { return edge; }
    bool hasInteractiveContent(UIRelativePoint const&, bool) override { return interactive; }
    void setUpMenu() override { }
    OsPublisher<PageMovementState> movementStatePublisher() const override { return movement->eraseToAnyPublisher(); }
    void contentDidNotHandleTapAsClickAt(ContentMessageMediator*, UIRelativePoint const& point, bool within, OsTouchType type) override
    {
        taps.emplace_back(point.value, within, type);
    }
    void accessibilityDidRequestPageIncrement() override { calls.push_back("ax increment"); }
    void accessibilityDidRequestPageDecrement() override { calls.push_back("ax decrement"); }
    bool contentViewIsBookmarked() override { return bookmarked; }
    void addBookmark() override { calls.push_back("add bookmark"); }
    void removeBookmark() override { calls.push_back("remove bookmark"); }
    void contentViewWillAddBookmark() override { calls.push_back("will add bookmark"); }
    void contentViewDidShowBookmarkAnimation() override { calls.push_back("bookmark shown"); }
    bool handlesAction(std::string const& action) override { return action == "copy:"; }
};

// The harness's pagination, complete.
struct VCPagination : FakePagination {
    bool isPaginationComplete() const override { return true; }
};

struct VCInfoBar : ContentInfoBarMessaging, InfoBarFrameProvider {
    std::optional<bool> titleDisabled;
    std::shared_ptr<OsCurrentValueSubject<OsRect>> frames = OsCurrentValueSubject<OsRect>::create(OsRect {});
    void setTitleDisabled(bool disabled) override { titleDisabled = disabled; }
    OsPublisher<OsRect> infoBarFramePublisher() const override { return frames->eraseToAnyPublisher(); }
    OsRect convertInfoBarFrame(OsRect rect, OsView const&) const override { return rect; }
};

// A content view controller over the layout controller of a book of
// documents of the given page counts, in a 1000×800 window.
struct VCStage {
    Harness h;
    std::shared_ptr<VCHolder> holder = std::make_shared<VCHolder>();
    std::shared_ptr<VCSettings> settings = std::make_shared<VCSettings>();
    std::shared_ptr<VCModes> modes = std::make_shared<VCModes>();
    std::shared_ptr<VCEvents> events = std::make_shared<VCEvents>();
    std::shared_ptr<VCInfoBar> infoBar = std::make_shared<VCInfoBar>();
    std::shared_ptr<ChromeStateController> chrome = ChromeStateController::create();
    std::shared_ptr<VCPagination> pagination = std::make_shared<VCPagination>();
    std::shared_ptr<PageNumberProvider> pageNumbers;
    std::shared_ptr<OsPassthroughSubject<BookContentViewController::SnapshotCompletion>> snapshots =
        OsPassthroughSubject<BookContentViewController::SnapshotCompletion>::create();
    std::shared_ptr<BookContentViewController> controller;
    std::shared_ptr<OsWindow> window = OsWindow::create(OsRect(0, 0, 1000, 800));

    explicit VCStage(std::vector<int64_t> pages = { 3, 4, 5 }, int64_t columns = 1, BEBookLayoutMode mode = BEBookLayoutMode::paged)
        : h(std::move(pages), columns, mode)
    {
        holder->layout->columns = columns;
        holder->layout->layoutMode = mode;
        holder->layout->size = columns == 2 ? OsSize { 450, 700 } : OsSize { 900, 700 };
        holder->layout->gutter = columns == 2 ? 25 : 50;
        modes->subject->send(mode);
        pagination->book = h.pagination->book;
        pageNumbers = PageNumberProvider::create(pagination, h.book, holder->layout, OsUserDefaults::standardUserDefaults());
        BookContentViewController::Dependencies d;
        d.bookEntity = h.book;
        d.chromeStateController = chrome;
        d.contentLayoutController = h.controller;
        d.contentLayoutProviderProviding = holder;
        d.contentEventHandler = events;
        d.infoBarPresenter = infoBar;
        d.readingSettingsProvider = settings;
        d.layoutModeProvider = modes;
        d.paginatingService = pagination;
        d.pageNumberProvider = pageNumbers;
        d.snapshotRequester = snapshots;
        controller = BookContentViewController::create(std::move(d));
    }
    void setDirection(BookNavigationDirection direction)
    {
        h.pagination->book = BookPaginationEntity::create(true, 0, h.pagination->book->spreads().columnCount(), h.pagination->book->documents(), {}, direction,
            false, "config");
        pagination->book = h.pagination->book;
    }
    void show()
    {
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        controller->view()->setFrame(window->bounds());
        controller->view()->setNeedsLayout();
        controller->view()->layoutIfNeeded();
        settle();
    }
    void settle(double seconds = 0.1) { OsTestRunMainLoopUntil([] { return false; }, seconds); }
    std::vector<OsRect> visibleFrames()
    {
        std::vector<OsRect> frames;
        auto container = controller->contentContainerView();
        for (auto const& loader : h.controller->currentVisibleContent().loaders)
            frames.push_back(loader->contentView()->view()->convertRectToView(loader->contentView()->view()->bounds(), container.get()));
        return frames;
    }
    std::vector<std::string> prefixedIdentifiers()
    {
        std::vector<std::string> identifiers;
        for (auto const& constraint : controller->contentContainerView()->constraints())
            if (constraint->identifier().rfind(BookContentViewController::ConstraintPrefix, 0) == 0)
                identifiers.push_back(constraint->identifier());
        return identifiers;
    }
};

} // namespace BookContentViewControllerTestsDetail

using namespace BookContentViewControllerTestsDetail;

TEST(BookContentViewController, SwitchesItsContainerBetweenPagesAndTheContinuousScroll)
{
    VCStage stage;
    stage.show();
    auto& vc = *stage.controller;
    EXPECT_EQ(stage.events->calls.front(), "register");
    EXPECT_EQ(vc.hostedContentView(), vc.pagedModeView());
    EXPECT_FALSE(vc.hasUberScrollContainer());
    EXPECT_TRUE(vc.pagePanRecognizer()->isEnabled());
    ASSERT_EQ(stage.visibleFrames().size(), 1u) << "the visible loader's view is in the paged container";

    vc.setFailedLocation(Location(PageLocation(2, 0)));
    vc.setUpdateLocationOnScroll(true);
    vc.setLayout(BEBookLayoutMode::verticalScroll);
    EXPECT_FALSE(vc.updateLocationOnScroll()) << "a new mode clears the scroll reporting first";
    ASSERT_TRUE(vc.hasUberScrollContainer());
    auto container = vc.uberScrollContainer();
    EXPECT_EQ(container->orientation(), ContentScrollSupportScrollOrientation::vertical);
    EXPECT_EQ(container->superview(), vc.hostView());
    EXPECT_EQ(vc.hostView()->subviews().front(), container) << "behind the host view's other subviews";
    EXPECT_EQ(vc.hostedContentView(), vc.scrollContainerView());
    EXPECT_FALSE(vc.pagePanRecognizer()->isEnabled());
    vc.hostView()->layoutIfNeeded();
    EXPECT_EQ(container->frame(), vc.hostView()->bounds()) << "pinned to all four edges";

    vc.setLayout(BEBookLayoutMode::horizontalScroll);
    EXPECT_EQ(vc.uberScrollContainer(), container) << "scroll to scroll keeps the container";
    EXPECT_EQ(container->orientation(), ContentScrollSupportScrollOrientation::horizontal);

    vc.setLayout(BEBookLayoutMode::paged);
    EXPECT_FALSE(vc.hasUberScrollContainer());
    EXPECT_EQ(container->superview(), nullptr);
    EXPECT_FALSE(vc.failedLocation());
    EXPECT_TRUE(vc.pagePanRecognizer()->isEnabled());
    EXPECT_EQ(vc.hostedContentView(), vc.pagedModeView());

    // The mode subscription refuses the reserved mode and follows the others.
    stage.modes->subject->send(BEBookLayoutMode::reserved);
    stage.settle();
    EXPECT_EQ(vc.layout(), BEBookLayoutMode::paged);
    stage.modes->subject->send(BEBookLayoutMode::verticalScroll);
    stage.settle();
    EXPECT_EQ(vc.layout(), BEBookLayoutMode::verticalScroll);
}

TEST(BookContentViewController, PlacesPagesAndSpreadsByConstraints)
{
    // Two columns with a gutter of 25: the pages share the container's width
    // between three gutters; left to right the first loader leads, right to
    // left it trails.
    for (auto direction : { BookNavigationDirection::leftToRight, BookNavigationDirection::rightToLeft }) {
        bool rtl = direction == BookNavigationDirection::rightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        VCStage stage({ 4, 4, 5 }, 2);
        stage.show();
        stage.setDirection(direction);
        // The first page is alone, so document 1's last page shares a
        // spread with document 2's first: two loaders.
        stage.h.locations->setLocation(Location(PageLocation(1, 3)));
        stage.settle();
        stage.controller->updateVisibleContentViews(stage.h.controller->currentVisibleContent().loaders, true);
        auto frames = stage.visibleFrames();
        ASSERT_EQ(frames.size(), 2u);
        double width = stage.controller->contentContainerView()->bounds().size.width;
        double page = (width - 75) / 2;
        std::vector<double> xs = rtl ? std::vector<double> { 50 + page, 25 } : std::vector<double> { 25, 50 + page };
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(frames[i].origin.x, xs[i]) << i;
            EXPECT_DOUBLE_EQ(frames[i].size.width, page) << "two columns share the width between the gutters";
            EXPECT_DOUBLE_EQ(frames[i].size.height, 700);
        }
        EXPECT_DOUBLE_EQ(frames[0].origin.y + 350, stage.controller->contentContainerView()->bounds().size.height / 2) << "centred vertically";
        for (auto const& identifier : stage.prefixedIdentifiers())
            EXPECT_EQ(identifier.find('_', std::string(BookContentViewController::ConstraintPrefix).size()) != std::string::npos, true) << identifier;
        // Placing again replaces the constraints instead of adding to them.
        size_t count = stage.prefixedIdentifiers().size();
        stage.controller->updateVisibleContentViews(stage.h.controller->currentVisibleContent().loaders, true);
        EXPECT_EQ(stage.prefixedIdentifiers().size(), count);
    }

    // The book's first page alone in a spread keeps its width and sits on the
    // trailing side (left to right).
    VCStage stage({ 4, 4, 5 }, 2);
    stage.show();
    stage.h.locations->setLocation(Location(PageLocation(1, 0)));
    stage.settle();
    ASSERT_TRUE(stage.h.controller->adjustContentForFirstPageVisbility());
    stage.controller->updateVisibleContentViews(stage.h.controller->currentVisibleContent().loaders, true);
    auto frames = stage.visibleFrames();
    ASSERT_EQ(frames.size(), 1u);
    double width = stage.controller->contentContainerView()->bounds().size.width;
    EXPECT_DOUBLE_EQ(frames[0].size.width, 450);
    EXPECT_DOUBLE_EQ(frames[0].origin.x, width - 25 - 450);
    EXPECT_TRUE(stage.controller->adjustingForFirstPage());
}

TEST(BookContentViewController, PlacesASinglePageAndAFixedLayoutPage)
{
    VCStage stage;
    stage.show();
    auto frames = stage.visibleFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_DOUBLE_EQ(frames[0].origin.x, 50);
    EXPECT_DOUBLE_EQ(frames[0].size.width, 900);

    // Fixed layout: at most the page height, the page's aspect ratio, inside the gutters.
    stage.holder->layout->fixedSize = OsSize { 600, 800 };
    stage.holder->layout->size = { 600, 800 };
    stage.controller->updateVisibleContentViews(stage.h.controller->currentVisibleContent().loaders, true);
    frames = stage.visibleFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LE(frames[0].size.height, 800.0001);
    EXPECT_NEAR(frames[0].size.width / frames[0].size.height, 0.75, 1e-6);
    EXPECT_GE(frames[0].origin.x, 50 - 1e-6);

    // An empty visible content removes every view and leaves no prefixed constraint.
    stage.controller->updateVisibleContentViews({}, false);
    EXPECT_TRUE(stage.controller->contentContainerView()->subviews().empty());
    EXPECT_TRUE(stage.prefixedIdentifiers().empty());
}

TEST(BookContentViewController, GestureAvailabilityFollowsModeAndPageTurnStyle)
{
    struct Row {
        BEBookLayoutMode mode;
        PageTurnStyle style;
        bool swipes, pan, titleDisabled;
    };
    Row const rows[] = {
        { BEBookLayoutMode::horizontalScroll, PageTurnStyle::slide, false, false, true },
        { BEBookLayoutMode::paged, PageTurnStyle::none, true, false, true },
        { BEBookLayoutMode::paged, PageTurnStyle::curl, false, false, false },
        { BEBookLayoutMode::paged, PageTurnStyle::slide, true, true, false },
        { BEBookLayoutMode::verticalScroll, PageTurnStyle::curl, false, false, false },
    };
    VCStage stage;
    auto& vc = *stage.controller;
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(descriptionOf(row.mode)) + " " + std::to_string(int(row.style)));
        vc.updateGestureAvailability(row.mode, row.style);
        EXPECT_EQ(vc.pageSwipeLeftRecognizer()->isEnabled(), row.swipes);
        EXPECT_EQ(vc.pageSwipeRightRecognizer()->isEnabled(), row.swipes);
        EXPECT_EQ(vc.pagePanRecognizer()->isEnabled(), row.pan);
        EXPECT_EQ(stage.infoBar->titleDisabled, row.titleDisabled);
        for (auto const& label : vc.hostView()->headerLabels())
            EXPECT_EQ(label->isHidden(), row.titleDisabled);
    }
    EXPECT_FALSE(BookContentViewController::treatVelocityAsDownwardCloseSwipe({ 100, 100 })) << "45° is not below 45";
    EXPECT_TRUE(BookContentViewController::treatVelocityAsDownwardCloseSwipe({ 99, 100 }));
    EXPECT_TRUE(BookContentViewController::treatVelocityAsDownwardCloseSwipe({ 0, -300 })) << "upwards counts as well";
    EXPECT_TRUE(BookContentViewController::treatVelocityAsDownwardCloseSwipe({ 0, 0 }));
}

TEST(BookContentViewController, APersonsSwipesDragsAndTapsReachTheEventHandler)
{
    OsVirtualClockScope clock;
    VCStage stage;
    stage.show();
    OsEventDriver driver(stage.window);
    auto settle = [&] {
        clock.advance(1);
        OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; });
    };
    auto& calls = stage.events->calls;

    // Without the sliding page turn the quick strokes are swipes.
    stage.settings->styles->send(PageTurnStyle::none);
    settle();
    driver.drag({ 800, 400 }, { 600, 405 }, 0.1, 5);
    settle();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "swipe left"), 1);
    calls.clear();
    driver.drag({ 200, 400 }, { 400, 395 }, 0.1, 5);
    settle();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "swipe right"), 1);

    // With it, a sideways drag turns the sliding page with the finger.
    stage.settings->styles->send(PageTurnStyle::slide);
    settle();
    calls.clear();
    driver.drag({ 700, 400 }, { 400, 410 }, 2, 30);
    settle();
    std::vector<std::string> drag(calls.begin(), calls.end());
    std::erase_if(drag, [](std::string const& call) { return call.rfind("drag", 0) != 0; });
    EXPECT_EQ(drag, (std::vector<std::string> { "drag start", "drag update", "drag end" }));
    // A mostly vertical drag never starts it.
    calls.clear();
    driver.drag({ 500, 200 }, { 520, 600 }, 2, 30);
    settle();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "drag start"), 0);

    // A tap on the page is a tap no content handled, inside the content.
    driver.tap({ 500, 300 });
    settle();
    ASSERT_EQ(stage.events->taps.size(), 1u);
    EXPECT_TRUE(std::get<1>(stage.events->taps[0]));
    EXPECT_EQ(std::get<2>(stage.events->taps[0]), OsTouchType::Direct);
    // During a page drag a tap counts as outside the content.
    stage.events->movement->send(PageMovementState { false });
    EXPECT_TRUE(stage.controller->isHandlingPageDrag());
    EXPECT_FALSE(stage.controller->hostView()->isUserInteractionEnabled());
    EXPECT_TRUE(stage.chrome->userInteracting());
    driver.tap({ 500, 300 });
    settle();
    ASSERT_EQ(stage.events->taps.size(), 2u);
    EXPECT_FALSE(std::get<1>(stage.events->taps[1]));
    stage.events->movement->send(PageMovementState { true });
    EXPECT_TRUE(stage.controller->hostView()->isUserInteractionEnabled());

    // A tap on a control inside the content is not an unhandled tap.
    auto button = OsButton::create();
    button->setFrame({ 100, 100, 80, 40 });
    stage.controller->view()->addSubview(button);
    driver.tap({ 140, 120 });
    settle();
    EXPECT_EQ(stage.events->taps.size(), 2u);
    button->removeFromSuperview();

    // A pointer's click is reported as a pointer tap.
    OsEventDriver pointer(stage.window, OsTouchType::Pointer);
    pointer.tap({ 500, 300 });
    settle();
    ASSERT_EQ(stage.events->taps.size(), 3u);
    EXPECT_EQ(std::get<2>(stage.events->taps[2]), OsTouchType::Pointer);
}

TEST(BookContentViewController, DoubleTapTogglesTheBookmarkWithItsRibbon)
{
    OsVirtualClockScope clock;
    VCStage stage;
    stage.show();
    auto& vc = *stage.controller;
    vc.view()->addGestureRecognizer(vc.doubleTapGesture());
    OsEventDriver driver(stage.window);
    auto settle = [&](double seconds) {
        clock.advance(seconds);
        OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; });
    };
    driver.tap({ 500, 300 }, 2);
    settle(0.5);
    EXPECT_EQ(stage.events->calls.back(), "add bookmark");
    EXPECT_FALSE(vc.bookmarkView()->isHidden());
    settle(3);
    EXPECT_EQ(stage.events->calls.back(), "bookmark shown");
    EXPECT_TRUE(vc.bookmarkView()->isHidden());

    stage.events->bookmarked = true;
    driver.tap({ 500, 300 }, 2);
    settle(0.5);
    EXPECT_EQ(stage.events->calls.back(), "remove bookmark");
    EXPECT_TRUE(vc.bookmarkView()->isHidden()) << "no ribbon for a removal";

    // Near the edge the double tap is not received.
    stage.events->edge = true;
    size_t before = stage.events->calls.size();
    driver.tap({ 5, 300 }, 2);
    settle(0.5);
    EXPECT_EQ(stage.events->calls.size(), before);
}

TEST(BookContentViewController, ContinuousScrollKeepsTheReadersPlaceWhenTheMapChanges)
{
    VCStage stage({ 3, 4, 5 }, 1, BEBookLayoutMode::verticalScroll);
    stage.show();
    auto& vc = *stage.controller;
    auto container = vc.uberScrollContainer();
    container->setFrame({ 0, 0, 1000, 800 });
    auto state = [](std::map<int64_t, double> heights) {
        std::map<int64_t, OsSize> sizes;
        for (auto const& [ordinal, height] : heights)
            sizes[ordinal] = { 1000, height };
        std::map<int64_t, OsPoint> starts;
        double y = 0;
        for (auto const& [ordinal, height] : heights) {
            starts[ordinal] = { 0, y };
            y += height;
        }
        return UberScrollContainerView::DocumentDataState(starts, sizes);
    };
    stage.h.locations->setLocation(Location(PageLocation(2, 0)));
    container->enqueuePendingState(state({ { 1, 1000 }, { 2, 2000 }, { 3, 3000 } }));
    container->updateStateIfNeeded();
    EXPECT_EQ(container->contentOffset(), OsPoint()) << "the first map (previous one empty) changes nothing";

    // The reader 300 points into document 2; document 1 grows by 200.
    container->OsScrollView::setContentOffset({ 0, 1300 }, false);
    size_t reported = stage.events->scrolls.size();
    container->enqueuePendingState(state({ { 1, 1200 }, { 2, 2000 }, { 3, 3000 } }));
    container->updateStateIfNeeded();
    EXPECT_EQ(container->contentOffset(), (OsPoint { 0, 1500 }));
    EXPECT_EQ(stage.events->scrolls.size(), reported) << "the move reports no location";
    EXPECT_FALSE(vc.updateLocationOnScroll());

    // Scrolling reports nothing until the user drags.
    container->OsScrollView::setContentOffset({ 0, 1600 }, false);
    vc.uberScrollContainerDidScroll(*container);
    EXPECT_EQ(stage.events->scrolls.size(), reported);
    vc.uberScrollContainerWillBeginDragging(*container);
    vc.uberScrollContainerDidScroll(*container);
    ASSERT_EQ(stage.events->scrolls.size(), reported + 1);
    EXPECT_EQ(stage.events->scrolls.back().documentOrdinal(), 2);
    EXPECT_EQ(vc.uberScrollLastOffset(), (OsPoint { 0, 1600 }));

    // A reader 30 points above the document's start lands on its start.
    vc.uberScrollContainerDidUpdateOffsetMap(*container, { { 1, { 0, 0 } }, { 2, { 0, 1230 } } }, { 0, 1200 });
    EXPECT_EQ(container->contentOffset(), (OsPoint { 0, 1200 }));

    // A location whose document has no start yet fails, and is shown by the
    // first map that has one.
    container->enqueuePendingState(state({ { 1, 1200 }, { 2, 2000 } }));
    container->updateStateIfNeeded();
    Location far(PageLocation(3, 0), std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    stage.h.locations->setLocation(far);
    ASSERT_TRUE(vc.failedLocation());
    stage.h.locations->setLocation(Location(PageLocation(2, 0)));
    EXPECT_FALSE(vc.failedLocation()) << "a later plain location clears it";
    vc.setFailedLocation(far);
    container->enqueuePendingState(state({ { 1, 1200 }, { 2, 2000 }, { 3, 3000 } }));
    container->updateStateIfNeeded();
    EXPECT_FALSE(vc.failedLocation());
    EXPECT_EQ(container->contentOffset(), (OsPoint { 0, 3200 }));
    EXPECT_TRUE(vc.updateLocationOnScroll()) << "a completed move switches reporting on again";
}

TEST(BookContentViewController, PageNumberLabelsFollowTheChromeAndTheInfoBarFrame)
{
    VCStage stage({ 3, 4, 5 });
    stage.show();
    auto& vc = *stage.controller;
    stage.h.locations->setLocation(Location(PageLocation(2, 1)));
    stage.chrome->setHidden(true);
    vc.refreshPageNumberLabels();
    auto const& labels = vc.hostView()->pageLabels();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back()->text(), "5") << "chrome hidden: the page's own name (3 pages before, then the second page)";
    stage.chrome->setHidden(false);
    vc.refreshPageNumberLabels();
    EXPECT_EQ(vc.hostView()->pageLabels().back()->text(), "5 of 12");
    EXPECT_EQ(vc.hostView()->pageLabels().back()->accessibilityLabel(), "Page 5 of 12");

    stage.h.locations->setLocation(Location(PageLocation(9, 0)));
    vc.refreshPageNumberLabels();
    for (auto const& label : vc.hostView()->pageLabels())
        EXPECT_EQ(label->text(), "") << "a document the book does not have clears every label";

    vc.setInfoBarFrameProvider(stage.infoBar);
    stage.infoBar->frames->send({ 0, -5, 300, 20 });
    EXPECT_EQ(vc.hostView()->headerFrame(), OsRect()) << "too close to the content";
    stage.infoBar->frames->send({ 0, -5.5, 300, 20 });
    EXPECT_EQ(vc.hostView()->headerFrame(), (OsRect { 0, -5.5, 300, 20 }));

    // The rounded corners belong to the sliding page turn in the paged mode.
    vc.updateHostViewCornerRadius(BEBookLayoutMode::paged, PageTurnStyle::slide);
    EXPECT_EQ(vc.hostView()->layer()->cornerRadius(), 30);
    vc.updateHostViewCornerRadius(BEBookLayoutMode::paged, std::nullopt);
    EXPECT_EQ(vc.hostView()->layer()->cornerRadius(), 30);
    vc.updateHostViewCornerRadius(BEBookLayoutMode::verticalScroll, PageTurnStyle::slide);
    EXPECT_EQ(vc.hostView()->layer()->cornerRadius(), 0);

    // A dark theme forces the dark style on both containers.
    BookThemeEntity dark;
    dark.hasDarkBackground = true;
    dark.backgroundColor = OsColor::blackColor();
    stage.settings->themes->send(dark);
    stage.settle();
    EXPECT_EQ(vc.pagedModeView()->overrideUserInterfaceStyle(), OsUserInterfaceStyle::Dark);
    EXPECT_EQ(vc.scrollContainerView()->overrideUserInterfaceStyle(), OsUserInterfaceStyle::Dark);

    // The page labels are adjustable: increment and decrement turn pages.
    ASSERT_TRUE(BookContentViewController::accessibilityAdjust(*labels.front(), true));
    BookContentViewController::accessibilityAdjust(*labels.front(), false);
    EXPECT_EQ(std::vector<std::string>(stage.events->calls.end() - 2, stage.events->calls.end()),
        (std::vector<std::string> { "ax increment", "ax decrement" }));
    EXPECT_TRUE(labels.front()->accessibilityTraits() & OsAccessibilityTraitAdjustable);
}

TEST(BookContentViewController, CoversTheContentWhileTheLayoutChanges)
{
    OsVirtualClockScope clock;
    VCStage stage;
    stage.show();
    auto& vc = *stage.controller;
    auto settle = [&](double seconds) {
        clock.advance(seconds);
        OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; });
    };
    for (auto const& loader : stage.h.made)
        loader->reloadOutcomes = { ContentLoadingOutcome(ContentLoadingResult::loaded) };
    auto next = std::make_shared<BookContentLayout>(*stage.h.layout);
    next->textSize = 1.4;
    stage.h.controller->setContentLayoutProvider(next);
    ASSERT_TRUE(vc.contentSnapshotView()) << "aboutToChange covers the content";
    EXPECT_EQ(vc.contentSnapshotView()->superview(), vc.view());
    auto cover = vc.contentSnapshotView();
    // The fake loaders answer their reloads: the change reaches done.
    settle(1);
    EXPECT_EQ(stage.h.controller->layoutState(), BookContentLayoutController::LayoutState::done);
    EXPECT_FALSE(vc.contentSnapshotView());
    EXPECT_EQ(cover->superview(), nullptr);

    // A blank cover from a size transition goes by itself after 0.5 s; a
    // second request while it is shown only restarts the timer.
    vc.installTransitionSnapshotView(true);
    auto blank = vc.contentSnapshotView();
    ASSERT_TRUE(blank);
    settle(0.4);
    vc.installTransitionSnapshotView(true);
    EXPECT_EQ(vc.contentSnapshotView(), blank);
    settle(0.3);
    EXPECT_EQ(vc.contentSnapshotView(), blank) << "the timer was restarted";
    settle(0.6);
    settle(0.5); // the fade-out
    EXPECT_FALSE(vc.contentSnapshotView());
}

TEST(BookContentViewController, SnapshotsAreAllowedOnlyForWholePagedSpreads)
{
    struct Row {
        char const* name;
        BEBookLayoutMode mode;
        OsSize available;
        int64_t columns;
        OsSize content;
        bool allowed;
    };
    Row const rows[] = {
        { "portrait, one column", BEBookLayoutMode::paged, { 800, 1100 }, 1, { 400, 1000 }, true },
        { "landscape, two columns", BEBookLayoutMode::paged, { 1100, 800 }, 2, { 400, 1000 }, true },
        { "portrait, two columns", BEBookLayoutMode::paged, { 800, 1100 }, 2, { 400, 1000 }, false },
        { "landscape, one column", BEBookLayoutMode::paged, { 1100, 800 }, 1, { 400, 1000 }, false },
        { "scrolled", BEBookLayoutMode::verticalScroll, { 800, 1100 }, 1, { 400, 1000 }, false },
        { "box 399 wide", BEBookLayoutMode::paged, { 800, 1100 }, 1, { 399, 1000 }, false },
        { "box without height", BEBookLayoutMode::paged, { 800, 1100 }, 1, { 400, 0 }, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        VCStage stage;
        struct Sized : BookContentLayout {
            OsSize available;
            OsSize availableSize() const override { return available; }
        };
        auto layout = std::make_shared<Sized>();
        layout->layoutMode = row.mode;
        layout->available = row.available;
        layout->columns = row.columns;
        layout->size = row.content;
        stage.h.controller->setContentLayoutProvider(layout);
        EXPECT_EQ(stage.controller->isSnapshotAllowed(), row.allowed);
    }

    VCStage sample;
    BookEntity::Properties p;
    p.assetID = "sample";
    p.sample = true;
    auto book = BookEntity::create(p);
    BookContentViewController::Dependencies d;
    d.bookEntity = book;
    d.contentLayoutController = sample.h.controller;
    d.contentLayoutProviderProviding = sample.holder;
    d.readingSettingsProvider = sample.settings;
    d.layoutModeProvider = sample.modes;
    d.paginatingService = sample.h.pagination;
    auto vc = BookContentViewController::create(std::move(d));
    std::vector<std::string> errors;
    vc->requestSnapshot([&](OsResult<BookContent::Snapshot> result) { errors.push_back(result ? "image" : result.error().description()); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("BookEPUB.BookContent.SnapshotError"), std::string::npos) << errors[0];
}

TEST(BookContentViewController, ComposesTwoPagesIntoOneSnapshot)
{
    for (auto direction : { BookNavigationDirection::leftToRight, BookNavigationDirection::rightToLeft }) {
        VCStage stage({ 3, 4, 5 }, 2);
        stage.setDirection(direction);
        struct Inset : BookContentLayout {
            double semanticSideInset() const override { return 20; }
        };
        auto layout = std::make_shared<Inset>();
        layout->columns = 2;
        layout->size = { 300, 500 };
        auto picture = [](OsColor color) {
            OsImageContext context({ 300, 500 }, 1, true);
            context.context().setFillColor(color);
            context.context().fillRect({ 0, 0, 300, 500 });
            return std::make_shared<OsImage>(context.image());
        };
        BookContent::SpreadSnapshots spread { BookContent::SpreadSnapshots::TwoPages {
            { picture(OsColor::redColor()), PageLocation(2, 0) }, { picture(OsColor::blueColor()), PageLocation(2, 1) } } };
        std::vector<OsResult<BookContent::Snapshot>> results;
        stage.controller->composeSnapshot(spread, layout, [&](OsResult<BookContent::Snapshot> result) { results.push_back(result); });
        ASSERT_EQ(results.size(), 1u);
        ASSERT_TRUE(results[0]) << results[0].error().description();
        auto const& snapshot = *results[0];
        EXPECT_EQ(snapshot.image->size().width, 680) << "2 × 300 + 4 × 20";
        EXPECT_EQ(snapshot.location, PageLocation(2, 0)) << "the leading page";
        bool rtl = direction == BookNavigationDirection::rightToLeft;
        EXPECT_EQ(snapshot.zoomRects.at(PageLocation(2, rtl ? 1 : 0).stringValue()).origin.x, 0);
        EXPECT_EQ(snapshot.zoomRects.at(PageLocation(2, rtl ? 0 : 1).stringValue()).origin.x, 340);
        // The right page starts at 20 + 300 + 40 = 360.
        auto const& bitmap = snapshot.image->bitmap();
        ASSERT_TRUE(bitmap);
        uint32_t pixel = bitmap->pixel(370, 250);
        uint32_t red = (pixel >> 16) & 0xff, blue = pixel & 0xff;
        EXPECT_GT(rtl ? red : blue, 230u) << "the page on the right: " << std::hex << pixel;
    }
}

TEST(BookContentViewController, SnapshotRequestsAreAnsweredOnceEvenWhenTheControllerIsGone)
{
    std::vector<bool> answered;
    {
        VCStage stage({ 3, 4, 5 }, 1);
        struct Portrait : BookContentLayout {
            OsSize availableSize() const override { return { 800, 1100 }; }
        };
        auto layout = std::make_shared<Portrait>();
        layout->size = { 600, 900 };
        stage.h.controller->setContentLayoutProvider(layout);
        stage.snapshots->send([&](OsResult<BookContent::Snapshot> result) { answered.push_back(bool(result)); });
        stage.controller.reset();
        OsTestRunMainLoopUntil([&] { return !answered.empty(); }, 2);
    }
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_FALSE(answered[0]);
}
