#include "BookEntity.h"
#include "BookReaderLayoutController.h"
#include "OsLog.h"
#include "ReaderShellTestSupport.h"

#include <gtest/gtest.h>

namespace BookReaderLayoutControllerTestsDetail {
constexpr auto regular = OsUserInterfaceSizeClass::Regular;
constexpr auto compact = OsUserInterfaceSizeClass::Compact;

struct LayoutControllerFixture {
    std::shared_ptr<ReaderShellTestHost> host { std::make_shared<ReaderShellTestHost>() };
    std::shared_ptr<ReaderShellTestLayoutMode> mode { std::make_shared<ReaderShellTestLayoutMode>() };
    std::shared_ptr<ReaderShellTestAnalytics> analytics { std::make_shared<ReaderShellTestAnalytics>() };
    std::shared_ptr<BookReaderLayoutController> controller;

    LayoutControllerFixture(bool sample, OsRect frame, OsTraitCollection traits, BEBookLayoutMode layoutMode = BEBookLayoutMode::paged, OsEdgeInsets safeArea = {})
    {
        host->frameSubject->send(frame);
        host->traitsSubject->send(traits);
        host->insetsSubject->send(safeArea);
        mode->mode = layoutMode;
        BookEntity::Properties properties;
        properties.assetID = "layout";
        properties.sample = sample;
        auto book = BookEntity::create(properties);
        controller = BookReaderLayoutController::create(*book, host, mode, std::make_shared<ReaderShellTestLightLevel>(), analytics);
    }
};
}

using namespace BookReaderLayoutControllerTestsDetail;

TEST(BookReaderLayoutController, ContentRectangleFollowsSizeClassesModeAndSampleHeader)
{
    struct Case {
        char const* name;
        bool sample;
        OsRect frame;
        OsTraitCollection traits;
        BEBookLayoutMode mode;
        OsEdgeInsets safeArea;
        double headerHeight;
        OsEdgeInsets insets;
        OsRect rect;
    };
    Case const cases[] = {
        { "regular portrait", false, { 0, 0, 768, 1024 }, readerShellTraits(regular, regular), BEBookLayoutMode::paged, {}, 0,
            { 92, 0, 20, 0 }, { 0, 92, 768, 912 } },
        { "regular landscape", false, { 0, 0, 1024, 768 }, readerShellTraits(regular, regular), BEBookLayoutMode::paged, {}, 0,
            { 72, 0, 20, 0 }, { 0, 72, 1024, 676 } },
        { "compact height", false, { 0, 0, 844, 390 }, readerShellTraits(compact, compact), BEBookLayoutMode::paged, {}, 0,
            { 56, 0, 24, 0 }, { 0, 56, 844, 310 } },
        { "compact width, home indicator", false, { 0, 0, 390, 844 }, readerShellTraits(compact, regular), BEBookLayoutMode::paged,
            { 47, 0, 34, 0 }, 0, { 28 + 0 + 12 + 24, 0, 24, 0 }, { 0, 64, 390, 756 } },
        { "compact width, no home indicator", false, { 0, 0, 390, 844 }, readerShellTraits(compact, regular), BEBookLayoutMode::paged,
            { 20, 0, 0, 0 }, 0, { 64, 0, 16, 0 }, { 0, 64, 390, 764 } },
        { "vertical scroll", false, { 0, 0, 768, 1024 }, readerShellTraits(regular, regular), BEBookLayoutMode::verticalScroll, {}, 0,
            {}, { 0, 0, 768, 1024 } },
        { "sample header in paged mode", true, { 0, 0, 768, 1024 }, readerShellTraits(regular, regular), BEBookLayoutMode::paged, {}, 120,
            { 44, 0, 20, 0 }, { 0, 164, 768, 840 } },
        { "sample header in vertical scroll", true, { 0, 0, 768, 1024 }, readerShellTraits(regular, regular),
            BEBookLayoutMode::verticalScroll, {}, 120, { 44, 0, 0, 0 }, { 0, 164, 768, 860 } },
        { "a frame smaller than the insets gives an empty rectangle", false, { 0, 0, 300, 80 }, readerShellTraits(regular, regular),
            BEBookLayoutMode::paged, {}, 0, { 72, 0, 20, 0 }, { 0, 72, 300, 0 } },
    };
    for (auto const& c : cases) {
        LayoutControllerFixture fixture(c.sample, c.frame, c.traits, c.mode, c.safeArea);
        if (c.headerHeight > 0)
            fixture.controller->setSampleHeaderSize({ fixture.controller->contentRect().size.width, c.headerHeight });
        EXPECT_EQ(fixture.controller->contentInsets(), c.insets) << c.name;
        EXPECT_EQ(fixture.controller->contentRect(), c.rect) << c.name;
    }
}

