#include "BEFixedLayoutWKWebView.h"
#include "BEWebTestSupport.h"

TEST(BEFixedLayoutWKWebView, ScalesThePageToCoverTheViewAndReappliesOnlyOnChange)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto made = BEFixedLayoutWKWebView::create(OsRect { { 0, 0 }, { 384, 600 } }, OsWebViewConfiguration {});
    ASSERT_TRUE(made);
    auto view = *made;
    EXPECT_EQ(view->be_initialScale(), 0);
    EXPECT_EQ(be_scale(*view), 0);

    // The larger of the two ratios: the page covers the view.
    view->be_applyMetaViewportOverridesForFixedLayoutSize({ 768, 1024 });
    EXPECT_EQ(view->be_initialScale(), 0.5859375);
    auto const& arguments = view->be_appliedViewportArguments();
    EXPECT_EQ(arguments["initial-scale"], OsValue("0.5859375"));
    EXPECT_EQ(arguments["width"], OsValue("768"));
    EXPECT_EQ(arguments["height"], OsValue("1024"));
    EXPECT_EQ(arguments["minimum-scale"], OsValue("0.01"));
    EXPECT_EQ(arguments["maximum-scale"], OsValue("10"));
    EXPECT_EQ(arguments["user-scalable"], OsValue("no"));
    EXPECT_EQ(arguments["shrink-to-fit"], OsValue("yes"));
    EXPECT_EQ(view->pageZoom(), 0.5859375);
    EXPECT_EQ(be_scale(*view), 0.5859375);

    // A size with a zero side keeps the page size; the arguments apply again.
    view->be_applyMetaViewportOverridesForFixedLayoutSize({ 0, 500 });
    EXPECT_EQ(view->be_fixedLayoutSize(), (OsSize { 768, 1024 }));

    // The same frame again changes nothing; a new one rescales.
    view->setPageZoom(1);
    view->setFrame(OsRect { { 0, 0 }, { 384, 600 } });
    EXPECT_EQ(view->pageZoom(), 1);
    view->setFrame(OsRect { { 0, 0 }, { 768, 600 } });
    EXPECT_EQ(view->currentInitialScaleString(), "1");
    EXPECT_EQ(view->pageZoom(), 1);
    view->setFrame(OsRect { { 0, 0 }, { 1536, 600 } });
    EXPECT_EQ(view->currentInitialScaleString(), "2");
    EXPECT_EQ(view->pageZoom(), 2);

    // Scale limits.
    view->setFrame(OsRect { { 0, 0 }, { 76800, 600 } });
    EXPECT_EQ(view->be_initialScale(), 10);
    EXPECT_EQ(BEFixedLayoutWKWebView::numberText(768.0), "768");
    EXPECT_EQ(BEFixedLayoutWKWebView::numberText(0.01), "0.01");
}
