#include "OsTestSupport.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourceTemplate.h"
#include "RDTemplateAsset.h"

#include <gtest/gtest.h>

namespace TemplateDataSourceTestsDetail {

std::vector<std::string> fetchedIDs(RDLibraryDataSourceTemplate& source)
{
    std::vector<std::string> ids;
    bool answered = false;
    EXPECT_TRUE(source.fetchAssetIDsWithCompletion([&](auto assetIDs, auto error) {
        answered = true;
        EXPECT_FALSE(error);
        ids = assetIDs.value_or(std::vector<std::string> {});
    }));
    // Answers come at once, on the caller's thread.
    EXPECT_TRUE(answered);
    return ids;
}

} // namespace TemplateDataSourceTestsDetail

TEST(RDLibraryDataSourceTemplate, ListsAThousandPlaceholdersAndGeneratesAnyIdentifier)
{
    auto source = RDLibraryDataSourceTemplate::create();
    EXPECT_EQ(source->identifier(), "com.kestrane.folira.RDLibraryDataSourceTemplate");
    auto ids = TemplateDataSourceTestsDetail::fetchedIDs(*source);
    ASSERT_EQ(ids.size(), 1000u);
    EXPECT_EQ(ids.front(), "1");
    EXPECT_EQ(ids.back(), "1000");

    std::vector<RDAssetRef> assets;
    EXPECT_TRUE(source->fetchAssetsWithIDs({ "5", "5000" }, [&](auto fetched, auto error) {
        EXPECT_FALSE(error);
        assets = fetched.value_or(std::vector<RDAssetRef> {});
    }));
    ASSERT_EQ(assets.size(), 2u);
    for (auto const& [asset, id] : { std::pair { assets[0], "5" }, std::pair { assets[1], "5000" } }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(asset->assetID(), id);
        EXPECT_EQ(asset->storeID(), id);
        EXPECT_EQ(asset->accountID(), "templateAccountID");
        EXPECT_EQ(asset->title(), "I am a template book and want out of here!!!");
        EXPECT_EQ(asset->dataSourceIdentifier(), source->identifier());
        EXPECT_EQ(asset->contentType(), 2);
        EXPECT_EQ(asset->state(), 1);
        EXPECT_EQ(asset->scrollDirection(), "horizontal");
        EXPECT_FALSE(asset->url().isFileURL());
        EXPECT_FALSE(asset->isSample());
        EXPECT_FALSE(asset->purchaseDate());
    }

    auto metadata = source->coverWritingModeLanguageAndPageProgressionDirectionFromAssetID("5");
    EXPECT_EQ(metadata["language"].stringValue(), "en");
    EXPECT_EQ(metadata["pageProgressionDirection"].stringValue(), "ltr");
    EXPECT_EQ(metadata["coverWritingMode"].stringValue(), "horizontal");
    EXPECT_FALSE(source->plistEntryAsDictionaryFromAssetID("5", "/any", false));
}

TEST(RDLibraryDataSourceTemplate, RefusesChangesAndImports)
{
    auto source = RDLibraryDataSourceTemplate::create();
    auto asset = RDTemplateAsset::generateNewAssetWithID("7", source->identifier())->libraryAsset();
    std::optional<bool> deleted;
    source->deleteAssets({ asset }, true, [&](bool success, auto error) {
        deleted = success;
        EXPECT_FALSE(error);
    });
    EXPECT_EQ(deleted, false);
    EXPECT_EQ(TemplateDataSourceTestsDetail::fetchedIDs(*source).size(), 1000u);

    bool answered = false;
    source->assetForLibraryAsset(asset, [&](RDAssetRef found, auto error) {
        answered = true;
        EXPECT_FALSE(found);
        EXPECT_FALSE(error);
    });
    EXPECT_TRUE(answered);
    auto url = OsURL::fileURL("/tmp/book.epub");
    EXPECT_FALSE(source->canImportURL(url, false, {}));
    EXPECT_FALSE(source->importURL(url, false, {}, [](auto, auto) { ADD_FAILURE() << "no import completion"; }));
}

TEST(RDLibraryDataSourceTemplate, FillsTheLibraryModel)
{
    auto library = RDLibrary::instantiateLibraryWithDataSources({ RDLibraryDataSourceTemplate::create() });
    ASSERT_EVENTUALLY(library->assets().size() == 1000u);
    auto book = library->libraryAssetWithAssetID("1000");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->title, "I am a template book and want out of here!!!");
    RDLibrary::resetDefaultLibrary();
}
