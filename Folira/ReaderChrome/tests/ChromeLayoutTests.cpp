#include "ContrastingLeadingTrailingView.h"
#include "EdgeHuggingView.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "OsRenderer.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsWindow.h"
#include "ViewFrameKeys.h"

#include <gtest/gtest.h>

namespace ChromeLayoutTestsDetail {

// A 40 × 20 block that names the reading direction it sees.
struct DirectionProbe : OsDeclComponentOf<DirectionProbe> {
    bool operator==(DirectionProbe const&) const = default;
    OsDeclView body(OsDeclContext& context) const override
    {
        bool rtl = context.environment(OsDeclEnvLayoutDirection) == OsDeclLayoutDirection::RightToLeft;
        return OsDeclColor(OsColor::redColor()).frame(40, 20).accessibilityIdentifier(rtl ? "probe-rtl" : "probe-ltr");
    }
};

struct Margins {
    std::optional<OsFloat> top, bottom, leading, trailing, left, right;
};

OsDeclView hugging(Margins m)
{
    EdgeHuggingView view;
    view.content = OsDeclMake<DirectionProbe>();
    view.topMargin = m.top;
    view.bottomMargin = m.bottom;
    view.leadingMargin = m.leading;
    view.trailingMargin = m.trailing;
    view.leftMargin = m.left;
    view.rightMargin = m.right;
    return OsDeclView(std::make_shared<EdgeHuggingView const>(std::move(view)));
}

// Pixels in the region whose colour passes the test.
int countPixels(OsImage const& image, OsRect region, std::function<bool(OsColor const&)> const& test)
{
    int count = 0;
    for (OsFloat y = region.minY(); y < region.maxY(); y += 1)
        for (OsFloat x = region.minX(); x < region.maxX(); x += 1)
            count += test(OsTestColorAt(image, { x + 0.5, y + 0.5 })) ? 1 : 0;
    return count;
}

bool isReddish(OsColor const& c) { return c.alpha > 0.3 && c.red > 0.5 && c.blue < 0.4; }
bool isBluish(OsColor const& c) { return c.alpha > 0.3 && c.blue > 0.5 && c.red < 0.4; }

} // namespace ChromeLayoutTestsDetail

using namespace ChromeLayoutTestsDetail;

