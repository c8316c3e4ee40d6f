#include "BEPageCurl.h"
#include "OsLayoutConstraint.h"
#include "OsLongPressGestureRecognizer.h"
#include "OsUserDefaults.h"
#include "OsView.h"

#include <gtest/gtest.h>

namespace {

struct BECurlDelegate : BEPageCurlDelegate {
    double interactiveAnimationDuration() const override { return 0.7; }
};

struct BEPassThrough : BEPassthroughViewDelegate {
    bool passThroughViewShouldPassthroughHitAtPoint(OsView&, OsPoint point) override { return point.x < 50; }
};

struct BEVetoingNavigation : BEPageViewControllerNavigation {
    int64_t validateTapDirection(int64_t direction) const override { return -direction; }
    bool canNavigateInDirection(int64_t direction) const override { return direction > 0; }
};

} // namespace

TEST(BEPageCurl, ColoursAndDurationsComeFromTheBaseColourDefaultsAndDelegate)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->registerDefaults(OsDictionary { { "kCurlInputBack0Strength", 1.0 }, { "kCurlInputBack0Opacity", 0.75 },
        { "kCurlInputBack1Strength", 0.96 }, { "kCurlInputBack1Opacity", 0.85 }, { "kCurlInputShadowStrength", 0.2 },
        { "kCurlInputShadowOpacity", 0.4 } });
    auto& config = BEPageCurlConfig::shared();
    config.setBaseColor(OsColor::whiteColor());
    EXPECT_EQ(config.backColor0(), OsColor::colorWithRGBA(1, 1, 1, 0.75));
    EXPECT_EQ(config.backColor1(), OsColor::colorWithRGBA(0.96, 0.96, 0.96, 0.85));
    EXPECT_EQ(config.shadowColor(), OsColor::colorWithRGBA(0.2, 0.2, 0.2, 0.4));
    OsDictionary filter;
    config.applyToFilter(filter);
    EXPECT_EQ(filter["inputShadowColor"], OsValue(OsArray { OsValue(0.2), OsValue(0.2), OsValue(0.2), OsValue(0.4) }));

    // A tap's curl takes the tap duration (0 until set); others the delegate's.
    EXPECT_EQ(config.animationDuration(0.4), 0);
    EXPECT_EQ(config.animationDuration(0.25), 0);
    config.setTapAnimationDuration(0.3);
    auto delegate = std::make_shared<BECurlDelegate>();
    config.setPageCurlDelegate(delegate);
    EXPECT_EQ(config.animationDuration(0.4), 0.3);
    EXPECT_EQ(config.animationDuration(0.25), 0.7);
    config.setPageCurlDelegate({});
}

TEST(BEPageCurl, HitTestsNavigationVetoesGestureDelaysAndViewHelpers)
{
    auto view = OsView::create(OsRect(0, 0, 100, 100));
    EXPECT_FALSE(be_curlContentViewPointInside(*view, { 10, 10 }, false)) << "no delegate: the view's own answer";
    auto through = std::make_shared<BEPassThrough>();
    be_setPassthroughViewDelegate(*view, through);
    EXPECT_FALSE(be_curlContentViewPointInside(*view, { 10, 10 }, true));
    EXPECT_TRUE(be_curlContentViewPointInside(*view, { 80, 10 }, false));
    through.reset();
    EXPECT_FALSE(be_passthroughViewDelegate(*view));

    BEVetoingNavigation navigation;
    int64_t direction = -1;
    EXPECT_TRUE(navigation.shouldNavigateInResponseToTap(true, direction));
    EXPECT_EQ(direction, 1);
    EXPECT_FALSE(navigation.shouldNavigateInResponseToTap(false, direction));
    EXPECT_FALSE(navigation.shouldBeginNavigationInResponseToPan(true, -1));
    EXPECT_TRUE(BEPageViewControllerNavigation().shouldBeginNavigationInResponseToPan(true, -1));

    auto press = OsLongPressGestureRecognizer::create();
    EXPECT_EQ(be_gestureDelay(*press), 0);
    be_setDelay(*press, 0.5);
    EXPECT_EQ(press->minimumPressDuration(), 0.5);
    be_setGestureDelay(*press, 0.3);
    be_setDelay(*press, 0.5);
    EXPECT_EQ(press->minimumPressDuration(), 0.3);
    EXPECT_EQ(be_gestureDelay(*press), 0.3);

    auto outer = OsView::create(OsRect(0, 0, 300, 300));
    auto middle = OsView::create(OsRect(0, 0, 200, 200));
    outer->addSubview(middle);
    middle->addSubview(view);
    EXPECT_EQ(be_ancestorViewOfClass<OsView>(*view), middle);
    EXPECT_FALSE(be_ancestorViewOfClass<OsLongPressGestureRecognizer>(*view));
    auto constraints = be_constraintsToFillSuperview(*view);
    ASSERT_EQ(constraints.size(), 4u);
    EXPECT_EQ(constraints[0]->firstAttribute(), OsLayoutAttribute::Leading);
    EXPECT_EQ(constraints[3]->firstAttribute(), OsLayoutAttribute::Bottom);
    EXPECT_FALSE(constraints[0]->isActive());
}
