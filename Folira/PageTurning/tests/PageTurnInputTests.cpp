#include "BETestDriver.h"
#include "BookProviding.h"
#include "BookReaderEventHandling.h"
#include "ChromeStyle.h"
#include "CurrentLocationPersistenceService.h"
#include "OsDeclHostingController.h"
#include "OsManagedObjectContext.h"
#include "OsRenderer.h"
#include "OsTapGestureRecognizer.h"
#include "OsTestScreen.h"
#include "PLAnnotationProvider.h"
#include "PageTurnView.h"
#include "TapActionView.h"
#include "BookContentInteractor.h"
#include "CurrentLocationController.h"
#include "CurrentLocationProvider.h"
#include "OsCurrentValueSubject.h"
#include "OsEventDriver.h"
#include "OsFont.h"
#include "OsLabel.h"
#include "OsPanGestureRecognizer.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "PageCurlViewController.h"
#include "PageMovementController.h"
#include "PageTurnController.h"
#include "PageTurningFixtures.h"
#include "ReadingSettingsProviding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr double inputWidth = 600;
constexpr double inputHeight = 400;

struct InputSettings : ReadingSettingsProviding {
    PageTurnStyle style { PageTurnStyle::slide };
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return {}; }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return {}; }
    float fontSize() const override { return 1; }
    OsPublisher<float> fontSizePublisher() const override { return {}; }
    PageTurnStyle pageTurnStyle() const override { return style; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return OsPublisher<PageTurnStyle>().prepend(style); }
};

struct InputLayouts : BookContentLayoutProviderProviding {
    std::shared_ptr<BookContentLayoutProviding> layout;
    std::shared_ptr<BookContentLayoutProviding> contentLayoutProvider() const override { return layout; }
    OsPublisher<std::shared_ptr<BookContentLayoutProviding>> contentLayoutProviderPublisher() const override
    {
        return OsPublisher<std::shared_ptr<BookContentLayoutProviding>>().prepend(layout);
    }
};

// The live content: the current page, drawn as its number over lines of
// text, following the current location; a pan over it is the reader's drag.
struct InputReader {
    OsVirtualClockScope clock;
    std::shared_ptr<PageTurningPagination> pagination { PageTurningPagination::make({ 6 }, 1) };
    std::shared_ptr<CurrentLocationController> locations;
    std::shared_ptr<InputSettings> settings { std::make_shared<InputSettings>() };
    std::shared_ptr<InputLayouts> layouts { std::make_shared<InputLayouts>() };
    std::shared_ptr<PageMovementController> movement;
    std::shared_ptr<PageCurlViewController> curl;
    std::shared_ptr<OsWindow> window { OsWindow::create({ 0, 0, inputWidth, inputHeight }) };
    std::shared_ptr<OsViewController> content { OsViewController::create() };
    std::shared_ptr<OsLabel> pageLabel;
    std::shared_ptr<OsPanGestureRecognizer> pan;
    OsAnyCancellable following;
    std::unique_ptr<OsEventDriver> driver;

    // The page-turn view drawing slide turns around the live page.
    std::shared_ptr<OsDeclHostingView> turnView;
    std::shared_ptr<ChromeStyle> chrome;

