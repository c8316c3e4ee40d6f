#include "ActionMenuTestSupport.h"
#include "ChapterScrubbingState.h"
#include "ChapterScrubbingView.h"
#include "ChromeStyle.h"
#include "OsDeclHostingController.h"
#include "OsGraphicsContext.h"
#include "OsImageView.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsWindow.h"
#include "REActionMenuState.h"
#include "ScrubberStatePublisher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {
// Pages whose pictures are lines of grey bars, a different count per page.
struct StripPictureBook : FakeActionMenuDataSource {
    OsSize contentSize() const override { return { 330, 700 }; }
    void snapshotImageForPage(int64_t page, std::function<void(std::shared_ptr<OsOperation>)>, std::function<void(std::optional<OsImage>)> completion) override
    {
        snapshotRequests.push_back(page);
        OsImageContext context({ 330, 700 }, 1, true);
        auto& c = context.context();
        c.setFillColor(OsColor::colorWithRGBA(0.25, 0.25, 0.25));
        for (int line = 0; line < 10 + int(page % 17); ++line)
            c.fillRect({ 10, 20 + line * 26.0, line % 5 == 4 ? 180.0 : 300.0, 10 });
        completion(context.image());
    }
};
}

TEST(ChapterScrubbingView, APictureOfTheStripWhileDragging)
{
    OsVirtualClockScope clock;
    auto style = ChromeStyle::create();
    style->pageBackgroundColor = OsColor::colorWithRGBA(0.98, 0.97, 0.94);
    OsUserDefaults::standardUserDefaults()->setBool(true, REActionMenuState::chapterAnimationEnabledKey);
    auto source = std::make_shared<StripPictureBook>();
    source->pages = 120;
    auto menu = REActionMenuState::create(std::make_shared<RecordingActionHandler>(), source, nullptr, std::make_shared<RecordingMessenger>(),
        ScrubberStatePublisher::create(nullptr), nullptr, nullptr);
    menu->setPageCount(120);
    menu->setPageNumber(12);
    menu->transition(ActionMenuState::open());
    auto wanted = menu->makeChapterScrubbingState().first;
    menu->scrubberChanged(wanted, { SliderState::sliding, 0.3, 0.1, 0.2 });
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    auto chapter = menu->chapterScrubbingState();
    ASSERT_TRUE(chapter) << "a chapter drag carries its strip";
    ASSERT_FALSE(chapter->pageIndeces.value().empty());

    ChapterScrubbingView strip;
    strip.actionMenuState = menu;
    strip.state = chapter;
    strip.dataSource = source;
    // The page on screen when the drag began, as the content's snapshot.
    std::optional<OsImage> current;
    source->snapshotImageForPage(12, {}, [&](std::optional<OsImage> image) { current = image; });
    strip.bookContentSnapshotView = OsImageView::create(current, { 0, 0, 330, 700 });
    strip.contentRect = { 0, 60, 330, 700 };
    strip.chromeStyle = style;

    auto window = OsWindow::create(OsRect(0, 0, 390, 844));
    window->setBackgroundColor(OsColor::colorWithRGBA(0.85, 0.85, 0.85));
    auto host = OsDeclHostingView::create(OsDeclView(std::make_shared<ChapterScrubbingView const>(strip)).environmentObject(style), OsRect(0, 0, 390, 844));
    window->addSubview(host);
    window->makeKeyAndVisible();
    host->layoutIfNeeded();
    OsTestRunMainLoopUntil([] { return false; }, 0.5);
    host->layoutIfNeeded();
    auto picture = OsTestScreen::picture();
    char const* folder = getenv("FOLIRA_TEST_PICTURES");
    std::filesystem::path base = folder ? folder : getenv("FOLIRA_HOME");
    std::filesystem::create_directories(base);
    ASSERT_TRUE(picture.writePNGToFile((base / "chapter-scrub.png").string()));
    EXPECT_FALSE(source->snapshotRequests.empty()) << "the strip's pages load their pictures";
    // The pages' lines show on the page colour.
    EXPECT_TRUE(OsTestRegionHasText(picture, { 20, 100, 350, 300 }));
}
