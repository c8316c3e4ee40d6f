#include "RDAppDelegate.h"
#include "RDAppLaunchHarness.h"
#include "RDAppSceneManager.h"
#include "RDBookFlowController.h"
#include "RDJSStoreFlowController.h"
#include "RDUserActivityManager.h"

#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsUserActivity.h"

#include <gtest/gtest.h>

namespace RDAppDelegateEntryPointsTestsDetail {
std::shared_ptr<RDBookFlowController> books(RDAppLaunchHarness const& harness)
{
    return std::dynamic_pointer_cast<RDBookFlowController>(harness.delegate->ownedSceneManager()->bookPresenter());
}

std::shared_ptr<RDJSStoreFlowController> store(RDAppLaunchHarness const& harness)
{
    return std::dynamic_pointer_cast<RDJSStoreFlowController>(harness.delegate->ownedSceneManager()->storePresenter());
}

std::shared_ptr<OsUserActivity> activity(std::string type, OsDictionary userInfo, std::optional<std::string> webpage = std::nullopt)
{
    auto made = OsUserActivity::create(std::move(type));
    made->setUserInfo(std::move(userInfo));
    if (webpage)
        made->setWebpageURL(OsURL::parse(*webpage));
    return made;
}
}

TEST(RDAppDelegateEntryPoints, ShortcutsAreRoutedOnceTheLibraryFetchesAndTheLaunchScreenIsDone)
{
    using namespace RDAppDelegateEntryPointsTestsDetail;
    RDAppLaunchHarness harness;
    std::vector<std::pair<std::string, bool>> answers;
    // Asked before the launch has run: held until both conditions hold.
    harness.start([&](RDAppDelegate& delegate) {
        delegate.applicationPerformActionForShortcutItem(*OsApplication::sharedApplication(),
            { "com.kestrane.Folira.assetReading", "Read", std::nullopt, OsDictionary { { "assetID", std::string("EARLY") } } },
            [&, coordinator = delegate.appLaunchCoordinator()](bool succeeded) {
                EXPECT_TRUE(coordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionDataSourceFetchDidInitiate));
                EXPECT_TRUE(coordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionLaunching));
                answers.emplace_back("EARLY", succeeded);
            });
        EXPECT_TRUE(answers.empty());
    });
    ASSERT_EVENTUALLY(answers.size() == 1);
    EXPECT_TRUE(answers[0].second);
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));

    struct Row {
        OsApplicationShortcutItem item;
        bool succeeded;
        std::vector<std::string> booksAfter;
        std::vector<std::string> storeAfter;
    };
    std::vector<Row> const rows {
        { { "com.kestrane.Folira.assetReading", "Read", std::nullopt, OsDictionary { { "assetID", std::string("B1") } } }, true,
            { "EARLY", "B1" }, {} },
        { { "com.kestrane.Folira.assetReading", "Read", std::nullopt, OsDictionary { { "assetID", int64_t(7) } } }, false,
            { "EARLY", "B1" }, {} },
        { { "com.kestrane.Folira.assetReading", "Read", std::nullopt, {} }, false, { "EARLY", "B1" }, {} },
        { { "com.kestrane.Folira.openStoreSearch", "Search", std::nullopt, {} }, true, { "EARLY", "B1" }, { "store-search" } },
        { { "com.kestrane.Folira.somethingElse", "?", std::nullopt, {} }, false, { "EARLY", "B1" }, { "store-search" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.item.type);
        std::optional<bool> answer;
        harness.delegate->applicationPerformActionForShortcutItem(*harness.application, row.item, [&](bool succeeded) { answer = succeeded; });
        ASSERT_EVENTUALLY(answer.has_value());
        EXPECT_EQ(*answer, row.succeeded);
        EXPECT_EQ(books(harness)->requestedAssetIDs(), row.booksAfter);
        EXPECT_EQ(store(harness)->requests(), row.storeAfter);
    }
}

