#include "BEProtocolCacheItem.h"
#include "BEStyleManaging.h"
#include "BEWebTestSupport.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactory.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BENavigationHandler.h"
#include "OsFont.h"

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
