#include "OpenInPlaceTestSupport.h"

#include "HXCacheManager.h"
#include "RDImportInPlaceMonitor.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourceOpenInPlace.h"

#include "OsDigest.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsSecurityScopedAccess.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace OpenInPlaceDataSourceTestsDetail {
using namespace OpenInPlaceTestSupport;

struct OpenInPlaceStage {
    std::filesystem::path folder = OsTestMakeTemporaryFolder("open-in-place");
    std::shared_ptr<RDLibraryDataSourceOpenInPlace> openInPlace = RDLibraryDataSourceOpenInPlace::create();
    std::shared_ptr<ListSource> list = ListSource::create(untethered, 260);
    std::shared_ptr<RDLibrary> library;

    OpenInPlaceStage()
    {
        openInPlace->setRank(790);
        library = RDLibrary::instantiateLibraryWithDataSources({ list, openInPlace });
        bool loaded = false;
        library->performWhenLoaded([&] { loaded = true; });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return loaded; }));
    }
    ~OpenInPlaceStage() { RDLibrary::resetDefaultLibrary(); }

    struct Answer {
        bool took { false };
        bool completed { false };
        RDAssetRef asset;
        std::optional<OsError> error;
    };
    Answer open(OsURL const& url, bool inPlace = true)
    {
        auto answer = std::make_shared<Answer>();
        answer->took = openInPlace->importURL(url, inPlace, {}, [answer](RDAssetRef asset, std::optional<OsError> error) {
            OsDispatchQueue::main()->async([answer, asset, error] {
                answer->asset = asset;
                answer->error = error;
                answer->completed = true;
            });
        });
        if (answer->took) {
            EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return answer->completed; }));
        }
        return *answer;
    }
    std::vector<std::string> fetchedIDs()
    {
        std::optional<std::vector<std::string>> ids;
        openInPlace->fetchAssetIDsWithCompletion([&](std::optional<std::vector<std::string>> fetched, std::optional<OsError>) {
            OsDispatchQueue::main()->async([&ids, fetched] { ids = fetched.value_or(std::vector<std::string> {}); });
        });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return ids.has_value(); }));
        return ids.value_or(std::vector<std::string> {});
    }
    void drainMain()
    {
        bool drained = false;
        OsDispatchQueue::main()->async([&] { drained = true; });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return drained; }));
    }
};

OsNotification openInPlaceOwnershipChange(std::string const& assetID, std::string const& from, std::string const& to, std::optional<int64_t> newState)
{
    OsDictionary entry;
    entry.set(RDLibraryOwnershipAssetIDKey, assetID);
    entry.set(RDLibraryOwnershipOldDatasourceKey, from);
    entry.set(RDLibraryOwnershipNewDatasourceKey, to);
    if (newState)
        entry.set("RDLibraryOwnershipNewStateKey", *newState);
    OsDictionary userInfo;
    userInfo.set(RDLibraryOwnershipAssetsKey, OsArray { OsValue(entry) });
    return OsNotification { RDLibraryOwnershipDidChangeNotification, nullptr, userInfo };
}

} // namespace OpenInPlaceDataSourceTestsDetail

using namespace OpenInPlaceDataSourceTestsDetail;

TEST(OpenInPlaceDataSource, TakesOnlyPDFFilesAskedToOpenInPlace)
{
    OpenInPlaceStage stage;
    auto pdf = writeFile(stage.folder / "Paper.pdf", minimalPDF("a"));
    auto epub = writeFile(stage.folder / "Book.epub", "not really");
    auto assertionsBefore = OsAssertionFailureCount();
    struct Row {
        char const* name;
        OsURL url;
        bool inPlace;
        bool expectTaken;
    } rows[] = {
        { "PDF opened in place", OsURL::fileURL(pdf), true, true },
        { "PDF imported as a copy", OsURL::fileURL(pdf), false, false },
        { "EPUB opened in place", OsURL::fileURL(epub), true, false },
        { "PDF on the web", *OsURL::parse("https://example.com/Paper.pdf"), true, false },
        // No identifier can be derived: reported as an assertion and refused.
        { "missing PDF", OsURL::fileURL((stage.folder / "Gone.pdf").string()), true, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stage.openInPlace->canImportURL(row.url, row.inPlace, {}), row.expectTaken || std::string(row.name) == "missing PDF");
        auto answer = stage.open(row.url, row.inPlace);
        EXPECT_EQ(answer.took, row.expectTaken);
    }
    EXPECT_EQ(OsAssertionFailureCount(), assertionsBefore + 1);
}

