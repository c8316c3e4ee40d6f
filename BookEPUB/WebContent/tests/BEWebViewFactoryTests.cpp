#include "BECFIUtilitiesJSOptions.h"
#include "BEFixedLayoutWKWebView.h"
#include "BEProtocolCacheItem.h"
#include "BEUIHandler.h"
#include "BEStyleManaging.h"
#include "BEWebTestSupport.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactory.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BENavigationHandler.h"
#include "OsFont.h"
#include "OsLog.h"
#include "OsUserContentController.h"
#include "ThemePreviewWebView.h"

namespace {
struct BEFactoryStyleManager : BEStyleManaging {
    std::string family;
    explicit BEFactoryStyleManager(std::string f) : family(std::move(f)) { }
    std::string font() const override { return family; }
    void setFont(std::string const& f) override { family = f; }
    float fontSizeForFont(std::string const&, std::string const&) const override { return 17; }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }
};

std::shared_ptr<BEProtocolCacheItem> beFactoryItem(std::string const& bookID)
{
    auto item = BEProtocolCacheItem::create();
    item->setBookID(bookID);
    item->setRootPath(OsTestMakeTemporaryFolder(bookID).string() + "/");
    return item;
}
} // namespace

TEST(BEWebViewFactory, TheAsynchronousReadingViewCompletesEvenWhenTheCallerLetsItGo)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto options = BEWebViewFactoryPaginationOptions::create();
    options->setMode(BEWebViewFactoryPaginationOptions::LeftToRight);
    options->setPageLength(300);
    int completions = 0;
    std::shared_ptr<BEWKWebView> completed;
    std::optional<BEWKFontRegistrationResult> result;
    auto family = OsFontCatalog::systemFamilyName();
    {
        auto made = BEWebViewFactory::viewConfiguredAsyncForFolira(OsRect { { 0, 0 }, { 300, 400 } }, beFactoryItem("BOOK-A"), options,
            nullptr, nullptr, nullptr, std::make_shared<BEFactoryStyleManager>(family), [&](std::shared_ptr<BEWKWebView> view, BEWKFontRegistrationResult r) {
                ++completions;
                completed = view;
                result = r;
            });
        ASSERT_TRUE(made);
    }
    ASSERT_EVENTUALLY(completions == 1);
    EXPECT_EQ(result, BEWKFontRegistrationResultRegistered);
    ASSERT_TRUE(completed);
    EXPECT_TRUE(completed->be_isFontRegistered(family));
    EXPECT_EQ(completed->paginationMode(), OsWebPaginationMode::LeftToRight);
    auto handler = be_navigationHandler(*completed);
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler->shouldWaitForJavascriptLoadComplete());
    EXPECT_EQ(handler->bookID(), "BOOK-A");
    EXPECT_FALSE(be_identifier(*completed).empty());
}

TEST(BEWebViewFactory, PoolsAndContentSupportModes)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto item = beFactoryItem("BOOK-B");
    auto first = BEWebViewFactory::viewConfiguredForFolira(OsRect { { 0, 0 }, { 200, 200 } }, item, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto second = BEWebViewFactory::viewConfiguredForFolira(OsRect { { 0, 0 }, { 200, 200 } }, item, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto hidden = BEWebViewFactory::viewConfiguredForPagination(OsRect { { 0, 0 }, { 200, 200 } }, item, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(first && second && hidden);
    EXPECT_EQ((*first)->configuration().processPool, (*second)->configuration().processPool);
    EXPECT_NE((*first)->configuration().processPool, (*hidden)->configuration().processPool);
    EXPECT_EQ(BEWebViewFactory::standardProcessPoolForAssetID("BOOK-B_single_process", true), (*hidden)->configuration().processPool);
    EXPECT_FALSE((*first)->configuration().preferences.drawsBackground) << "scrolling views draw no background";

    struct Row { uint64_t mode; bool horizontal; uint64_t supportMode; };
    Row const rows[] = { { 0, false, 3 }, { 1, false, 4 }, { 2, false, 1 }, { 3, false, 1 }, { 4, false, 1 }, { 7, false, 0 }, { 1, true, 1 }, { 0, true, 1 } };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.mode);
        auto options = BEWebViewFactoryPaginationOptions::create();
        options->setMode(row.mode);
        options->setIsHorizontalScroll(row.horizontal);
        EXPECT_EQ(BEWebViewFactory::contentSupportModeForOptions(options.get()), row.supportMode);
    }
}

TEST(BEWebViewFactoryPaginationOptions, EngineModesLengthsAndEquality)
{
    struct Row { uint64_t mode; bool horizontal; int64_t engineMode; bool paginated; double scrollLength; };
    Row const rows[] = { { 0, false, 0, false, 800 }, { 0, true, 0, false, 600 }, { 1, false, 0, false, 0 }, { 2, false, 1, true, 0 },
        { 3, false, 2, true, 0 }, { 4, false, 3, true, 0 } };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.mode);
        auto options = BEWebViewFactoryPaginationOptions::create();
        options->setMode(row.mode);
        options->setIsHorizontalScroll(row.horizontal);
        options->setContentLayoutSize({ 600, 800 });
        EXPECT_EQ(options->wkPaginationMode(), row.engineMode);
        EXPECT_EQ(options->isPaginated(), row.paginated);
        EXPECT_EQ(options->scrollPageLength(), row.scrollLength);
    }
    auto a = BEWebViewFactoryPaginationOptions::create();
    auto b = BEWebViewFactoryPaginationOptions::create();
    b->setDeveloperExtrasEnabled(true);
    EXPECT_TRUE(a->isEqual(*b));
    b->setGapBetweenPages(10);
    EXPECT_FALSE(a->isEqual(*b));
    EXPECT_EQ(a->dictionaryRepresentation(), (OsDictionary { { "pageLength", 0.0 }, { "gapBetweenPages", 0.0 }, { "mode", 0 } }));
}

