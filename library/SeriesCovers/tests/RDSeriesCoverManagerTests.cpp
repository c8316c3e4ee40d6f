// Series stacks for the cover cache: padded answers, answers stored until
// the series changes or is invalidated, change reports and look-ups.
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"
#include "RDSeriesCoverManager.h"

#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace SeriesCoverTestsDetail {
class SeriesSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<SeriesSource> create() { return std::shared_ptr<SeriesSource>(new SeriesSource); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    SeriesSource() : RDLibraryDataSource("com.kestrane.folira.test.series") { }
};

RDLibraryAsset seriesBook(std::string id, std::string sortKey, std::string series = "ser-1")
{
    RDLibraryAsset asset;
    asset.assetID = std::move(id);
    asset.state = 1;
    asset.contentType = 1;
    asset.seriesID = std::move(series);
    asset.seriesSortKey = std::move(sortKey);
    return asset;
}

struct Reports : RDSeriesCoverObserver {
    std::mutex lock;
    std::vector<std::set<std::string>> calls;
    void seriesCoversForSeriesIdsChanged(std::set<std::string> const& ids) override
    {
        std::lock_guard guard(lock);
        calls.push_back(ids);
    }
};

std::vector<std::string> answerIDs(OsArray const& answer)
{
    std::vector<std::string> ids;
    for (auto const& element : answer)
        ids.push_back(element.dictionaryValue()[HXCoverCacheAssetIDKey].stringValue());
    return ids;
}
}

using namespace SeriesCoverTestsDetail;

TEST(RDSeriesCoverManager, AnswersStacksAndForgetsThemWhenTheSeriesChanges)
{
    auto container = seriesBook("S1", "");
    container.contentType = 5;
    container.seriesStackAssetIDs = { "B1", "B2", "B3", "B4", "B5" };
    auto source = SeriesSource::create();
    std::vector<RDLibraryAsset> assets { container, seriesBook("B2", "2"), seriesBook("B1", "1"), seriesBook("B3", "3"), seriesBook("X", "1", "") };
    source->hold(assets);
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    auto defaults = OsUserDefaults::create("series-test");
    auto manager = RDSeriesCoverManager::create(library, defaults);
    auto reports = std::make_shared<Reports>();
    manager->addSeriesCoverObserver(reports);

    auto ask = [&] {
        std::optional<std::optional<OsArray>> answer;
        manager->assetIDsAndOptionsForBooksInSeries("S1", [&](std::optional<OsArray> list) { answer = list; });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt).value_or(OsArray {});
    };
    EXPECT_EQ(answerIDs(ask()), (std::vector<std::string> { "B1", "B2", "B3", "B1", "B1" }));

    // A stored answer comes at once on the caller's thread.
    std::optional<OsArray> immediate;
    manager->assetIDsAndOptionsForBooksInSeries("S1", [&](std::optional<OsArray> list) { immediate = list; });
    ASSERT_TRUE(immediate);

    // A fourth book arrives: the series is reported and its answer rebuilt.
    assets.push_back(seriesBook("B4", "4"));
    source->hold(assets);
    OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryAssetsDidChangeNotification, library);
    manager->waitUntilIdle();
    EXPECT_EQ(answerIDs(ask()), (std::vector<std::string> { "B1", "B2", "B3", "B4", "B1" }));
    {
        std::lock_guard guard(reports->lock);
        ASSERT_EQ(reports->calls.size(), 1u);
        EXPECT_EQ(reports->calls[0], std::set<std::string> { "S1" });
    }

    // Invalidation drops the stored answer too.
    assets.push_back(seriesBook("B5", "5"));
    source->hold(assets);
    manager->invalidateCacheForSeriesId("S1");
    EXPECT_EQ(answerIDs(ask()), (std::vector<std::string> { "B1", "B2", "B3", "B4", "B5" }));

    // The same books again report nothing.
    manager->invalidateCacheForSeriesId("S1");
    manager->waitUntilIdle();
    {
        std::lock_guard guard(reports->lock);
        EXPECT_EQ(reports->calls.size(), 2u);
    }

    EXPECT_EQ(manager->seriesIDContainingBook("B2"), "S1");
    EXPECT_FALSE(manager->seriesIDContainingBook("X"));
    std::optional<std::vector<RDLibraryAsset>> books;
    manager->withBooksInSeries("unknown", [&](std::vector<RDLibraryAsset> found) { books = found; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return books.has_value(); }));
    EXPECT_TRUE(books->empty());
    std::optional<std::optional<OsArray>> missing;
    manager->assetIDsAndOptionsForBooksInSeries("unknown", [&](std::optional<OsArray> list) { missing = list; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return missing.has_value(); }));
    EXPECT_FALSE(*missing);
    RDLibrary::resetDefaultLibrary();
}
