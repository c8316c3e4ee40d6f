#include "ContentPresenterTestSupport.h"

#include "AssetActivityItemProviding.h"
#include "BookContentHostEnvironmentProviding.h"
#include "BookTheme.h"
#include "BookThemeMutableEntity.h"
#include "ContentLayoutShapes.h"

#include <gtest/gtest.h>

TEST(ContentLayoutShapes, PortraitTwoUpAndLandscapeOneUp)
{
    struct Row {
        double width, height;
        int64_t columns;
        bool portrait2UP, landscape1UP;
    };
    Row const rows[] = {
        { 300, 500, 2, true, false },
        { 500, 300, 1, false, true },
        { 400, 400, 1, false, true },
        { 400, 400, 2, false, false },
        { 300, 500, 1, false, false },
        { 500, 300, 2, false, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " columns " + std::to_string(row.columns));
        auto layout = tpLayout(row.width, 0);
        layout->size.height = row.height;
        layout->columns = row.columns;
        EXPECT_EQ(isPortrait2UP(*layout), row.portrait2UP);
        EXPECT_EQ(isLandscape1UP(*layout), row.landscape1UP);
    }
}

TEST(ContentLayoutShapes, TheFirstThemeIsTheSharedOriginalRecord)
{
    auto first = BookThemeMutableEntity::firstTheme();
    EXPECT_EQ(first, BookThemeMutableEntity::firstTheme());
    EXPECT_EQ(first->identifier(), BookTheme::defaultThemeIdentifier);
}

TEST(ReaderEnvironment, TheCurrentLayoutEnvironmentComesFirstEvenWithoutChanges)
{
    struct Host : BookContentHostEnvironmentProviding {
        BookContentLayoutEnvironment now { true, false, false };
        std::shared_ptr<OsPassthroughSubject<BookContentLayoutEnvironment>> changes { OsPassthroughSubject<BookContentLayoutEnvironment>::create() };
        BookContentUserInterfaceStyle userInterfaceStyle() const override { return BookContentUserInterfaceStyle::light; }
        OsPublisher<BookContentUserInterfaceStyle> userInterfaceStylePublisher() const override { return {}; }
        bool isLowLight() const override { return false; }
        OsPublisher<bool> isLowLightPublisher() const override { return {}; }
        BookContentLayoutEnvironment layoutEnvironment() const override { return now; }
        OsPublisher<BookContentLayoutEnvironment> layoutEnvironmentPublisher() const override { return changes->eraseToAnyPublisher(); }
    } host;
    auto publisher = host.currentLayoutEnvironmentPublisher();
    host.now = { false, false, true }; // read when the publisher was made, not at subscription
    std::vector<BookContentLayoutEnvironment> received;
    auto token = publisher.sink([&](auto const& value) { received.push_back(value); });
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].isCompactWidth);
    host.changes->send({ false, true, false });
    EXPECT_EQ(received.size(), 2u);
    EXPECT_EQ(assetActivityShareTypeCode(AssetActivityShareType::book), 2);
}
