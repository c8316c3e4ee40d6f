#include "../../ActionMenu/tests/ActionMenuTestSupport.h"
#include "BookLayoutModeManaging.h"
#include "BookReaderEventHandling.h"
#include "BookReaderViewModel.h"
#include "ChapterScrubbingState.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "CloseGestureManager.h"
#include "InfoBarView.h"
#include "InfoBarViewModel.h"
#include "OsCurrentValueSubject.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "OsDeclNodes.h"
#include "OsPassthroughSubject.h"
#include "OsScreenDriver.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsWindow.h"
#include "PageTurnViewModel.h"
#include "REActionMenuState.h"
#include "RERootContainerView.h"
#include "ScrubberStatePublisher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace RootContainerViewTestsDetail {

struct ChromeReaderModes : BookLayoutModeProviding {
    std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> subject = OsCurrentValueSubject<BEBookLayoutMode>::create(BEBookLayoutMode::paged);
    BEBookLayoutMode layoutMode() const override { return subject->value(); }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return subject->eraseToAnyPublisher(); }
};

// The presenter's part the chrome uses: the root button opens the menu.
struct MenuOpeningHandler : BookReaderEventHandling {
    std::weak_ptr<REActionMenuState> menu;
    int taps { 0 };
    void handleRootActionButtonTap() override
    {
        ++taps;
        if (auto m = menu.lock(); m && m->closed().value())
            m->transition(ActionMenuState::open());
    }
};

std::filesystem::path chromePictureFolder()
{
    char const* folder = getenv("FOLIRA_TEST_PICTURES");
    std::filesystem::path base = folder ? folder : getenv("FOLIRA_HOME");
    std::filesystem::create_directories(base);
    return base;
}

struct ChromeReader {
    OsVirtualClockScope clock;
    std::shared_ptr<ChromeStyle> style = ChromeStyle::create();
    std::shared_ptr<RecordingActionHandler> actions = std::make_shared<RecordingActionHandler>();
    std::shared_ptr<FakeActionMenuDataSource> dataSource = std::make_shared<FakeActionMenuDataSource>();
    std::shared_ptr<REActionMenuState> menu;
    std::shared_ptr<ChromeReaderModes> modes = std::make_shared<ChromeReaderModes>();
    std::shared_ptr<ChromeStateController> chrome = ChromeStateController::create();
    std::shared_ptr<OsPassthroughSubject<bool>> curl = OsPassthroughSubject<bool>::create();
    std::shared_ptr<BookReaderViewModel> model;
    std::shared_ptr<MenuOpeningHandler> handler = std::make_shared<MenuOpeningHandler>();
    std::shared_ptr<CloseGestureManager> closeGestures = CloseGestureManager::create();
    std::shared_ptr<InfoBarViewModel> infoBar = InfoBarViewModel::create();

    ChromeReader()
    {
        menu = REActionMenuState::create(actions, dataSource, nullptr, std::make_shared<RecordingMessenger>(), ScrubberStatePublisher::create(nullptr), nullptr, nullptr);
        menu->setPageCount(201);
        menu->setPageNumber(20);
        BookReaderViewModel::Dependencies d;
        d.layoutModeProvider = modes;
        d.chromeStyle = style;
        d.actionMenuState = menu;
        d.pageTurnViewModel = PageTurnViewModel::create(PageProgressDirection::leftToRight, PageTurnStyle::slide);
        d.chromeStateController = chrome;
        d.isCurlActivePublisher = curl->eraseToAnyPublisher();
        d.tipStore = OsUserDefaults::create("RootContainerTips" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        model = BookReaderViewModel::create(d);
        model->setUserDismissedThemeCustomizationTip(true);
        handler->menu = menu;
        infoBar->message = InfoBar::Content::titleText("Middlemarch", false, false, true);
    }
    OsDeclView view()
    {
        RERootContainerView container;
        container.actionMenuState = menu;
        container.viewModel = model;
        container.closeGestureManager = closeGestures;
        container.chromeStateController = chrome;
        container.eventHandler = handler;
        container.gutterWidth = 40;
        container.infoBarViewModel = infoBar;
        auto bar = infoBar;
        container.infoBarView = [bar] { return OsDeclMake<InfoBarView>(nullptr, bar); };
        return OsDeclView(std::make_shared<RERootContainerView const>(std::move(container))).environmentObject(style);
    }
    void spin(double seconds = 0.1) { OsTestRunMainLoopUntil([] { return false; }, seconds); }
};

} // namespace RootContainerViewTestsDetail

using namespace RootContainerViewTestsDetail;

