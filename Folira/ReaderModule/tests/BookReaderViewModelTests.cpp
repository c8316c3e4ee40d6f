#include "BookReaderViewModel.h"

#include "BookLayoutModeManaging.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "OsCurrentValueSubject.h"
#include "OsPassthroughSubject.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "PageTurnViewModel.h"

#include <gtest/gtest.h>

namespace BookReaderViewModelTestsDetail {

struct ViewModelModes : BookLayoutModeProviding {
    std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> subject = OsCurrentValueSubject<BEBookLayoutMode>::create(BEBookLayoutMode::paged);
    BEBookLayoutMode layoutMode() const override { return subject->value(); }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return subject->eraseToAnyPublisher(); }
};

struct ViewModelConverter : InfoBarFrameConverting {
    std::shared_ptr<OsView> view;
    std::shared_ptr<OsView> infoBarConverterView() const override { return view; }
};

struct ViewModelStage {
    std::shared_ptr<ViewModelModes> modes = std::make_shared<ViewModelModes>();
    std::shared_ptr<ChromeStyle> style = ChromeStyle::create();
    std::shared_ptr<PageTurnViewModel> turns;
    std::shared_ptr<OsPassthroughSubject<bool>> curl = OsPassthroughSubject<bool>::create();
    std::shared_ptr<ChromeStateController> chrome = ChromeStateController::create();
    std::shared_ptr<OsUserDefaults> store;
    std::shared_ptr<BookReaderViewModel> model;

    explicit ViewModelStage(PageTurnStyle style = PageTurnStyle::slide, std::shared_ptr<OsUserDefaults> tips = nullptr)
    {
        turns = PageTurnViewModel::create(PageProgressDirection::leftToRight, style);
        store = tips ? tips : OsUserDefaults::create("ViewModelTips" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        BookReaderViewModel::Dependencies d;
        d.layoutModeProvider = modes;
        d.chromeStyle = this->style;
        d.pageTurnViewModel = turns;
        d.chromeStateController = chrome;
        d.isCurlActivePublisher = curl->eraseToAnyPublisher();
        d.tipStore = store;
        model = BookReaderViewModel::create(d);
    }
};

} // namespace BookReaderViewModelTestsDetail

using namespace BookReaderViewModelTestsDetail;

TEST(BookReaderViewModel, TheThemeTipKeepsTheChromeUntilDismissedForGood)
{
    ViewModelStage stage;
    EXPECT_TRUE(stage.model->showThemeCustomizationTip()) << "a new user sees the tip";
    stage.model->chromeShouldHide.set(true);
    stage.model->updateHideChrome();
    EXPECT_FALSE(stage.model->hideChrome.value()) << "the chrome stays while the tip shows";

    // Any value dismisses it, and the dismissal is kept.
    stage.model->setUserDismissedThemeCustomizationTip(false);
    EXPECT_FALSE(stage.model->showThemeCustomizationTip());
    EXPECT_TRUE(stage.model->hideChrome.value());
    EXPECT_TRUE(stage.store->boolForKey(BookReaderViewModel::themeCustomizationTipDismissedKey));
    ViewModelStage again(PageTurnStyle::slide, stage.store);
    EXPECT_FALSE(again.model->showThemeCustomizationTip());
}

TEST(BookReaderViewModel, EdgeFadeFollowsLayoutStyleAndCurl)
{
    auto page = OsColor::colorWithRGBA(0.9, 0.85, 0.7);
    struct Row {
        char const* name;
        PageTurnStyle style;
        BEBookLayoutMode mode;
        bool curlActive;
        bool fades;
        bool headerHidden;
    };
    std::vector<Row> rows {
        { "slide, paged, idle", PageTurnStyle::slide, BEBookLayoutMode::paged, false, true, false },
        { "vertical scroll never fades", PageTurnStyle::none, BEBookLayoutMode::verticalScroll, false, false, false },
        { "no turn style fades even with the header hidden", PageTurnStyle::none, BEBookLayoutMode::paged, true, true, true },
        { "a curl hides the header and the fade", PageTurnStyle::curl, BEBookLayoutMode::paged, true, false, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ViewModelStage stage(row.style);
        stage.style->pageBackgroundColor.set(page);
        stage.modes->subject->send(row.mode);
        stage.curl->send(row.curlActive);
        EXPECT_EQ(stage.model->shouldHideHeader.value(), row.headerHidden);
        EXPECT_EQ(stage.model->horizontalFadeColor.value(), row.fades ? page : OsColor::clearColor());
    }
}

TEST(BookReaderViewModel, InfoBarFrameConvertsOnlyThroughALoadedView)
{
    ViewModelStage stage;
    auto target = OsView::create({ { 0, 0 }, { 500, 500 } });
    OsRect rect { { 10, 20 }, { 100, 28 } };
    EXPECT_EQ(stage.model->convertInfoBarFrame(rect, *target), rect) << "no converter yet";
    auto converter = std::make_shared<ViewModelConverter>();
    stage.model->setInfoBarFrameConverter(converter);
    EXPECT_EQ(stage.model->convertInfoBarFrame(rect, *target), rect) << "its view is not loaded";
    converter->view = OsView::create({ { 0, 100 }, { 500, 400 } });
    target->addSubview(converter->view);
    EXPECT_EQ(stage.model->convertInfoBarFrame(rect, *target).origin.y, 120);
}