TEST(BEWebViewFactory, EachOtherKindGetsItsPoolHandlerAndSettings)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto item = beFactoryItem("BOOK-K");
    OsRect frame { { 0, 0 }, { 200, 300 } };
    auto single = BEWebViewFactory::standardProcessPoolForAssetID("BOOK-K_single_process", true);

    int searches = 0;
    std::shared_ptr<BEWKWebView> search;
    auto cfi = BECFIUtilitiesJSOptions::create();
    cfi->setAssetId("BOOK-K-ASSET");
    BEWebViewFactory::viewConfiguredForSearch(frame, item, nullptr, nullptr, cfi, nullptr, std::make_shared<BEFactoryStyleManager>(OsFontCatalog::systemFamilyName()), 3,
        [&](OsResult<std::shared_ptr<BEWKWebView>> view, BEWKFontRegistrationResult) {
            ++searches;
            if (view)
                search = *view;
        });
    ASSERT_EVENTUALLY(searches == 1);
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->isUserInteractionEnabled());
    EXPECT_EQ(search->configuration().processPool, single);
    EXPECT_EQ(be_navigationHandler(*search)->bookID(), "BOOK-K-ASSET");
    EXPECT_TRUE(be_navigationHandler(*search)->shouldWaitForJavascriptLoadComplete());

    auto cover = BEWebViewFactory::viewConfiguredForCoverContent(frame, "COVER-ID", item, nullptr, nullptr);
    ASSERT_TRUE(cover);
    EXPECT_EQ((*cover)->configuration().processPool, single);
    EXPECT_EQ(be_navigationHandler(**cover)->mode(), 3u);
    EXPECT_EQ(be_navigationHandler(**cover)->bookID(), "COVER-ID");
    EXPECT_FALSE((*cover)->isUserInteractionEnabled());

    auto preview = BEWebViewFactory::viewConfiguredForPreview(frame, false, "PREVIEW-ID", item, nullptr, nullptr);
    ASSERT_TRUE(preview);
    EXPECT_EQ((*preview)->configuration().processPool, BEWebViewFactory::standardProcessPoolForAssetID("BOOK-K", false));
    EXPECT_EQ(be_navigationHandler(**preview)->mode(), 3u);
    EXPECT_EQ(be_navigationHandler(**preview)->observedRenderingProgressEvents(), BENavigationHandler::renderingProgressFirstPaint);
    EXPECT_TRUE(be_uiHandler(**preview));
    EXPECT_FALSE(be_uiHandler(**cover)) << "hidden views get no UI handler";

    // The bookless single-process views share one pool.
    auto toc = BEWebViewFactory::viewConfiguredForWebTOC(frame);
    auto parse = BEWebViewFactory::viewConfiguredForTocParse(frame, "PARSE-ID", nullptr);
    ASSERT_TRUE(toc && parse);
    EXPECT_EQ((*toc)->configuration().processPool, (*parse)->configuration().processPool);
    EXPECT_FALSE(be_navigationHandler(**toc));
    EXPECT_TRUE((*toc)->userContentController()->userScripts().empty());
    EXPECT_FALSE((*parse)->configuration().preferences.autoLoadImages);
    EXPECT_EQ(be_navigationHandler(**parse)->bookID(), "PARSE-ID");
    EXPECT_FALSE((*parse)->userContentController()->userScripts().empty());

    auto theme = BEWebViewFactory::viewConfiguredForThemePreview();
    ASSERT_TRUE(theme);
    EXPECT_EQ((*theme)->webView()->frame(), OsRect {});

    // Fixed-layout content gets the fixed-layout view, scaled to cover it.
    auto options = BEWebViewFactoryPaginationOptions::create();
    options->setMode(1);
    auto picture = BEWebViewFactory::viewConfiguredForPictureBooks(OsRect { { 0, 0 }, { 384, 600 } }, { 768, 1024 }, item, options, nullptr, nullptr, nullptr);
    ASSERT_TRUE(picture);
    auto* fixed = dynamic_cast<BEFixedLayoutWKWebView*>(picture->get());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->be_initialScale(), 0.5859375);
    OsLogStore::clear();
    BEWebViewFactory::updateFixedLayoutWebView(*fixed, { 768, 1024 });
    EXPECT_TRUE(OsLogStore::find("Updating webView fixed layout size").empty());
    BEWebViewFactory::updateFixedLayoutWebView(*fixed, { 384, 600 });
    EXPECT_EQ(OsLogStore::find("Updating webView fixed layout size").size(), 1u);
    EXPECT_EQ(fixed->be_initialScale(), 1);
    BEWebViewFactory::updateFixedLayoutWebView(**cover, { 384, 600 });
}
