#include "BookThemeEntity.h"
#include "ContentLoaderPlaceholderView.h"
#include "OsButton.h"
#include "OsLayoutConstraint.h"
#include "OsTestSupport.h"
#include "OsView.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<BookThemeEntity> clPlaceholderTheme(bool dark)
{
    auto theme = std::make_shared<BookThemeEntity>();
    theme->hasDarkBackground = dark;
    return theme;
}

} // namespace

TEST(ContentLoaderPlaceholderView, WarnsAfterFifteenSecondsOnlyWhileShownAndReloadsOnRequest)
{
    OsVirtualClockScope clock;
    int reloads = 0;
    auto placeholder = ContentLoaderPlaceholderView::create(clPlaceholderTheme(false), [&] { ++reloads; });
    auto superview = OsView::create(OsRect(0, 0, 300, 400));
    superview->addSubview(placeholder);
    EXPECT_TRUE(placeholder->activityIndicator()->isAnimating());
    EXPECT_TRUE(placeholder->reloadView()->isHidden());

    // Restarting the watchdog starts the full 15 s again.
    placeholder->startReloadWatchdog();
    clock.advance(10);
    placeholder->startReloadWatchdog();
    clock.advance(10);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(placeholder->reloadView()->isHidden());
    clock.advance(5.5);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !placeholder->reloadView()->isHidden(); }, 2));
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return placeholder->reloadView()->alpha() == 1; }, 2));
    EXPECT_EQ(placeholder->activityIndicator()->alpha(), 0);

    // Restarting hides a warning already shown.
    placeholder->startReloadWatchdog();
    EXPECT_TRUE(placeholder->reloadView()->isHidden());
    EXPECT_EQ(placeholder->activityIndicator()->alpha(), 1);

    // Leaving the hierarchy stops the spinner and the watchdog.
    placeholder->removeFromSuperview();
    EXPECT_FALSE(placeholder->activityIndicator()->isAnimating());
    EXPECT_FALSE(placeholder->watchdogRunning());
    clock.advance(20);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(placeholder->reloadView()->isHidden());

    // The reload button runs the reload once the indicator is back.
    placeholder->reloadView()->button()->sendActions();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return reloads == 1; }, 2));
    EXPECT_EQ(placeholder->activityIndicator()->alpha(), 1);

    // A placeholder gone before its watchdog fires is left alone.
    std::weak_ptr<ContentLoaderPlaceholderView> weak;
    {
        auto shortLived = ContentLoaderPlaceholderView::create(clPlaceholderTheme(false), [&] { ++reloads; });
        shortLived->startReloadWatchdog();
        weak = shortLived;
    }
    clock.advance(16);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(reloads, 1);
}

TEST(ContentLoaderPlaceholderView, ThemesColourTheSpinnerAndButtonAndItAnswersAsAContentView)
{
    auto dark = ContentLoaderPlaceholderView::create(clPlaceholderTheme(true), [] { });
    EXPECT_EQ(dark->activityIndicator()->color(), OsColor::whiteColor());
    EXPECT_EQ(dark->reloadView()->button()->backgroundColor(), OsColor::whiteColor());
    EXPECT_EQ(dark->reloadView()->button()->titleColor(), OsColor::blackColor());
    EXPECT_EQ(dark->backgroundColor(), OsColor::clearColor());
    dark->updateStyle(*clPlaceholderTheme(false));
    EXPECT_EQ(dark->activityIndicator()->color(), OsColor::grayColor());
    EXPECT_EQ(dark->reloadView()->button()->backgroundColor(), OsColor::blackColor());
    EXPECT_EQ(dark->reloadView()->button()->titleColor(), OsColor::whiteColor());

    ContentLoaderView& view = *dark;
    dark->setFrame(OsRect(0, 0, 320, 480));
    EXPECT_TRUE(view.fontRegistered(std::string("Any Family")));
    EXPECT_EQ(view.be_desiredContentOffset(), OsPoint {});
    view.setBe_desiredContentOffset(OsPoint { 5, 5 });
    EXPECT_EQ(view.be_desiredContentOffset(), OsPoint {});
    EXPECT_EQ(view.be_estimatedContentSize(), (OsSize { 320, 480 }));
    EXPECT_EQ(view.identifier(), "ContentLoaderView");
    EXPECT_FALSE(view.url());
    EXPECT_EQ(view.view().get(), static_cast<OsView*>(dark.get()));
    int completions = 0;
    view.registerFont(nullptr, [&](BEWKFontRegistrationResult) { ++completions; });
    EXPECT_EQ(completions, 1);

    // A long message wraps: the label's height follows the measured text.
    auto warning = dark->reloadView();
    auto host = OsView::create(OsRect(0, 0, 120, 600));
    host->addSubview(warning);
    warning->setFrame(OsRect(0, 0, 120, 300));
    warning->layoutSubviews();
    EXPECT_GT(warning->labelHeightConstraint()->constant(), OsFont::boldSystemFontOfSize(14).lineHeight() + 10);
}
