#include "OpenInPlaceTestSupport.h"

#include "RDAppOpenInPlaceCoordinator.h"
#include "RDAppURLHandlingDelegate.h"
#include "RDDropSession.h"
#include "RDLibraryDataSourceOpenInPlace.h"

#include "OsFileManager.h"
#include "OsPath.h"
#include "OsSecurityScopedAccess.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace OpenInPlaceCoordinatorTestsDetail {
using namespace OpenInPlaceTestSupport;

class RecordingBookPresenter : public RDBookPresenting {
public:
    struct Shown {
        std::shared_ptr<HXTransaction> transaction;
        std::string assetID;
        OsDictionary options;
    };
    std::vector<Shown> shown;
    void showAssetWithTransaction(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID,
        std::shared_ptr<RDLocation> const&, OsDictionary const& options, std::function<void(bool)>) override
    {
        shown.push_back({ transaction, assetID, options });
    }
};

class FakeSceneManager : public OsObject, public RDAppURLHandlingDelegate {
public:
    std::shared_ptr<RecordingBookPresenter> presenter = std::make_shared<RecordingBookPresenter>();
    std::vector<std::shared_ptr<HXTransaction>> madeFrom;
    std::shared_ptr<RDBookPresenting> bookPresenter() override { return presenter; }
    std::shared_ptr<RDLibraryCollectionPresenting> libraryCollectionPresenter() override { return nullptr; }
    std::shared_ptr<RDStorePresenting> storePresenter() override { return nullptr; }
    std::shared_ptr<HXTransaction> newShowAssetTransactionFromExistingTransaction(std::shared_ptr<HXTransaction> const& existing) override
    {
        madeFrom.push_back(existing);
        return HXTransaction::create(HXTransactionNameShowAsset, {}, nullptr, nullptr, std::nullopt);
    }
};

struct CoordinatorStage {
    std::filesystem::path folder = OsTestMakeTemporaryFolder("open-in-place");
    std::shared_ptr<RDLibraryDataSourceOpenInPlace> openInPlace = RDLibraryDataSourceOpenInPlace::create();
    std::shared_ptr<ListSource> list = ListSource::create(untethered, 260);
    std::shared_ptr<RDLibrary> library;
    std::shared_ptr<FakeSceneManager> sceneManager = std::make_shared<FakeSceneManager>();
    std::shared_ptr<RDAppOpenInPlaceCoordinator> coordinator;

    CoordinatorStage()
    {
        openInPlace->setRank(790);
        library = RDLibrary::instantiateLibraryWithDataSources({ list, openInPlace });
        bool loaded = false;
        library->performWhenLoaded([&] { loaded = true; });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return loaded; }));
        coordinator = RDAppOpenInPlaceCoordinator::create(sceneManager, library);
    }
    ~CoordinatorStage() { RDLibrary::resetDefaultLibrary(); }

    // Runs the main loop until the library's background and main-queue work
    // queued so far has run, twice over (each step queues the next).
    void settle()
    {
        for (int round = 0; round < 6; ++round) {
            bool done = false;
            library->performBackgroundReadOnlyBlock([&] { OsDispatchQueue::main()->async([&] { done = true; }); });
            EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return done; }));
        }
    }
};

// A host that imports by recording: each import answers a book named after
// the file, unless the file's name says "broken".
class RecordingDropHost : public RDDropSessionHost {
public:
    struct Import {
        OsURL url;
        bool existedAtImport;
        int64_t accessDuringImport;
    };
    std::vector<Import> imports;
    std::vector<std::pair<std::string, std::string>> collectionAdds;
    std::vector<OsURL> opened;
    int64_t finished { 0 };

    std::vector<std::string> supportedFileImportTypes() const override { return { "org.idpf.epub-container", "com.adobe.pdf" }; }
    std::vector<std::string> supportedAudiobookImportTypes() const override { return { "os.mpeg-4-audio" }; }
    void handleImportURL(OsURL const& url, std::shared_ptr<HXTransaction> const&, std::function<void(std::optional<RDLibraryAsset>)> completion) override
    {
        bool const existed = OsFileManager::defaultManager()->fileExistsAtPath(url.filePath());
        auto access = OsSecurityScopedAccessOutstandingCount();
        OsDispatchQueue::main()->async([this, url, existed, access, completion] {
            imports.push_back({ url, existed, access });
            std::optional<RDLibraryAsset> asset;
            if (url.lastPathComponent().find("broken") == std::string::npos) {
                asset = RDLibraryAsset {};
                asset->assetID = url.lastPathComponent();
            }
            completion(asset);
            ++finished;
        });
    }
    void addAssetToCollection(RDLibraryAsset const& asset, std::string const& collectionID) override
    {
        collectionAdds.emplace_back(asset.assetID, collectionID);
    }
    void openURL(OsURL const& url) override { opened.push_back(url); }
};

struct DropHostScope {
    std::shared_ptr<RecordingDropHost> host = std::make_shared<RecordingDropHost>();
    DropHostScope() { RDDropSessionSetHost(host); }
    ~DropHostScope() { RDDropSessionSetHost(nullptr); }
};

