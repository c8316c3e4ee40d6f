#include "LibraryAssetProvider.h"
#include "OsTestSupport.h"
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"

#include <gtest/gtest.h>

namespace LibraryAssetProviderTestsDetail {
class Shelf : public RDLibraryDataSource {
public:
    static std::shared_ptr<Shelf> create() { return std::shared_ptr<Shelf>(new Shelf); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    Shelf() : RDLibraryDataSource("com.kestrane.folira.test.assetprovider") { }
};

RDLibraryAsset book(std::string id, bool store, std::string temporary = {}, std::string series = {})
{
    RDLibraryAsset asset;
    asset.assetID = std::move(id);
    asset.temporaryAssetID = std::move(temporary);
    asset.isStoreAsset = store;
    asset.state = 1;
    asset.seriesID = std::move(series);
    asset.title = "Title of " + asset.assetID;
    return asset;
}

std::optional<bool> answer(std::function<void(std::function<void(bool)>)> const& ask)
{
    auto result = std::make_shared<std::optional<bool>>();
    ask([result](bool value) { *result = value; });
    OsTestRunMainLoopUntil([result] { return result->has_value(); });
    return *result;
}
}

TEST(LibraryAssetProvider, StoreSideloadedAndSeries)
{
    using namespace LibraryAssetProviderTestsDetail;
    auto shelf = Shelf::create();
    shelf->hold({ book("STORE1", true, {}, "SERIES"), book("IMPORTED", false, "TEMP-1"), book("SERIES", true) });
    auto library = RDLibrary::instantiateLibraryWithDataSources({ shelf });
    ASSERT_EVENTUALLY(library->isLoaded());
    RDLibraryAssetProviding provider(library);

    EXPECT_EQ(answer([&](auto done) { provider.isStoreAsset("STORE1", done); }), true);
    EXPECT_EQ(answer([&](auto done) { provider.isSideloadedAsset("STORE1", done); }), false);
    EXPECT_EQ(answer([&](auto done) { provider.isSideloadedAsset("TEMP-1", done); }), true) << "a temporary identifier";
    EXPECT_EQ(answer([&](auto done) { provider.isStoreAsset("UNKNOWN", done); }), false);
    EXPECT_EQ(answer([&](auto done) { provider.isSideloadedAsset("UNKNOWN", done); }), false);
    EXPECT_EQ(provider.seriesTitle("STORE1"), std::optional<std::string>("Title of SERIES"));
    EXPECT_FALSE(provider.seriesTitle("IMPORTED"));

    auto cloud = book("CLOUD", true);
    cloud.isCloud = true;
    EXPECT_TRUE(provider.isDownloadable(cloud));
    cloud.isDownloading = true;
    EXPECT_FALSE(provider.isDownloadable(cloud));

    // The library gone: every question answers false.
    RDLibraryAssetProviding orphan { std::weak_ptr<RDLibrary>() };
    EXPECT_EQ(answer([&](auto done) { orphan.isStoreAsset("STORE1", done); }), false);
}