TEST(OpenInPlaceDataSource, RegistersTheOpenedPDFAsAnEphemeralBook)
{
    OpenInPlaceStage stage;
    auto contents = minimalPDF("paper");
    auto pdf = writeFile(stage.folder / "Field Notes.pdf", contents);
    auto baseline = OsSecurityScopedAccessOutstandingCount();

    auto answer = stage.open(OsURL::fileURL(pdf));
    ASSERT_TRUE(answer.took);
    ASSERT_TRUE(answer.asset) << (answer.error ? answer.error->description() : "");
    auto const id = md5Hex(contents);
    auto const& asset = *answer.asset;
    EXPECT_EQ(asset.className(), "RDOpenInPlaceAsset");
    EXPECT_EQ(asset.assetID(), id);
    EXPECT_EQ(asset.temporaryAssetID(), id);
    EXPECT_EQ(asset.dataSourceIdentifier(), "com.kestrane.folira.RDLibraryDataSourceOpenInPlace");
    EXPECT_EQ(asset.contentType(), 3);
    EXPECT_EQ(asset.state(), 1);
    EXPECT_EQ(asset.url(), OsURL::fileURL(pdf));
    EXPECT_TRUE(asset.isEphemeral());
    EXPECT_EQ(asset.title(), "Field Notes");
    EXPECT_EQ(asset.sortTitle(), "Field Notes");
    EXPECT_TRUE(asset.dataSourceInsertionDate().has_value());
    EXPECT_TRUE(asset.purchaseDate().has_value());

    // The library lists it, the cover cache knows where to ask for its cover.
    auto listed = stage.library->libraryAssetWithAssetID(id);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->dataSourceIdentifier, "com.kestrane.folira.RDLibraryDataSourceOpenInPlace");
    auto registration = HXCacheManager::defaultCacheManager()->registrationForIdentifier(id);
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->url, "datasource://assetID-" + id + "#item#com.kestrane.folira.RDLibraryDataSourceOpenInPlace");
    EXPECT_EQ(registration->priority, 3);
    EXPECT_EQ(registration->quality, 206);
    EXPECT_EQ(stage.fetchedIDs(), std::vector<std::string> { id });

    // The file stays accessible while the book is held, and only then.
    EXPECT_EQ(OsSecurityScopedAccessOutstandingCount(), baseline + 1);
    bool deleted = false;
    stage.openInPlace->deleteAssets({ *listed }, false, [&](bool success, std::optional<OsError>) { deleted = success; });
    EXPECT_TRUE(deleted);
    EXPECT_EQ(stage.openInPlace->openInPlaceAsset(), nullptr);
    EXPECT_EQ(OsSecurityScopedAccessOutstandingCount(), baseline);
    EXPECT_FALSE(stage.library->libraryAssetWithAssetID(id));
    EXPECT_TRUE(stage.fetchedIDs().empty());
}