std::shared_ptr<OsDragItem> fileItem(std::string const& type, std::string const& path, bool inPlace, std::optional<std::string> suggestedName = {})
{
    auto provider = OsItemProvider::create();
    provider->registerFileRepresentation(type, OsURL::fileURL(path, std::filesystem::is_directory(path)), inPlace);
    provider->setSuggestedName(std::move(suggestedName));
    return OsDragItem::create(provider);
}

} // namespace OpenInPlaceCoordinatorTestsDetail

using namespace OpenInPlaceCoordinatorTestsDetail;

TEST(OpenInPlaceCoordinator, ShowsAnOpenedPDFAsASecureOpenInPlaceBook)
{
    CoordinatorStage stage;
    auto pdf = writeFile(stage.folder / "Report.pdf", minimalPDF("report"));
    auto request = HXTransaction::create(HXTransactionNameShowURL, {}, nullptr, nullptr, std::nullopt);
    auto baseline = OsSecurityScopedAccessOutstandingCount();

    stage.coordinator->openInPlace(OsURL::fileURL(pdf), request);
    ASSERT_EVENTUALLY(stage.sceneManager->presenter->shown.size() == 1);
    auto const& shown = stage.sceneManager->presenter->shown.front();
    EXPECT_EQ(shown.assetID, md5Hex(minimalPDF("report")));
    EXPECT_TRUE(OsValue(shown.options)["RDBookPresentingSecure"].boolValue());
    EXPECT_TRUE(OsValue(shown.options)["RDBookPresentingOpenInPlace"].boolValue());
    ASSERT_EQ(stage.sceneManager->madeFrom.size(), 1u);
    EXPECT_EQ(stage.sceneManager->madeFrom.front(), request);
    EXPECT_NE(shown.transaction, request);
    // Reading the book needs access to its file; the source holds it while
    // the book is open in place, and only that once.
    EXPECT_EQ(OsSecurityScopedAccessOutstandingCount(), baseline + 1);
}

TEST(OpenInPlaceCoordinator, ShowsNothingForARefusedFileOrABookNotReadyToOpen)
{
    CoordinatorStage stage;
    auto epub = writeFile(stage.folder / "Novel.epub", "PK");
    stage.coordinator->openInPlace(OsURL::fileURL(epub), nullptr);
    stage.settle();
    EXPECT_TRUE(stage.sceneManager->presenter->shown.empty());

    // The library already has this PDF, still being copied in (state 4):
    // only its last-open date changes.
    auto contents = minimalPDF("arriving");
    auto pdf = writeFile(stage.folder / "Arriving.pdf", contents);
    auto copy = writeFile(stage.folder / "library-copy.pdf", contents);
    stage.list->setBooks({ listedBook(md5Hex(contents), copy, 4, untethered) });
    bool reloaded = false;
    stage.library->reloadDataSource(*stage.list, [&] { reloaded = true; });
    ASSERT_EVENTUALLY(reloaded);

    stage.coordinator->openInPlace(OsURL::fileURL(pdf), nullptr);
    ASSERT_EVENTUALLY(stage.library->libraryAssetWithAssetID(md5Hex(contents))->lastOpenDate.has_value());
    stage.settle();
    EXPECT_TRUE(stage.sceneManager->presenter->shown.empty());
    EXPECT_EQ(stage.openInPlace->openInPlaceAsset(), nullptr);
}

TEST(DropSession, TellsURLDropsFromMapItemsAndFolders)
{
    DropHostScope scope;
    auto link = OsItemProvider::create();
    link->registerURLObject(*OsURL::parse("https://example.com/book"));
    auto mapItem = OsItemProvider::create();
    mapItem->registerTypeIdentifier(OsTypeIdentifierMapItem);
    mapItem->registerURLObject(*OsURL::parse("https://maps.example.com/place"));
    auto folder = OsTestMakeTemporaryFolder("dropped-folder");

    auto linkDrop = OsDropSession::create({ OsDragItem::create(link) });
    auto mapDrop = OsDropSession::create({ OsDragItem::create(mapItem) });
    auto folderDrop = OsDropSession::create({ fileItem("os.folder", folder.string(), false) });

    EXPECT_TRUE(RDDropSessionHasURLItems(*linkDrop));
    EXPECT_FALSE(RDDropSessionHasURLItems(*mapDrop));
    EXPECT_FALSE(RDDropSessionHasURLItems(*folderDrop));
    // An empty type list answers as the URL question alone.
    EXPECT_FALSE(RDDropSessionHasURLOrAcceptableItems(*folderDrop, {}));
    EXPECT_TRUE(RDDropSessionHasURLOrAcceptableItems(*folderDrop, { "os.folder" }));
    EXPECT_TRUE(RDDropSessionHasURLOrAcceptableItems(*linkDrop, {}));
    EXPECT_TRUE(RDDropSessionHasFolder(*folderDrop));
    EXPECT_FALSE(RDDropSessionHasFolder(*linkDrop));

    auto onLibrary = RDDropSessionAcceptableTypesForDropOnLibrary();
    ASSERT_GE(onLibrary.size(), 8u);
    EXPECT_EQ(onLibrary.front(), OsTypeIdentifierUTF8PlainText);
    EXPECT_EQ(onLibrary.back(), "os.mpeg-4-audio");
    EXPECT_EQ(RDDropSessionAcceptableTypesForFileImport(), scope.host->supportedFileImportTypes());

    RDDropSessionOpenFirstURL(linkDrop);
    ASSERT_EVENTUALLY(scope.host->opened.size() == 1);
    EXPECT_EQ(scope.host->opened.front().absoluteString(), "https://example.com/book");
}

