#include "CurrentLocationProvider.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"

#include <gtest/gtest.h>

namespace CurrentLocationProviderTestsDetail {
Location providerCFILocation(int64_t ordinal, std::string cfi, std::optional<std::string> anchor = std::nullopt)
{
    return Location::withOrdinal(ordinal, 3, std::nullopt, anchor, cfi, 12);
}
}

using namespace CurrentLocationProviderTestsDetail;

TEST(CurrentLocationProvider, OpeningLocation)
{
    EXPECT_EQ(CurrentLocationProvider::create(std::nullopt, 4)->currentLocation(), Location(PageLocation(4, 0)));

    auto withSpine = CurrentLocationProvider::create(providerCFILocation(2, "epubcfi(/6/16!/4/2)", "note"), 0)->currentLocation();
    EXPECT_EQ(withSpine, Location(PageLocation(7, 0), std::nullopt, std::nullopt, Location::CFIRequest { "epubcfi(/6/16!/4/2)", 0 }));

    auto anchored = providerCFILocation(2, "not a cfi", "note");
    EXPECT_EQ(CurrentLocationProvider::create(anchored, 0)->currentLocation(), anchored);
    EXPECT_EQ(CurrentLocationProvider::create(providerCFILocation(2, "not a cfi"), 0)->currentLocation(), Location(PageLocation(2, 0)));

    Location plain(PageLocation(5, 9));
    EXPECT_EQ(CurrentLocationProvider::create(plain, 0)->currentLocation(), plain);
}

TEST(CurrentLocationProvider, UpdatesAndResumeLocation)
{
    auto provider = CurrentLocationProvider::create(Location(PageLocation(1, 0)));
    std::vector<Location> published;
    std::vector<bool> resumeHeldWhenPublished;
    auto sink = provider->currentLocationPublisher().sink([&](Location const& location) {
        published.push_back(location);
        resumeHeldWhenPublished.push_back(provider->hasConfigurationChangeResumeLocation());
    });
    ASSERT_EQ(published.size(), 1u);

    OsLogStore::clear();
    provider->updateCurrentLocation(Location(PageLocation(1, 0)), LocationUpdateReason::userInteraction);
    provider->updateCurrentLocation(Location(PageLocation(1, 0)), LocationUpdateReason::configurationChange);
    EXPECT_EQ(published.size(), 1u);
    EXPECT_TRUE(OsLogStore::find("Updating #currentLoc").empty());
    provider->updateCurrentLocation(Location(PageLocation(1, 0)), LocationUpdateReason::locationFulfillment);
    EXPECT_EQ(published.size(), 2u);

    // No visible range yet: the capture is skipped.
    provider->captureConfigurationChangeResumeLocation();
    EXPECT_FALSE(provider->hasConfigurationChangeResumeLocation());
    EXPECT_EQ(OsLogStore::find("visibleCFIRange.start is empty").size(), 1u);

    provider->stagePendingVisibleCFIRange({ "epubcfi(/6/4!/4/2)", "epubcfi(/6/4!/4/8)" });
    provider->commitPendingVisibleCFIRange();
    provider->captureConfigurationChangeResumeLocation();
    ASSERT_TRUE(provider->hasConfigurationChangeResumeLocation());
    auto resume = *provider->configurationChangeResumeLocation();
    EXPECT_EQ(resume, Location(PageLocation(1, 0), std::nullopt, std::nullopt, Location::CFIRequest { "epubcfi(/6/4!/4/2)", 0 }));
    EXPECT_EQ(provider->currentLocation(), resume);

    // A second capture reuses the first; the update to the same location is dropped.
    auto count = published.size();
    provider->stagePendingVisibleCFIRange({ "epubcfi(/6/4!/4/20)", "" });
    provider->commitPendingVisibleCFIRange();
    provider->captureConfigurationChangeResumeLocation();
    EXPECT_EQ(*provider->configurationChangeResumeLocation(), resume);
    EXPECT_EQ(published.size(), count);

    provider->updateCurrentLocation(Location(PageLocation(1, 2)), LocationUpdateReason::locationFulfillment);
    EXPECT_TRUE(provider->hasConfigurationChangeResumeLocation());
    provider->updateCurrentLocation(Location(PageLocation(1, 3)), LocationUpdateReason::userInteraction);
    EXPECT_FALSE(provider->hasConfigurationChangeResumeLocation());
    EXPECT_TRUE(resumeHeldWhenPublished.back());
    EXPECT_EQ(OsLogStore::find("cleared configurationChangeResumeLocation reason:").size(), 1u);
}

TEST(CurrentLocationProvider, DatedLocationVisibleRangeHistoryAndSignals)
{
    auto provider = CurrentLocationProvider::create(std::nullopt, 0);
    provider->updateCurrentLocation(Location(PageLocation(0, 4)), LocationUpdateReason::userInteraction);
    EXPECT_EQ(provider->currentDatedPageLocation().location, PageLocation(0, 4));
    // A location still carrying a request leaves the dated location alone.
    provider->updateCurrentLocation(Location::withOrdinal(3, 0, std::nullopt, "anchor"), LocationUpdateReason::userInteraction);
    EXPECT_EQ(provider->currentDatedPageLocation().location, PageLocation(0, 4));

    std::vector<CFIRange> ranges;
    auto sink = provider->currentVisibleCFIRangePublisher().sink([&](CFIRange const& range) { ranges.push_back(range); });
    OsLogStore::clear();
    provider->stagePendingVisibleCFIRange({ "a", "b" });
    provider->stagePendingVisibleCFIRange({ "c", "d" });
    provider->commitPendingVisibleCFIRange();
    EXPECT_EQ(provider->currentVisibleCFIRange(), (CFIRange { "c", "d" }));
    EXPECT_EQ(provider->currentDatedVisibleCFIRange().cfiRange, (CFIRange { "c", "d" }));
    EXPECT_TRUE(provider->pendingVisibleCFIRange().isEmpty());
    provider->commitPendingVisibleCFIRange();
    EXPECT_EQ(OsLogStore::find("Attempt to commit an empty CFIRange.").size(), 1u);
    EXPECT_EQ(ranges.size(), 2u);

    EXPECT_EQ(provider->currentPageOffsets(), std::vector<int64_t> { 0 });
    SpreadPaginationEntity spread;
    spread.columns = { SpreadPaginationEntity::Column::blank(), SpreadPaginationEntity::Column::location(PageLocation(3, 6)) };
    provider->setCurrentSpread(spread);
    EXPECT_EQ(provider->currentPageOffsets(), std::vector<int64_t> { 6 });

    int histories = 0;
    auto historySink = provider->currentHistoryPublisher().sink([&](HistorySnapshot const&) { ++histories; });
    provider->updateCurrentHistory(HistorySnapshot {});
    EXPECT_EQ(histories, 1);
    provider->updateCurrentHistory(HistorySnapshot { std::nullopt, HistorySnapshot::Info { OsUUID::random(), Location(PageLocation(1, 1)) } });
    EXPECT_EQ(histories, 2);

    int lastPage = 0;
    auto other = CurrentLocationProvider::create(std::nullopt, 0);
    auto signal = provider->lastPageShowingPublisher().sink([&](OsVoid const&) { ++lastPage; });
    OsNotificationCenter::defaultCenter()->postNotificationName(CurrentLocationProviderLastPageShowingNotification, provider);
    OsNotificationCenter::defaultCenter()->postNotificationName(CurrentLocationProviderLastPageShowingNotification, other);
    EXPECT_EQ(lastPage, 1);
}