TEST(BookReaderLayoutController, PublishesOnlyWhatChanged)
{
    LayoutControllerFixture fixture(false, { 0, 0, 768, 1024 }, readerShellTraits(regular, regular));
    auto& controller = *fixture.controller;
    std::vector<OsRect> rects;
    std::vector<OsEdgeInsets> insets;
    std::vector<BookContentUserInterfaceStyle> styles;
    int environments = 0;
    auto a = controller.contentRectPublisher().sink([&](OsRect const& rect) { rects.push_back(rect); });
    auto b = controller.contentInsetsPublisher().sink([&](OsEdgeInsets const& value) { insets.push_back(value); });
    auto c = controller.userInterfaceStylePublisher().sink([&](BookContentUserInterfaceStyle const& style) { styles.push_back(style); });
    auto d = controller.layoutEnvironmentPublisher().sink([&](BookContentLayoutEnvironment const&) { ++environments; });
    ASSERT_EQ(rects.size(), 1u); // the replay
    EXPECT_TRUE(insets.empty());

    // The same geometry again: nothing downstream.
    fixture.host->frameSubject->send({ 0, 0, 768, 1024 });
    EXPECT_EQ(rects.size(), 1u);
    environments = 0;

    // Only the style changes: the style and environment publishers speak, the content ones stay silent.
    fixture.host->traitsSubject->send(readerShellTraits(regular, regular, OsUserInterfaceStyle::Dark));
    EXPECT_EQ(rects.size(), 1u);
    EXPECT_EQ(styles.back(), BookContentUserInterfaceStyle::dark);
    EXPECT_EQ(environments, 1);

    // Rotation: insets before the rectangle, and one orientation event.
    fixture.host->frameSubject->send({ 0, 0, 1024, 768 });
    ASSERT_EQ(rects.size(), 2u);
    ASSERT_EQ(insets.size(), 1u);
    EXPECT_EQ(insets.back().top, 72);
    EXPECT_EQ(controller.layoutSize(), (OsSize { 1024, 676 }));
    EXPECT_EQ(fixture.analytics->events.size(), 1u);
    fixture.host->frameSubject->send({ 0, 0, 1000, 700 });
    EXPECT_EQ(fixture.analytics->events.size(), 1u);
}

TEST(BookReaderLayoutController, LayoutModesAndSafeArea)
{
    LayoutControllerFixture fixture(false, { 0, 0, 768, 1024 }, readerShellTraits(regular, regular));
    auto& controller = *fixture.controller;
    OsLogStore::clear();
    fixture.mode->subject->send(BEBookLayoutMode::reserved);
    EXPECT_EQ(controller.layoutMode(), BEBookLayoutMode::paged);
    EXPECT_EQ(OsLogStore::find("to layoutMode:`reserved`! We will not update layout").size(), 1u);
    fixture.mode->subject->send(BEBookLayoutMode::verticalScroll);
    EXPECT_EQ(controller.contentRect(), OsRect(0, 0, 768, 1024));
    EXPECT_EQ(controller.infoBarTopInset(), 0);
    EXPECT_EQ(controller.infoBarBottomInset(), 0);

    std::vector<OsEdgeInsets> published;
    auto sink = controller.safeAreaInsetsPublisher().sink([&](OsEdgeInsets const& insets) { published.push_back(insets); });
    // A zero top in regular height reads as the status bar; the publisher keeps the insets of creation.
    fixture.host->insetsSubject->send({ 0, 0, 20, 0 });
    EXPECT_EQ(controller.safeAreaInsets(), (OsEdgeInsets { 24, 0, 20, 0 }));
    fixture.host->traitsSubject->send(readerShellTraits(compact, compact));
    fixture.host->insetsSubject->send({ 0, 0, 21, 0 });
    EXPECT_EQ(controller.safeAreaInsets().top, 0);
    EXPECT_EQ(published.size(), 1u);

    controller.didEnterBackground();
    EXPECT_EQ(controller.applicationForegroundState(), BookContentApplicationForegroundState::background);
    EXPECT_EQ(fixture.host->backgroundCalls, 1);
    fixture.host.reset();
    fixture.controller->willEnterForeground();
    EXPECT_EQ(controller.defaultStatusBarHeight(), 0);
}
