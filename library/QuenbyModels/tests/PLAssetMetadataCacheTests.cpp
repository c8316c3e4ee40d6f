#include "AssetEngineLibraryMgr.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "PLAccountIdentifiers.h"
#include "PLAssetMetadataCache.h"
#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"

#include <gtest/gtest.h>

namespace PLAssetMetadataCacheTestsDetail {

std::shared_ptr<PLEpubInfoSource> storeWithBook(std::string const& key, std::string const& language)
{
    auto manager = AssetEngineLibraryMgr::create();
    AssetEngine::sharedInstance()->setLibraryMgr(manager);
    OsTestEpubBuilder builder;
    builder.setMetadata("<dc:title>Original</dc:title><dc:creator>Writer</dc:creator><dc:language>" + language
        + "</dc:language><dc:identifier id=\"bookid\">urn:uuid:1</dc:identifier>");
    auto folder = OsTestMakeTemporaryFolder("meta") / "book.epub";
    EXPECT_TRUE(builder.writeFolder(folder));
    auto url = OsURL::fileURL(folder.string());
    manager->setAssetIDForAssetAtURL(key, url);
    auto source = PLEpubInfoSource::create("Metadata");
    EXPECT_TRUE(source->bookInfoForURL(url, source->newManagedObjectContextWithPrivateQueueConcurrency()));
    return source;
}

std::optional<std::string> storedString(std::shared_ptr<PLEpubInfoSource> const& source, std::string const& key, char const* field)
{
    std::optional<std::string> value;
    source->readableBookInfoForDatabaseKeySync(key, [&](PLBookInfo& book) { value = book.optionalStringForKey(field); });
    return value;
}

}

TEST(PLAssetMetadataCache, ReadsWritingModeLanguageAndDirection)
{
    using namespace PLAssetMetadataCacheTestsDetail;
    auto source = storeWithBook("META1", "he");
    auto values = PLAssetMetadataCache::coverWritingModeLanguageAndPageProgressionDirectionFromAssetID("META1", source);
    ASSERT_TRUE(values.find("language"));
    EXPECT_EQ(*values.find("language")->ifString(), "he");
    ASSERT_TRUE(values.find("pageProgressionDirection"));
    EXPECT_EQ(*values.find("pageProgressionDirection")->ifString(), "rtl");
    EXPECT_TRUE(values.find("coverWritingMode"));
    EXPECT_EQ(PLAssetMetadataCache::coverWritingModeLanguageAndPageProgressionDirectionFromAssetID("NO-SUCH-BOOK", source).size(), 0u);
}

TEST(PLAssetMetadataCache, SavesOnlyNonEmptyChangedValues)
{
    using namespace PLAssetMetadataCacheTestsDetail;
    auto source = storeWithBook("META2", "en");
    PLAssetMetadataCache::saveTitle("", "New Writer", "", "fr", "ltr", "META2", source);
    EXPECT_EQ(storedString(source, "META2", "bookTitle"), "Original");
    EXPECT_EQ(storedString(source, "META2", "bookAuthor"), "New Writer");
    EXPECT_EQ(storedString(source, "META2", "sortAuthor"), "New Writer");
    EXPECT_EQ(storedString(source, "META2", "bookLanguage"), "fr");
    EXPECT_EQ(storedString(source, "META2", "pageProgressionDirection"), "ltr");

    PLAssetMetadataCache::saveTitle("Renamed", "", "Poetry", "", "", "META2", source);
    EXPECT_EQ(storedString(source, "META2", "bookTitle"), "Renamed");
    EXPECT_EQ(storedString(source, "META2", "sortTitle"), "Renamed");
    EXPECT_EQ(storedString(source, "META2", "genre"), "Poetry");
    EXPECT_EQ(storedString(source, "META2", "bookLanguage"), "fr");

    // No record: nothing is created.
    PLAssetMetadataCache::saveTitle("T", "A", "G", "en", "ltr", "NO-SUCH-BOOK", source);
    EXPECT_FALSE(source->existingBookInfoForDatabaseKey("NO-SUCH-BOOK", source->newManagedObjectContextWithPrivateQueueConcurrency()));
}

TEST(PLAssetMetadataCache, AccountIdentifiersKeepTheirValues)
{
    std::shared_ptr<PLAccountIdentifiers> identifiers;
    {
        std::string purchased = "p-1", downloaded = "d-2";
        identifiers = PLAccountIdentifiers::accountIdentifiersFromPurchasedUAID(purchased, downloaded, std::nullopt);
    }
    EXPECT_EQ(identifiers->purchasedUAID(), "p-1");
    EXPECT_EQ(identifiers->downloadedUAID(), "d-2");
    EXPECT_FALSE(identifiers->familyID());
}