TEST(OpenInPlaceDataSource, ASecondDocumentReplacesTheFirstAndEveryAccessEnds)
{
    auto baseline = OsSecurityScopedAccessOutstandingCount();
    auto unbalancedBefore = OsSecurityScopedAccessUnbalancedStopCount();
    {
        OpenInPlaceStage stage;
        auto first = writeFile(stage.folder / "First.pdf", minimalPDF("first"));
        auto second = writeFile(stage.folder / "Second.pdf", minimalPDF("second"));
        ASSERT_TRUE(stage.open(OsURL::fileURL(first)).asset);
        auto answer = stage.open(OsURL::fileURL(second));
        ASSERT_TRUE(answer.asset);
        EXPECT_EQ(stage.fetchedIDs(), std::vector<std::string> { md5Hex(minimalPDF("second")) });
        EXPECT_EQ(stage.openInPlace->openInPlaceAsset()->title(), "Second");
        EXPECT_FALSE(stage.library->libraryAssetWithAssetID(md5Hex(minimalPDF("first"))));
        EXPECT_TRUE(stage.library->libraryAssetWithAssetID(md5Hex(minimalPDF("second"))));
        // The first book's access ends once the library's queued work lets go of it.
        EXPECT_EVENTUALLY(OsSecurityScopedAccessOutstandingCount() == baseline + 1);
    }
    // The source goes away with its book (once the library's queued work
    // has let go of it): no access is left open.
    EXPECT_EVENTUALLY(OsSecurityScopedAccessOutstandingCount() == baseline);
    EXPECT_EQ(OsSecurityScopedAccessUnbalancedStopCount(), unbalancedBefore);
}

TEST(OpenInPlaceDataSource, ABookTheLibraryAlreadyHasIsAnsweredWithTheExistingAsset)
{
    OpenInPlaceStage stage;
    auto contents = minimalPDF("owned");
    auto pdf = writeFile(stage.folder / "Owned.pdf", contents);
    auto copy = writeFile(stage.folder / "library-copy.pdf", contents);
    auto existing = listedBook(md5Hex(contents), copy, 1, untethered);
    stage.list->setBooks({ existing });
    bool reloaded = false;
    stage.library->reloadDataSource(*stage.list, [&] { reloaded = true; });
    ASSERT_EVENTUALLY(reloaded);

    auto answer = stage.open(OsURL::fileURL(pdf));
    EXPECT_TRUE(answer.took);
    EXPECT_EQ(answer.asset, existing);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(stage.openInPlace->openInPlaceAsset(), nullptr);
    EXPECT_TRUE(stage.fetchedIDs().empty());
}