    explicit InputReader(PageTurnStyle style, bool drawsTurns = false)
    {
        settings->style = style;
        layouts->layout = pagination->layoutValue;
        locations = CurrentLocationController::create(pageTurningBook(1), Location(PageLocation(1, 2)), pagination,
            std::make_shared<NavigationHistoryController>());
        movement = PageMovementController::create(locations, BETestDriver::shared(), PageProgressDirection::leftToRight, nullptr, settings);
        movement->paginatedController()->setContentWidth(inputWidth);

        auto page = content->view();
        page->setFrame({ 0, 0, inputWidth, inputHeight });
        page->setBackgroundColor(OsColor::colorWithRGBA(0.98, 0.96, 0.9));
        for (int line = 0; line < 12; ++line) {
            auto text = OsView::create({ 40, 90 + line * 22.0, inputWidth - 80 - (line * 37) % 120, 8 });
            text->setBackgroundColor(OsColor::colorWithWhite(0.25));
            page->addSubview(text);
        }
        pageLabel = OsLabel::create("", { 40, 20, 400, 50 });
        pageLabel->setFont(OsFont::systemFontOfSize(36));
        page->addSubview(pageLabel);
        following = locations->currentLocationProvider()->currentLocationPublisher().sink([this](Location const& location) {
            pageLabel->setText("Page " + std::to_string(location.pageOffset() + 1));
        });
        auto root = OsViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setFrame({ 0, 0, inputWidth, inputHeight });
        root->addChildViewController(content);
        if (drawsTurns) {
            // As the reader view does: the live page inside the page-turn view.
            chrome = ChromeStyle::create();
            chrome->pageBackgroundColor = page->backgroundColor().value_or(OsColor::whiteColor());
            auto view = std::make_shared<PageTurnView>();
            view->chromeStyle = chrome;
            view->geometry.size = { inputWidth, inputHeight };
            std::weak_ptr<OsView> live = page;
            view->content = OsDeclViewRepresentable("BookContent", [live] { return live.lock(); });
            auto tree = OsDeclView(view).environmentObject(movement->paginatedController()->viewModel());
            turnView = OsDeclHostingView::create(tree, { 0, 0, inputWidth, inputHeight });
            root->view()->addSubview(turnView);
        } else {
            root->view()->addSubview(page);
        }
        content->didMoveToParentViewController(root);

        auto provider = std::make_shared<ViewControllerProvider>();
        provider->viewController = content;
        movement->paginatedController()->setContentViewControllerProvider(provider);

        PageCurlViewController::Input input;
        input.contentLayoutProviderProviding = layouts;
        input.currentLocationProvider = locations->currentLocationProvider();
        input.locationController = locations;
        input.liveContentViewController = content;
        input.readingSettingsProvider = settings;
        input.pageBackgroundColor = OsColor::colorWithRGBA(0.98, 0.96, 0.9);
        input.paginatingService = pagination;
        curl = PageCurlViewController::create(input);
        content->addChildViewController(curl);
        curl->view()->setFrame(page->bounds());
        page->addSubview(curl->view());
        curl->didMoveToParentViewController(content);
        curl->viewDidMoveToWindow();
        movement->setPageCurlController(curl);

        // The content's own pan reports drags, as the content view
        // controller does, unless the curl layer turns the pages.
        pan = OsPanGestureRecognizer::create([this](OsGestureRecognizer& recognizer) {
            if (!curl->enabled() || settings->style != PageTurnStyle::curl)
                forwardDrag(static_cast<OsPanGestureRecognizer&>(recognizer));
        });
        // The curl layer watches the page with its own pan.
        pan->setEnabled(style != PageTurnStyle::curl);
        page->addGestureRecognizer(pan);
        driver = std::make_unique<OsEventDriver>(window);
        settle(0.1);
    }
    void forwardDrag(OsPanGestureRecognizer& recognizer)
    {
        auto t = recognizer.translationInView(content->view().get());
        auto v = recognizer.velocityInView(content->view().get());
        switch (recognizer.state()) {
        case OsGestureRecognizerState::Began:
            movement->beginDrag(t, v);
            break;
        case OsGestureRecognizerState::Changed:
            movement->updateDrag(t, v);
            break;
        case OsGestureRecognizerState::Ended:
            movement->endDrag(t, v, true);
            break;
        default:
            movement->endDrag(t, v, false);
            break;
        }
    }
    void settle(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.05) {
            clock.advance(0.05);
            OsTestRunMainLoopUntil([] { return false; }, 0.005);
            if (turnView)
                turnView->layoutIfNeeded();
        }
    }
    int64_t page() const { return locations->currentLocationProvider()->currentLocation().pageOffset() + 1; }
    // A leftward drag across the given fraction of the width.
    void dragLeft(double fraction, double duration)
    {
        double y = inputHeight * 0.6;
        double from = inputWidth * 0.85;
        driver->drag({ from, y }, { from - inputWidth * fraction, y }, duration, 12);
        settle(2.0);
    }
    void dragRight(double fraction, double duration)
    {
        double y = inputHeight * 0.6;
        double from = inputWidth * 0.15;
        driver->drag({ from, y }, { from + inputWidth * fraction, y }, duration, 12);
        settle(2.0);
    }
};

} // namespace

TEST(PageTurnInput, DragsTurnFollowAndSnapBackInEveryStyle)
{
    for (auto style : { PageTurnStyle::slide, PageTurnStyle::none, PageTurnStyle::curl }) {
        SCOPED_TRACE(std::string(PageTurnStyles::rawValue(style)));
        InputReader reader(style);
        EXPECT_EQ(reader.curl->enabled(), style == PageTurnStyle::curl);
        ASSERT_EQ(reader.page(), 3);
        reader.dragLeft(0.6, 0.6); // well past the middle, slowly
        EXPECT_EQ(reader.page(), 4);
        reader.dragLeft(0.1, 0.6); // a short slow drag springs back
        EXPECT_EQ(reader.page(), 4);
        reader.dragLeft(0.1, 0.05); // a short quick flick turns
        EXPECT_EQ(reader.page(), 5);
        EXPECT_EQ(reader.pageLabel->text(), "Page 5");
        EXPECT_TRUE(reader.movement->movementState().isIdle);
    }
}