TEST(DropSession, ImportsEachDroppedFileAndReleasesWhatItTook)
{
    DropHostScope scope;
    auto source = OsTestMakeTemporaryFolder("drag-source");
    auto shared = writeFile(source / "Shared.pdf", minimalPDF("shared"));
    auto offered = writeFile(source / ".itemprovider-4F2A", "PK epub bytes");
    auto unnamed = writeFile(source / ".itemprovider-77", "PK epub bytes");
    auto broken = writeFile(source / "broken.epub", "PK");
    auto picture = writeFile(source / "photo.png", "png");
    auto folder = source / "Series";
    std::filesystem::create_directory(folder);
    writeFile(folder / "One.epub", "PK");
    auto baseline = OsSecurityScopedAccessOutstandingCount();

    auto session = OsDropSession::create({
        fileItem("com.adobe.pdf", shared, true),
        fileItem("org.idpf.epub-container", offered, false, "The Long Walk"),
        fileItem("org.idpf.epub-container", unnamed, false),
        fileItem("os.png", picture, false),
        fileItem("org.idpf.epub-container", broken, false),
        fileItem("os.folder", folder.string(), false),
    });
    RDDropSessionImportFiles(session, std::string("COLLECTION"), nullptr);
    ASSERT_EVENTUALLY(scope.host->finished == 5);
    ASSERT_EVENTUALLY(OsSecurityScopedAccessOutstandingCount() == baseline);

    std::map<std::string, RecordingDropHost::Import> byName;
    for (auto const& import : scope.host->imports)
        byName.emplace(import.url.lastPathComponent(), import);
    // Shared in place: imported from where it lies, while access is held.
    ASSERT_TRUE(byName.count("Shared.pdf"));
    EXPECT_EQ(byName.at("Shared.pdf").url, OsURL::fileURL(shared));
    EXPECT_GT(byName.at("Shared.pdf").accessDuringImport, baseline);
    // Provider copies take the suggested name, or "Untitled", with the type's extension.
    ASSERT_TRUE(byName.count("The Long Walk.epub"));
    ASSERT_TRUE(byName.count("Untitled.epub"));
    EXPECT_TRUE(byName.at("The Long Walk.epub").existedAtImport);
    // A folder is taken through the folder type after every file type.
    ASSERT_TRUE(byName.count("Series"));
    EXPECT_FALSE(byName.count("photo.png"));
    // The moved copies are removed once imported; the shared original stays.
    for (auto const& name : { "The Long Walk.epub", "Untitled.epub", "broken.epub", "Series" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(byName.count(name));
        EXPECT_FALSE(OsFileManager::defaultManager()->fileExistsAtPath(byName.at(name).url.filePath()));
    }
    EXPECT_TRUE(OsFileManager::defaultManager()->fileExistsAtPath(shared));

    std::set<std::string> added;
    for (auto const& [assetID, collectionID] : scope.host->collectionAdds) {
        EXPECT_EQ(collectionID, "COLLECTION");
        added.insert(assetID);
    }
    EXPECT_EQ(added, (std::set<std::string> { "Shared.pdf", "The Long Walk.epub", "Untitled.epub", "Series" }));
}

TEST(DropSession, RenamedFilesLandInTheirOwnFolders)
{
    auto source = OsTestMakeTemporaryFolder("rename");
    auto provider = OsItemProvider::create();
    struct Row {
        char const* name;
        char const* file;
        std::optional<std::string> suggested;
        char const* expected;
    } rows[] = {
        { "own name kept", "Atlas.pdf", std::nullopt, "Atlas.pdf" },
        { "provider file, suggested name", ".os-itemprovider-X1", "Field Guide", "Field Guide.pdf" },
        { "provider file, no suggestion", ".itemprovider-X2", std::nullopt, "Untitled.pdf" },
        { "suggested name trimmed", ".itemprovider-X3", "/Notes", "Notes.pdf" },
        { "name that would leave the folder", "..", std::nullopt, "Untitled" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        provider->setSuggestedName(row.suggested);
        auto url = OsURL::fileURL((source / row.file).string());
        auto first = RDDropSessionRenamedURLForItem(url, "com.adobe.pdf", *provider);
        auto second = RDDropSessionRenamedURLForItem(url, "com.adobe.pdf", *provider);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->lastPathComponent(), row.expected);
        EXPECT_NE(OsPathParent(first->filePath()), OsPathParent(second->filePath()));
        EXPECT_TRUE(std::filesystem::is_directory(OsPathParent(first->filePath())));
    }
}