TEST(RERootContainerView, TheMenuButtonOpensTheMenuFromTheWindowAndATapOutsideClosesIt)
{
    ChromeReader r;
    auto window = OsWindow::create(OsRect(0, 0, 1180, 820));
    window->setBackgroundColor(OsColor::colorWithRGBA(0.98, 0.97, 0.94));
    auto page = OsDeclZStack({ OsDeclColor(OsColor::colorWithRGBA(0.98, 0.97, 0.94)),
        OsDeclText("It was a bright cold day in April, and the clocks were striking thirteen.").padding(80), r.view() });
    auto host = OsDeclHostingView::create(page, OsRect(0, 0, 1180, 820));
    window->addSubview(host);
    window->makeKeyAndVisible();
    host->layoutIfNeeded();
    r.spin();

    // The button sits in the bottom-right corner (the menu's side).
    auto* button = host->graph()->root()->find([](OsDeclElement& e) {
        auto* node = dynamic_cast<OsDeclAccessibilityNode const*>(&e.node());
        return node && node->identifier == std::optional<std::string>("MenuButton");
    });
    ASSERT_TRUE(button);
    OsRect buttonFrame = button->frame();
    EXPECT_GT(buttonFrame.midX(), 1000) << OsStringFromRect(buttonFrame);
    EXPECT_GT(buttonFrame.midY(), 650) << OsStringFromRect(buttonFrame);
    auto before = OsTestScreen::picture();
    ASSERT_TRUE(OsScreenDriver::tapAt({ buttonFrame.midX(), buttonFrame.midY() }));
    r.spin(0.5);
    host->layoutIfNeeded();
    EXPECT_EQ(r.handler->taps, 1);
    ASSERT_FALSE(r.menu->closed().value()) << "a tap on the menu button opens the menu";
    r.spin(1);
    host->layoutIfNeeded();
    auto open = OsTestScreen::picture();
    ASSERT_TRUE(open.writePNGToFile((chromePictureFolder() / "action-menu-open.png").string()));
    // The panel with its rows stands in the bottom-right quarter.
    EXPECT_TRUE(OsTestRegionHasText(open, { 850, 450, 320, 360 }));
    EXPECT_FALSE(OsTestRegionHasText(before, { 850, 450, 280, 250 }));
    EXPECT_EQ(r.closeGestures->disallowedRects().size(), 1u);

    ASSERT_TRUE(OsScreenDriver::tapAt({ 300, 400 }));
    r.spin(0.5);
    EXPECT_TRUE(r.menu->closed().value()) << "a tap outside the panel closes the menu";
    EXPECT_TRUE(r.closeGestures->disallowedRects().empty());
    EXPECT_EQ(r.handler->taps, 1);
}

TEST(RERootContainerView, LayersFollowTheMenuAndTheReadingSettings)
{
    ChromeReader r;
    OsDeclDriver driver(OsDeclGraph::create(r.view()
                                                 .environment(OsDeclEnvHorizontalSizeClass, std::optional<OsDeclSizeClass>(OsDeclSizeClass::Regular))
                                                 .environment(OsDeclEnvVerticalSizeClass, std::optional<OsDeclSizeClass>(OsDeclSizeClass::Regular))),
        { 1180, 820 });
    ASSERT_TRUE(driver.find("MenuButton")) << driver.dump();
    EXPECT_TRUE(driver.find("Middlemarch")) << "the chrome column shows the info bar";
    EXPECT_TRUE(driver.find("Close Book, page mode"));

    // Screen-reader focus returns to the menu button a second after the
    // menu closed with no sheet up.
    auto focused = [&] {
        auto* element = driver.graph().root()->find([](OsDeclElement& e) {
            auto* node = dynamic_cast<OsDeclAccessibilityNode const*>(&e.node());
            return node && node->isFocused;
        });
        auto* node = element ? dynamic_cast<OsDeclAccessibilityNode const*>(&element->node()) : nullptr;
        return node && node->isFocused();
    };
    r.menu->transition(ActionMenuState::open());
    driver.settle();
    r.menu->transition(ActionMenuState::closed());
    driver.settle();
    EXPECT_FALSE(focused());
    r.clock.advance(0.5);
    r.spin(0.05);
    driver.settle();
    EXPECT_FALSE(focused()) << "not before a second";
    r.clock.advance(0.6);
    r.spin(0.05);
    driver.settle();
    EXPECT_TRUE(focused()) << "the menu button takes the screen reader's focus a second after the menu closed";

    EXPECT_TRUE(RERootContainerView::rootButtonLayerTakesTouches(false, false));
    EXPECT_FALSE(RERootContainerView::rootButtonLayerTakesTouches(false, true)) << "curling pages take touches in the corner";
    EXPECT_TRUE(RERootContainerView::rootButtonLayerTakesTouches(true, true));
}

TEST(RERootContainerView, TheChapterStripIsDueOnlyWithTheAnimationAndAScrubState)
{
    ChromeReader r;
    auto [chapter, state] = r.menu->makeChapterScrubbingState();
    EXPECT_FALSE(RERootContainerView::isChapterScrubInProgress(true, *r.menu)) << "closed";
    r.menu->transition(ActionMenuState::preparingChapterScrubAnimation(state));
    EXPECT_TRUE(RERootContainerView::isChapterScrubInProgress(true, *r.menu));
    EXPECT_FALSE(RERootContainerView::isChapterScrubInProgress(false, *r.menu)) << "the defaults switch is off";
}