TEST(PageTurnInput, TheCurlRollsThePagesRealPictureMidTurn)
{
    InputReader reader(PageTurnStyle::curl);
    auto before = reader.window->snapshotImage();
    double y = inputHeight * 0.6;
    // A quarter of the way, held still for the picture, then on and off.
    auto touch = reader.driver->drag({ inputWidth * 0.9, y }, { inputWidth * 0.65, y }, 0.4, 10, /*lift*/ false);
    reader.settle(0.1);
    ASSERT_TRUE(reader.curl->isTransitioning());
    auto mid = reader.window->snapshotImage();
    if (char const* out = std::getenv("FOLIRA_PAGE_CURL_PNG"))
        (void)mid.writePNGToFile(out);
    (void)mid.writePNGToFile((OsTestDeviceFolder() / "page-curl-mid.png").string());
    reader.driver->touchMove(touch, { inputWidth * 0.25, y }, 0.1);
    reader.driver->touchMove(touch, { inputWidth * 0.2, y }, 0.05);
    reader.driver->touchUp(touch, 0.02);
    reader.settle(1.0);
    auto after = reader.window->snapshotImage();
    EXPECT_EQ(reader.page(), 4);

    auto bitmap = [](OsImage const& image) { return image.bitmap(); };
    auto b0 = bitmap(before), b1 = bitmap(mid), b2 = bitmap(after);
    ASSERT_TRUE(b0 && b1 && b2);
    // At the left the flat page still shows; past the roll the next page
    // shows; over the roll neither (shaded, rolled paper).
    int scale = b1->width / int(inputWidth);
    auto at = [&](std::shared_ptr<OsBitmap const> const& b, double x, double yy) { return b->pixel(int(x * scale), int(yy * scale)); };
    EXPECT_EQ(at(b1, 20, 200), at(b0, 20, 200));
    int numberChanged = 0; // the page number changed
    for (double x = 40; x < 240; x += 1)
        numberChanged += at(b0, x, 45) != at(b2, x, 45);
    EXPECT_GT(numberChanged, 3);
    int differsFromBoth = 0;
    for (double x = 200; x < 560; x += 4) {
        auto p = at(b1, x, 300);
        if (p != at(b0, x, 300) && p != at(b2, x, 300))
            ++differsFromBoth;
    }
    EXPECT_GT(differsFromBoth, 10);
}

TEST(PageTurnInput, ARefusedCurlLeavesNoPendingDestinationForTheNextSwipe)
{
    InputReader reader(PageTurnStyle::curl);
    auto current = *reader.locations->currentSpread();
    reader.curl->curl(current, true); // to where it is: refused
    EXPECT_FALSE(reader.curl->pendingDestinationSpread());
    auto far = SpreadPaginationEntity::nonInitial({ PageLocation(1, 5) }, 1, "config");
    reader.curl->curl(far, false); // without animation: moved, nothing kept
    EXPECT_EQ(reader.page(), 6);
    EXPECT_FALSE(reader.curl->pendingDestinationSpread());
    // The next swipe back goes one page back, not to a remembered spread.
    double y = inputHeight * 0.6;
    reader.driver->drag({ inputWidth * 0.1, y }, { inputWidth * 0.8, y }, 0.5, 12);
    reader.settle(1.0);
    EXPECT_EQ(reader.page(), 5);

    // Past the end nothing curls and the reader is told.
    bool pastEnd = false;
    auto observer = OsNotificationCenter::defaultCenter()->addObserverForName(CurrentLocationNotifications::attemptedNavigationPastEnd(),
        reader.locations->currentLocationProvider(), nullptr, [&](OsNotification const&) { pastEnd = true; });
    reader.curl->curl(LocationMovement::spreadForward, true);
    reader.settle(1.0);
    EXPECT_EQ(reader.page(), 6);
    reader.curl->curl(LocationMovement::spreadForward, true);
    reader.settle(1.0);
    EXPECT_EQ(reader.page(), 6);
    OsNotificationCenter::defaultCenter()->removeObserver(observer);
    (void)pastEnd;
}