TEST(RDAppDelegateEntryPoints, ActivitiesAreRoutedByType)
{
    using namespace RDAppDelegateEntryPointsTestsDetail;
    RDAppLaunchHarness harness;
    harness.start();
    ASSERT_EVENTUALLY(harness.satisfied(RDAppLaunchConditionLaunched));
    OsLogStore::clear();

    struct Row {
        std::string name;
        std::shared_ptr<OsUserActivity> activity;
        bool willContinue;
        bool taken;
        char const* logLine; // what the road logs after it was taken
    };
    std::vector<Row> const rows {
        { "reading activity", activity(RDUserActivityTypeAssetReading, { { "assetID", std::string("GONE") } }), true, true,
            "Failed to find any asset with assetID" },
        { "search result", activity(OsSearchableItemActionType, { { OsSearchableItemActivityIdentifier, std::string("OSUA:com.kestrane.Folira.openBook.123") } }),
            true, true, "Failed to find any asset with assetID" },
        { "unparsable search result", activity(OsSearchableItemActionType, { { OsSearchableItemActivityIdentifier, std::string("OSUA:other.123") } }),
            true, false, "Unable to parse identifier" },
        { "web link", activity(OsUserActivityTypeBrowsingWeb, {}, "folira://assetid/WEB"), false, true, "handleURL: no library book for" },
        { "web activity without a page", activity(OsUserActivityTypeBrowsingWeb, {}), false, false, nullptr },
        { "unknown type", activity("com.example.other", { { "assetID", std::string("X") } }), false, false, nullptr },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsLogStore::clear();
        EXPECT_EQ(harness.delegate->applicationWillContinueUserActivityWithType(*harness.application, row.activity->activityType()),
            row.willContinue);
        EXPECT_EQ(harness.delegate->applicationContinueUserActivity(*harness.application, row.activity), row.taken);
        if (row.logLine) {
            ASSERT_EVENTUALLY(!OsLogStore::find(row.logLine).empty());
        }
    }
    EXPECT_TRUE(books(harness)->requestedAssetIDs().empty()) << "no activity named a book of the library";
}

TEST(RDUserActivityManager, SearchableItemIdentifiers)
{
    struct Row { std::string identifier; std::optional<std::string> assetID; };
    std::vector<Row> const rows {
        { "OSUA:com.kestrane.Folira.openBook.123", "123" },
        { "OSUA:com.kestrane.Folira.playAudiobook.A.B", "A.B" },
        { "OSUA:com.kestrane.Folira.openBook", std::nullopt },
        { "OSUA:something", std::nullopt },
        { "987", "987" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(RDUserActivityManager::assetIDFromSearchableItemIdentifier(row.identifier), row.assetID);
    }
}

TEST(RDAppDelegateEntryPoints, PlayMediaIntent)
{
    using namespace RDAppDelegateEntryPointsTestsDetail;
    RDAppLaunchHarness harness;
    harness.start();
    struct Row {
        std::string name;
        std::shared_ptr<OsIntent> intent;
        std::vector<std::string> booksAfter;
    };
    std::vector<Row> const rows {
        // Nothing named and no audiobook in the library: nothing to play.
        { "empty identifier", OsPlayMediaIntent::create({ OsMediaItem { "", "", OsMediaItem::Type::Audiobook } }), {} },
        { "another kind of intent", std::make_shared<OsIntent>(), {} },
        // The last item decides.
        { "named audiobook", OsPlayMediaIntent::create({ OsMediaItem { "folira://assetid/FIRST" }, OsMediaItem { "folira://assetid/AUDIO1" } }),
            { "AUDIO1" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<OsPlayMediaIntentResponseCode> codes;
        harness.delegate->applicationHandleIntent(*harness.application, row.intent,
            [&](OsPlayMediaIntentResponse response) { codes.push_back(response.code); });
        ASSERT_EVENTUALLY(!codes.empty());
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        ASSERT_EQ(codes.size(), 1u) << "completed once";
        // This build has no audiobook player: showing the book answers that
        // nothing plays, which the intent reports as a failure.
        EXPECT_EQ(codes.front(), OsPlayMediaIntentResponseCode::Failure);
        EXPECT_EQ(books(harness)->requestedAssetIDs(), row.booksAfter);
    }
}