TEST(EdgeHuggingView, PlacesTheContentByItsMarginsInBothDirections)
{
    // A 300 × 200 space and a 40 × 20 content.
    struct Row {
        char const* name;
        Margins margins;
        bool rtl;
        OsPoint origin;
    };
    Row rows[] = {
        { "no margin: centred", {}, false, { 130, 90 } },
        { "bottom and right, right to left", { .bottom = 10, .right = 15 }, true, { 245, 170 } },
        { "leading, left to right", { .leading = 12 }, false, { 12, 90 } },
        { "leading, right to left", { .leading = 12 }, true, { 248, 90 } },
        { "leading wins over left", { .leading = 12, .left = 50 }, false, { 12, 90 } },
        { "trailing alone, right to left: physical left", { .trailing = 7 }, true, { 7, 90 } },
        { "top and bottom: centred in the band", { .top = 10, .bottom = 30 }, false, { 130, 80 } },
        { "top only", { .top = 10 }, false, { 130, 10 } },
        { "zero margin touches the edge", { .left = 0 }, false, { 0, 90 } },
        { "both gaps: the row is centred, not held at an edge", { .left = 10, .right = 10 }, false, { 130, 90 } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto view = hugging(row.margins).layoutDirection(row.rtl ? OsDeclLayoutDirection::RightToLeft : OsDeclLayoutDirection::LeftToRight);
        OsDeclDriver driver(OsDeclGraph::create(view), { 300, 200 });
        auto frame = driver.frame(row.rtl ? "probe-rtl" : "probe-ltr");
        ASSERT_TRUE(frame) << "the content keeps the environment's direction\n" << driver.dump();
        EXPECT_EQ(frame->origin, row.origin) << driver.dump();
        EXPECT_EQ(frame->size, OsSize(40, 20));
    }
}

TEST(ContrastingLeadingTrailingView, SplitsTheContentsColoursAtTheLeadingWidth)
{
    auto text = OsDeclText("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM").font(OsDeclFont::system(30, OsDeclFontWeight::Black)).lineLimit(1);
    for (auto direction : { OsDeclLayoutDirection::LeftToRight, OsDeclLayoutDirection::RightToLeft }) {
        for (OsFloat width : { 0.0, 150.0, 300.0 }) {
            bool rtl = direction == OsDeclLayoutDirection::RightToLeft;
            SCOPED_TRACE(testing::Message() << "rtl " << rtl << " width " << width);
            auto root = OsDeclMake<ContrastingLeadingTrailingColorsView>(OsColor::redColor(), OsColor::blueColor(), width, text)
                            .frame(300, 60)
                            .layoutDirection(direction);
            auto window = OsWindow::create(OsRect(0, 0, 300, 60));
            auto host = OsDeclHostingView::create(root, OsRect(0, 0, 300, 60));
            window->addSubview(host);
            window->makeKeyAndVisible();
            host->layoutIfNeeded();
            auto image = OsRenderer::imageOfView(*host, std::nullopt, 1);

            // The leading part is on the left left to right, on the right otherwise.
            OsFloat splitX = rtl ? 300 - width : width;
            OsRect before { 0, 0, std::max<OsFloat>(splitX - 2, 0), 60 };
            OsRect after { std::min<OsFloat>(splitX + 2, 300), 0, 300 - std::min<OsFloat>(splitX + 2, 300), 60 };
            OsRect leading = rtl ? after : before;
            OsRect trailing = rtl ? before : after;
            EXPECT_EQ(countPixels(image, leading, isBluish), 0) << "no trailing colour in the leading part";
            EXPECT_EQ(countPixels(image, trailing, isReddish), 0) << "no leading colour in the trailing part";
            if (leading.size.width > 20)
                EXPECT_GT(countPixels(image, leading, isReddish), 50);
            if (trailing.size.width > 20)
                EXPECT_GT(countPixels(image, trailing, isBluish), 50);
        }
    }
}

TEST(ContentSizeCategoryLimiter, CapsTheCategoryAtTheMaximum)
{
    using C = OsContentSizeCategory;
    struct Row {
        C actual;
        std::optional<C> maximum;
        C seen;
    };
    for (auto row : { Row { C::Large, C::ExtraExtraExtraLarge, C::Large }, Row { C::AccessibilityMedium, C::ExtraExtraExtraLarge, C::ExtraExtraExtraLarge },
             Row { C::AccessibilityExtraExtraExtraLarge, C::ExtraExtraExtraLarge, C::ExtraExtraExtraLarge },
             Row { C::ExtraExtraExtraLarge, C::ExtraExtraExtraLarge, C::ExtraExtraExtraLarge }, Row { C::AccessibilityLarge, std::nullopt, C::AccessibilityLarge } }) {
        SCOPED_TRACE(int(row.actual));
        EXPECT_EQ(ContentSizeCategoryLimiter::limitedCategory(row.actual, row.maximum), row.seen);
    }
    // In a tree: text under the cap measures as at the cap.
    auto text = OsDeclText("Aa").font(OsDeclFont::style(OsDeclTextStyle::Body)).accessibilityIdentifier("t");
    auto capped = OsDeclMake<ContentSizeCategoryLimiter>(C::ExtraExtraExtraLarge, text).environment(OsDeclEnvContentSizeCategory, C::AccessibilityExtraExtraExtraLarge);
    auto atCap = text.environment(OsDeclEnvContentSizeCategory, C::ExtraExtraExtraLarge);
    OsDeclDriver a(OsDeclGraph::create(capped), { 400, 400 });
    OsDeclDriver b(OsDeclGraph::create(atCap), { 400, 400 });
    EXPECT_EQ(a.frame("t")->size, b.frame("t")->size);
}

TEST(ViewFrameKeys, SizeAndFrameReportsTakeTheLastValueAndDefaultToZero)
{
    auto graph = OsDeclGraph::create(OsDeclVStack({ ViewSizingKeyWriter().frame(10, 10), ViewSizingKeyWriter().frame(30, 40) }));
    graph->layout({ 200, 200 });
    EXPECT_EQ(graph->preference(ViewSizingKey).value_or(OsSize {}), OsSize(30, 40)) << "the last report, not a sum or a maximum";

    auto empty = OsDeclGraph::create(OsDeclColor(OsColor::redColor()));
    empty->layout({ 200, 200 });
    EXPECT_EQ(empty->preference(ViewSizingKey).value_or(ViewSizingKey.defaultValue), OsSize(0, 0));
    EXPECT_EQ(empty->preference(ViewFrameKey).value_or(ViewFrameKey.defaultValue), OsRect(0, 0, 0, 0));

    auto framed = OsDeclGraph::create(OsDeclHStack({ OsDeclSpacer().frame(50, 10), ViewFrameKeyWriter().frame(20, 30) }, OsDeclVerticalAlignment::Top, 0));
    framed->layout({ 70, 30 });
    EXPECT_EQ(framed->preference(ViewFrameKey).value_or(OsRect {}), OsRect(50, 0, 20, 30));

    std::vector<OsSize> sizes;
    auto measured = OsDeclGraph::create(readViewSize(OsDeclColor(OsColor::redColor()).frame(64, 32), [&](OsSize s) { sizes.push_back(s); }));
    measured->layout({ 300, 300 });
    measured->update();
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), OsSize(64, 32));
}

TEST(ViewFrameKeys, MirrorsARectangleForRightToLeft)
{
    EXPECT_EQ(applyingLayoutDirection({ 10, 5, 20, 8 }, true, { 0, 0, 100, 50 }), OsRect(70, 5, 20, 8));
    EXPECT_EQ(applyingLayoutDirection({ 10, 5, 20, 8 }, false, { 40, 0, 100, 50 }), OsRect(10, 5, 20, 8));
    // The bounds' own x does not enter: exact only for bounds at x 0.
    EXPECT_EQ(applyingLayoutDirection({ 10, 5, 20, 8 }, true, { 40, 0, 100, 50 }), OsRect(110, 5, 20, 8));
}