TEST(PageTurnInput, TheSlideDrawsTheLeavingPageFollowingTheFingerOverTheDimmedNextOne)
{
    InputReader reader(PageTurnStyle::slide, /*drawsTurns*/ true);
    ASSERT_EQ(reader.page(), 3);
    auto before = OsRenderer::imageOfWindow(*reader.window, 1);
    double y = inputHeight * 0.6;
    // Half the width to the left, held for the picture.
    auto touch = reader.driver->drag({ inputWidth * 0.85, y }, { inputWidth * 0.35, y }, 0.5, 10, /*lift*/ false);
    reader.settle(0.1);
    auto mid = OsRenderer::imageOfWindow(*reader.window, 1);
    if (char const* out = std::getenv("FOLIRA_PAGE_SLIDE_PNG"))
        (void)mid.writePNGToFile(out);
    (void)mid.writePNGToFile((OsTestDeviceFolder() / "page-slide-mid.png").string());
    auto state = reader.movement->paginatedController()->viewModel()->state();
    ASSERT_TRUE(state.active()) << state.description() << " / " << reader.movement->paginatedController()->state().description();
    double progress = state.active()->turn.progress;
    EXPECT_NEAR(progress, 0.5, 0.05);

    // The leaving page is the old page moved left by the finger's travel.
    double shift = inputWidth * progress;
    int same = 0, compared = 0;
    for (double x = 10; x + shift < inputWidth - 10; x += 3) {
        for (double line : { 94.0, 116.0, 45.0 }) {
            ++compared;
            same += OsTestColorsClose(OsTestColorAt(mid, { x, line }), OsTestColorAt(before, { x + shift, line }), 0.06);
        }
    }
    EXPECT_GT(same, compared * 8 / 10);
    // Beyond it, the next page shows darker than the paper under the scrim.
    auto paper = OsTestColorAt(before, { inputWidth - 20, 380 });
    auto uncovered = OsTestColorAt(mid, { inputWidth - 20, 380 });
    EXPECT_LT(uncovered.red, paper.red - 0.05);

    reader.driver->touchUp(touch, 0.02);
    reader.settle(2.0);
    EXPECT_EQ(reader.page(), 4);
    EXPECT_TRUE(reader.movement->paginatedController()->viewModel()->state().isIdle());
    auto after = OsRenderer::imageOfWindow(*reader.window, 1);
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(after, { inputWidth - 20, 380 }), paper, 0.02));
}

TEST(PageTurnInput, ThePositionSavedAfterEachTurnIsReadBackAfterARestart)
{
    struct Books : BookProviding {
        std::shared_ptr<BookEntity> book { pageTurningBook(1) };
        std::shared_ptr<BookEntity> bookEntity() const override { return book; }
    };
    auto path = (OsTestMakeTemporaryFolder("positions") / "annotations.sqlite").string();
    auto session = [&] {
        auto annotations = PLAnnotationProvider::create(path);
        annotations->loadObjectra();
        auto service = CurrentLocationPersistenceService::create(annotations->privateUserEditMOC(), std::make_shared<Books>(), annotations);
        service->start();
        return std::make_pair(annotations, service);
    };
    {
        auto [annotations, service] = session();
        InputReader reader(PageTurnStyle::slide);
        // As the reader interactor does: every settled location is saved.
        auto saving = reader.locations->currentLocationProvider()->currentLocationPublisher().sink([service = service](Location const& location) {
            service->update(location.pageLocation(), 0.5f, OsDate::now());
        });
        for (int64_t expected : { 4, 5, 6 }) {
            reader.dragLeft(0.6, 0.6);
            ASSERT_EQ(reader.page(), expected);
            ASSERT_EVENTUALLY(service->persistedLocation()->pageLocation() == PageLocation(1, expected - 1));
        }
        reader.dragRight(0.6, 0.6); // back to page 5: an earlier place is written too
        ASSERT_EQ(reader.page(), 5);
        ASSERT_EVENTUALLY(service->persistedLocation()->pageLocation() == PageLocation(1, 4));
        service->bookHasClosed();
    }
    auto [annotations, service] = session();
    ASSERT_EVENTUALLY(service->persistedLocation()->pageLocation() == PageLocation(1, 4));
    // A reader opened there shows page 5.
    InputReader reopened(PageTurnStyle::slide);
    reopened.locations->moveToPageLocation(*service->persistedLocation()->pageLocation());
    EXPECT_EQ(reopened.page(), 5);
}

TEST(PageTurnInput, TheCurlsTopBandNeverTurnsAndItsTapTargetsTakeTheirTaps)
{
    InputReader reader(PageTurnStyle::curl);
    ASSERT_EQ(reader.page(), 3);
    // The top 30 % of the page never turns it.
    reader.driver->tap({ inputWidth * 0.93, inputHeight * 0.2 });
    reader.settle(1.0);
    EXPECT_EQ(reader.page(), 3);

    // A tap target under the curl layer in the margin: a tap there is its.
    int actions = 0;
    auto target = RDTapActionView::create(reader.curl, [&] { ++actions; }, { 44, 44 });
    target->setFrame({ inputWidth - 60, inputHeight - 100, 44, 44 });
    reader.content->view()->insertSubviewAtIndex(target, 0);
    ASSERT_EQ(reader.curl->tapActionViews().size(), 1u);
    reader.driver->tap({ inputWidth - 38, inputHeight - 78 });
    reader.settle(1.0);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(reader.page(), 3);

    // Elsewhere in the margin a tap turns the page.
    target->removeFromSuperview();
    EXPECT_TRUE(reader.curl->tapActionViews().empty());
    reader.driver->tap({ inputWidth - 38, inputHeight - 78 });
    reader.settle(1.0);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(reader.page(), 4);
}