TEST(OpenInPlaceDataSource, ForgetsTheBookOnlyWhenTheUntetheredListTakesItOverAsPresent)
{
    struct Row {
        char const* name;
        char const* newOwner;
        std::optional<int64_t> newState;
        bool expectForgotten;
    } rows[] = {
        { "copied into the library", untethered, 1, true },
        { "still being copied", untethered, 4, false },
        { "taken by another source", "com.kestrane.folira.plist.managed", 1, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OpenInPlaceStage stage;
        auto pdf = writeFile(stage.folder / "Taken.pdf", minimalPDF(row.name));
        auto asset = stage.open(OsURL::fileURL(pdf)).asset;
        ASSERT_TRUE(asset);
        stage.openInPlace->ownershipDidChange(
            openInPlaceOwnershipChange(asset->assetID(), "com.kestrane.folira.RDLibraryDataSourceOpenInPlace", row.newOwner, row.newState));
        EXPECT_EQ(stage.openInPlace->openInPlaceAsset() == nullptr, row.expectForgotten);
    }
}

TEST(OpenInPlaceDataSource, HearsTheLibraryWhenTheUntetheredListTakesTheBookOver)
{
    OpenInPlaceStage stage;
    auto contents = minimalPDF("copied");
    auto pdf = writeFile(stage.folder / "Copied.pdf", contents);
    auto asset = stage.open(OsURL::fileURL(pdf)).asset;
    ASSERT_TRUE(asset);
    stage.fetchedIDs(); // a fetch makes the source listen to ownership changes

    stage.list->setBooks({ listedBook(asset->assetID(), writeFile(stage.folder / "copy.pdf", contents), 1, untethered) });
    stage.library->reloadDataSource(*stage.list);
    ASSERT_EVENTUALLY(stage.openInPlace->openInPlaceAsset() == nullptr);
}

TEST(OpenInPlaceDataSource, CoversComeFromTheFileWhenNoReaderRendersThem)
{
    OpenInPlaceStage stage;
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    auto image = writeFile(stage.folder / "cover.png", png);
    auto pdf = writeFile(stage.folder / "NoPlugin.pdf", minimalPDF("cover"));
    struct Row {
        char const* name;
        std::optional<std::string> path;
        bool expectImage;
    } rows[] = {
        { "an image file", image, true },
        { "a document no plug-in renders", pdf, false },
        { "no path", std::nullopt, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsDictionary properties;
        if (row.path)
            properties.set("path", *row.path);
        std::optional<std::optional<OsData>> cover;
        std::optional<OsError> error;
        stage.openInPlace->bookCoverForLibraryAssetProperties(properties, OsSize { 100, 150 },
            [&](std::optional<OsData> data, std::optional<OsError> failure) {
                OsDispatchQueue::main()->async([&, data, failure] {
                    error = failure;
                    cover = data;
                });
            });
        ASSERT_EVENTUALLY(cover.has_value());
        EXPECT_EQ(cover->has_value(), row.expectImage);
        EXPECT_EQ(error.has_value(), !row.expectImage);
        if (error) {
            EXPECT_EQ(error->code(), kRDLibraryDataSourceErrorInvalidAssetError);
        }
    }
}

TEST(OpenInPlaceDataSource, AnswersMetadataOnlyForTheHeldBook)
{
    OpenInPlaceStage stage;
    auto pdf = writeFile(stage.folder / "Meta.pdf", minimalPDF("meta"));
    auto asset = stage.open(OsURL::fileURL(pdf)).asset;
    ASSERT_TRUE(asset);
    auto entry = stage.openInPlace->plistEntryAsDictionaryFromAssetID(asset->assetID(), pdf, false);
    ASSERT_TRUE(entry);
    EXPECT_EQ(OsValue(*entry)["Package Hash"].stringValue(), asset->assetID());
    EXPECT_EQ(OsValue(*entry)["Name"].stringValue(), "Meta");
    EXPECT_FALSE(stage.openInPlace->plistEntryAsDictionaryFromAssetID("OTHER", pdf, false));
    auto writing = OsValue(stage.openInPlace->coverWritingModeLanguageAndPageProgressionDirectionFromAssetID("ANY"));
    EXPECT_EQ(writing["coverWritingMode"].stringValue(), "horizontal");
    EXPECT_EQ(writing["language"].stringValue(), "en");
    EXPECT_EQ(writing["pageProgressionDirection"].stringValue(), "ltr");
}

TEST(ImportInPlaceMonitor, NotifiesOnceWhenTheBookArrivesAsALocalBook)
{
    OpenInPlaceStage stage;
    std::vector<std::string> notified;
    auto monitor = RDImportInPlaceMonitor::create(stage.library, "WATCHED", [&](RDLibraryAsset const& asset) { notified.push_back(asset.assetID); });
    auto reload = [&](std::vector<RDAssetRef> books) {
        stage.list->setBooks(std::move(books));
        bool done = false;
        stage.library->reloadDataSource(*stage.list, [&] { done = true; });
        ASSERT_EVENTUALLY(done);
        stage.drainMain();
    };

    reload({ listedBook("OTHER", "", 1, untethered) });
    reload({ listedBook("OTHER", "", 1, untethered), listedBook("WATCHED", "", 4, untethered) });
    EXPECT_TRUE(notified.empty());

    reload({ listedBook("OTHER", "", 1, untethered), listedBook("WATCHED", "", 1, untethered) });
    EXPECT_EQ(notified, std::vector<std::string> { "WATCHED" });

    reload({ listedBook("WATCHED", "", 1, untethered) });
    reload({ listedBook("WATCHED", "", 1, untethered), listedBook("NEW", "", 1, untethered) });
    EXPECT_EQ(notified.size(), 1u);
    EXPECT_TRUE(monitor->hasNotified());
}
