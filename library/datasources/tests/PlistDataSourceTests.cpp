#include "DWLockFile.h"
#include "ImportTestSupport.h"
#include "QXJLibraryPlist.h"
#include "RDBookIdentifier.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourcePlist.h"
#include "RDLibraryDataSourcePlistManagedBooks.h"
#include "RDLibraryDataSourcePlistStashedSampleBooks.h"
#include "RDLibraryDataSourcePlistUntetheredBooks.h"

#include "OsAtomicFile.h"
#include "OsDeviceFolder.h"
#include "OsPropertyList.h"
#include "OsTestChildProcess.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <fstream>
#include <limits>
#include <csignal>
#include <thread>

namespace PlistDataSourceTestsDetail {
namespace fs = std::filesystem;

constexpr char const* childListVariable = "FOLIRA_TEST_PLIST_CHILD_LIST";
constexpr char const* childHomeVariable = "FOLIRA_TEST_PLIST_CHILD_HOME";
constexpr int writerEntries = 12;

// One list file in a folder of the test's device folder, with a source over it.
struct ListStage {
    std::string directory;
    std::string path;
    std::shared_ptr<QXJLibraryPlist> list;
    std::shared_ptr<RDLibraryDataSourcePlist> source;

    explicit ListStage(std::string folderName = "List")
    {
        directory = OsDeviceFolder::documentsPath() + "/" + folderName;
        fs::create_directories(directory);
        path = directory + "/Books.plist";
        list = QXJLibraryPlist::create(path, directory);
        source = RDLibraryDataSourcePlist::createWithTestPlist(list, "test.plist." + folderName);
    }

    void write(OsArray books) const
    {
        OsDictionary contents;
        contents.set("Books", std::move(books));
        EXPECT_TRUE(OsPropertyListWriteFile(OsValue(contents), path, OsPropertyListFormat::XML));
    }
    // A book folder (an unpacked EPUB) in the list's folder.
    std::string makeBook(std::string const& name) const
    {
        fs::create_directories(directory + "/" + name + "/META-INF");
        return name;
    }
    OsArray books() const
    {
        auto contents = OsPropertyListReadFile(path);
        return contents ? contents->dictionaryValue()["Books"].arrayValue() : OsArray();
    }
    std::vector<std::string> folders() const
    {
        std::vector<std::string> result;
        for (auto const& book : books())
            result.push_back(book.dictionaryValue()["Path"].stringValue());
        return result;
    }
};

OsDictionary entry(std::initializer_list<OsDictionary::Entry> values)
{
    return OsDictionary(values);
}

struct Fetched {
    std::optional<std::vector<std::string>> ids;
    std::optional<OsError> error;
};

Fetched fetchIDs(RDLibraryDataSource& source)
{
    std::optional<Fetched> answer;
    source.fetchAssetIDsWithCompletion([&](std::optional<std::vector<std::string>> ids, std::optional<OsError> error) {
        OsDispatchQueue::main()->async([&answer, ids, error] { answer = Fetched { ids, error }; });
    });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return answer.has_value(); }));
    return answer.value_or(Fetched {});
}

std::vector<RDAssetRef> fetchAssets(RDLibraryDataSource& source, std::vector<std::string> const& ids)
{
    std::optional<std::vector<RDAssetRef>> answer;
    source.fetchAssetsWithIDs(ids, [&](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError>) {
        OsDispatchQueue::main()->async([&answer, assets] { answer = assets.value_or(std::vector<RDAssetRef> {}); });
    });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return answer.has_value(); }));
    return answer.value_or(std::vector<RDAssetRef> {});
}

struct Written {
    bool success { false };
    std::optional<OsError> error;
};

// Runs a write and waits for its completion (which arrives on the main queue).
Written waitForWrite(std::function<void(RDBoolCompletion)> const& write)
{
    std::optional<Written> answer;
    write([&](bool success, std::optional<OsError> error) { answer = Written { success, error }; });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return answer.has_value(); }));
    return answer.value_or(Written {});
}

RDAssetRef bookAsset(std::string const& assetID, std::string const& path, std::string const& title = "Title")
{
    auto asset = RDPlistAsset::newBlankAsset();
    asset->setAssetID(assetID);
    asset->setTitle(title);
    asset->setAuthor("Author");
    if (!path.empty())
        asset->setUrl(OsURL::fileURL(path));
    return asset;
}

std::string readBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RestoringDelegate : public OsObject, public RDLibraryDelegate {
public:
    std::optional<bool> isRestoringFromNimbra() const override { return true; }
};
} // namespace PlistDataSourceTestsDetail

using namespace PlistDataSourceTestsDetail;

// How a read joins the list: which entries are listed, and which the read
// drops from the file.
TEST(PlistDataSource, JoinsEntriesAndDropsTheLosers)
{
    struct Row {
        char const* name;
        std::vector<OsDictionary> entries;
        std::vector<std::string> folders; // made on disk
        std::vector<std::string> expectListed;
        std::vector<std::string> expectFoldersInFile;
    } rows[] = {
        { "no entries", {}, {}, {}, {} },
        { "newest version wins",
            { entry({ { "Path", "v2.epub" }, { "s", "100" }, { "publicationVersion", 2 } }),
                entry({ { "Path", "v3.epub" }, { "s", "100" }, { "publicationVersion", 3 } }),
                entry({ { "Path", "v1.epub" }, { "s", "100" }, { "publicationVersion", 1 } }) },
            { "v1.epub", "v2.epub", "v3.epub" }, { "100" }, { "v3.epub" } },
        { "a full book takes over its sample",
            { entry({ { "Path", "sample.epub" }, { "s", "200" }, { "isSample", true } }), entry({ { "Path", "full.epub" }, { "s", "200" } }) },
            { "sample.epub", "full.epub" }, { "200" }, { "full.epub" } },
        { "a vanished book is dropped",
            { entry({ { "Path", "gone.epub" }, { "uniqueId", "gone-id" } }), entry({ { "Path", "here.epub" }, { "uniqueId", "here-id" } }) },
            { "here.epub" }, { "here-id" }, { "here.epub" } },
        { "paths that leave the folder are ignored and kept",
            { entry({ { "Path", "../outside.epub" }, { "uniqueId", "out-id" } }), entry({ { "Path", "/etc" }, { "uniqueId", "etc-id" } }) },
            {}, {}, { "../outside.epub", "/etc" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ListStage stage(std::string("Join-") + std::to_string(&row - rows));
        for (auto const& folder : row.folders)
            stage.makeBook(folder);
        OsArray books;
        for (auto const& value : row.entries)
            books.emplace_back(value);
        stage.write(books);
        auto fetched = fetchIDs(*stage.source);
        ASSERT_FALSE(fetched.error);
        EXPECT_EQ(fetched.ids.value_or(std::vector<std::string> {}), row.expectListed);
        EXPECT_EVENTUALLY(stage.folders() == row.expectFoldersInFile);
    }
}

TEST(PlistDataSource, EntriesBecomeAssets)
{
    ListStage stage;
    stage.makeBook("a.epub");
    stage.makeBook("b.epub");
    stage.makeBook("doc.pdf");
    stage.write({
        entry({ { "Path", "a.epub" }, { "uniqueId", "unique-a" }, { "sortName", "Sorted" }, { "scrollDirection", "diagonal" },
            { "Ephemeral", true } }),
        entry({ { "Path", "b.epub" }, { "s", "555" }, { "itemName", "Bee" }, { "scrollDirection", "vertical" }, { "artistName", "Ann" } }),
        entry({ { "Path", "doc.pdf" }, { "s", "777" }, { "uniqueId", "pdf-unique" }, { "isSupplementalContent", true } }),
    });
    auto fetched = fetchIDs(*stage.source);
    ASSERT_TRUE(fetched.ids);
    EXPECT_EQ(*fetched.ids, (std::vector<std::string> { "unique-a", "555", "pdf-unique" }));

    auto assets = fetchAssets(*stage.source, { "unique-a", "555", "missing", "pdf-unique" });
    ASSERT_EQ(assets.size(), 4u);
    ASSERT_TRUE(assets[0] && assets[1] && assets[3]);
    EXPECT_FALSE(assets[2]) << "an identifier without entry answers a null marker";

    auto a = std::dynamic_pointer_cast<RDPlistAsset>(assets[0]);
    EXPECT_EQ(a->title(), "Sorted") << "a missing title comes from the sort title";
    EXPECT_EQ(a->sortTitle(), "Sorted");
    EXPECT_EQ(a->scrollDirection(), "");
    EXPECT_TRUE(a->isEphemeral());
    EXPECT_EQ(a->state(), 1);
    EXPECT_EQ(a->contentType(), 1);
    EXPECT_EQ(a->url().path(), stage.directory + "/a.epub");
    EXPECT_EQ(a->dataSourceIdentifier(), "test.plist.List");

    auto b = assets[1];
    EXPECT_EQ(b->sortTitle(), "Bee") << "a missing sort title comes from the title";
    EXPECT_EQ(b->scrollDirection(), "vertical");
    EXPECT_EQ(b->author(), "Ann");

    auto pdf = assets[3];
    EXPECT_EQ(pdf->storeID(), "777") << "a supplemental PDF keeps its store identifier";
    EXPECT_EQ(pdf->temporaryAssetID(), "777");
    EXPECT_EQ(pdf->contentType(), 3);
}

TEST(PlistDataSource, AVanishedBookStaysListedInTheFileDuringARestore)
{
    ListStage stage;
    stage.write({ entry({ { "Path", "gone.epub" }, { "uniqueId", "gone-id" } }) });
    auto delegate = std::make_shared<RestoringDelegate>();
    auto library = RDLibrary::instantiateLibraryWithDataSources({});
    library->setDelegate(delegate);
    stage.source->setLibrary(library);
    auto fetched = fetchIDs(*stage.source);
    EXPECT_TRUE(fetched.ids && fetched.ids->empty());
    // Give a removal every chance to happen before looking.
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(stage.folders(), std::vector<std::string> { "gone.epub" });
}

// A damaged list: a clear error, no books from it, and the file as it was.
TEST(PlistDataSource, ADamagedListIsReportedAndKept)
{
    struct Row {
        char const* name;
        std::string bytes;
    } rows[] = {
        { "not a property list", "<?xml version=\"1.0\"?><plist><dict><key>Books</key><array><dict>" },
        { "not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>" },
        { "book list of the wrong type", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Books</key><string>x</string></dict></plist>" },
        { "truncated binary", std::string("bplist00\xd1\x01\x02", 11) },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ListStage stage(std::string("Damaged-") + std::to_string(&row - rows));
        ASSERT_TRUE(OsAtomicWriteFile(stage.path, row.bytes));
        stage.makeBook("new.epub");

        auto fetched = fetchIDs(*stage.source);
        ASSERT_TRUE(fetched.error);
        EXPECT_EQ(fetched.error->domain(), kRDLibraryDataSourceDomain);
        EXPECT_EQ(fetched.error->code(), kRDLibraryDataSourceCompoundError);
        EXPECT_NE(fetched.error->description().find(stage.path), std::string::npos) << fetched.error->description();

        auto added = waitForWrite([&](RDBoolCompletion done) { stage.source->addPlistAssets({ bookAsset("new-id", stage.directory + "/new.epub") }, done); });
        EXPECT_FALSE(added.success);
        EXPECT_TRUE(added.error);
        EXPECT_EQ(readBytes(stage.path), row.bytes) << "the damaged file is kept for inspection";
    }
}

TEST(PlistDataSource, TheLibraryGoesOnWithoutADamagedList)
{
    ListStage good("Good");
    good.makeBook("fine.epub");
    good.write({ entry({ { "Path", "fine.epub" }, { "uniqueId", "fine-id" }, { "itemName", "Fine" } }) });
    ListStage damaged("Damaged");
    ASSERT_TRUE(OsAtomicWriteFile(damaged.path, "garbage"));
    auto library = RDLibrary::instantiateLibraryWithDataSources({ good.source, damaged.source });
    ASSERT_EVENTUALLY(library->isLoaded());
    auto assets = library->assets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].assetID, "fine-id");
    EXPECT_EQ(assets[0].title, "Fine");
}

TEST(PlistDataSource, WritesEntriesForOtherSources)
{
    ListStage stage;
    stage.makeBook("one.epub");
    auto first = waitForWrite([&](RDBoolCompletion done) {
        auto web = bookAsset("web", "");
        web->setUrl(*OsURL::parse("https://example.com/web.epub"));
        stage.source->addPlistAssets({ bookAsset("one-id", stage.directory + "/one.epub", "One"), web }, done);
    });
    EXPECT_TRUE(first.success);
    ASSERT_EQ(stage.books().size(), 1u) << "an asset without a file URL writes nothing";
    auto written = stage.books()[0].dictionaryValue();
    EXPECT_EQ(written["Path"].stringValue(), "one.epub");
    EXPECT_EQ(written["uniqueId"].stringValue(), "one-id");
    EXPECT_EQ(written["itemName"].stringValue(), "One");
    EXPECT_TRUE(written["Inserted-By-Folira"].boolValue());

    auto again = waitForWrite([&](RDBoolCompletion done) {
        stage.source->addPlistAssetsIfNeeded({ bookAsset("one-id", stage.directory + "/one.epub") }, done);
    });
    EXPECT_TRUE(again.success);
    EXPECT_EQ(stage.books().size(), 1u) << "an identifier with an entry is not added twice";

    auto renamed = waitForWrite([&](RDBoolCompletion done) {
        stage.source->updateAssetUserEditedTitle(bookAsset("one-id", ""), "Renamed", done);
    });
    EXPECT_TRUE(renamed.success);
    EXPECT_EQ(stage.books()[0].dictionaryValue()["itemName"].stringValue(), "Renamed");

    auto untouched = readBytes(stage.path);
    auto nothing = waitForWrite([&](RDBoolCompletion done) { stage.source->removePlistAssets({ bookAsset("other-id", "") }, done); });
    EXPECT_TRUE(nothing.success);
    EXPECT_EQ(readBytes(stage.path), untouched) << "a remove that matches nothing leaves the file alone";

    auto removed = waitForWrite([&](RDBoolCompletion done) { stage.source->removePlistAssets({ bookAsset("one-id", "") }, done); });
    EXPECT_TRUE(removed.success);
    EXPECT_TRUE(stage.books().empty());
}

TEST(PlistDataSource, ARewriteUnderAnotherDownloadGenerationFails)
{
    ListStage stage;
    stage.source->setCurrentQueueGeneration(7);
    // A rewrite records the generation when it starts; one that changed since is unsafe.
    auto status = stage.source->q_rewritePlistDictionary(OsDictionary(), stage.path, false);
    EXPECT_FALSE(status);
    EXPECT_FALSE(fs::exists(stage.path));
}

TEST(PlistDataSource, DeletesBooksOnlyInsideTheirFolder)
{
    ListStage stage;
    stage.makeBook("mine.epub");
    auto outside = OsDeviceFolder::documentsPath() + "/Precious";
    fs::create_directories(outside);
    stage.write({
        entry({ { "Path", "mine.epub" }, { "uniqueId", "mine-id" } }),
        entry({ { "Path", "../Precious" }, { "uniqueId", "precious-id" } }),
    });
    auto deleted = waitForWrite([&](RDBoolCompletion done) { stage.source->deleteAssetIDs({ "mine-id", "precious-id" }, done); });
    EXPECT_TRUE(deleted.success);
    EXPECT_FALSE(fs::exists(stage.directory + "/mine.epub"));
    EXPECT_TRUE(fs::exists(outside)) << "a folder outside the list's folder is never removed";
    EXPECT_EQ(stage.folders(), std::vector<std::string> { "../Precious" });
}

// A rewrite that cannot happen (the list held elsewhere all along) says so,
// and a delete that depends on it leaves the book's files.
TEST(PlistDataSource, AFailedRewriteIsAFailureAndKeepsTheBookFiles)
{
    ListStage stage;
    stage.makeBook("kept.epub");
    stage.write({ entry({ { "Path", "kept.epub" }, { "uniqueId", "kept-id" } }) });
    ASSERT_TRUE(fetchIDs(*stage.source).ids);
    DWLockFile::setWaitLimitSeconds(0.01);
    auto lock = DWLockFile::tunoraSyncLockFile();
    ASSERT_TRUE(lock->tryLock(false));

    auto removed = waitForWrite([&](RDBoolCompletion done) { stage.source->removePlistAssets({ bookAsset("kept-id", "") }, done); });
    EXPECT_FALSE(removed.success);
    EXPECT_TRUE(removed.error);
    auto deleted = waitForWrite([&](RDBoolCompletion done) { stage.source->deleteAssetIDs({ "kept-id" }, done); });
    EXPECT_FALSE(deleted.success);
    EXPECT_TRUE(deleted.error);
    lock->unlock();
    DWLockFile::setWaitLimitSeconds(2);

    EXPECT_TRUE(fs::exists(stage.directory + "/kept.epub"));
    EXPECT_EQ(stage.folders(), std::vector<std::string> { "kept.epub" });
    auto fetched = fetchIDs(*stage.source);
    EXPECT_EQ(fetched.ids.value_or(std::vector<std::string> {}), std::vector<std::string> { "kept-id" }) << "the book is still listed";
}

// Writers that share the list and its lock (two sources over one file stand
// for two programs): no writer's entries are lost.
TEST(PlistDataSource, ConcurrentWritersLoseNoEntries)
{
    ListStage first("Shared");
    auto second = RDLibraryDataSourcePlist::createWithTestPlist(QXJLibraryPlist::create(first.path, first.directory), "test.plist.other");
    int done = 0;
    int failures = 0;
    for (int writer = 0; writer < 2; ++writer) {
        auto source = writer == 0 ? first.source : second;
        for (int index = 0; index < writerEntries; ++index) {
            auto name = "w" + std::to_string(writer) + "-" + std::to_string(index) + ".epub";
            first.makeBook(name);
            source->addPlistAssets({ bookAsset(name, first.directory + "/" + name) }, [&](bool success, std::optional<OsError>) {
                ++done;
                failures += success ? 0 : 1;
            });
            // Removes of entries nobody has interleave with the adds.
            source->removePlistAssets({ bookAsset("absent-" + name, "") }, nullptr);
        }
    }
    ASSERT_EVENTUALLY(done == 2 * writerEntries);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(first.books().size(), size_t(2 * writerEntries));
}

TEST(PlistDataSource, AnotherProcessWritingTheSameListLosesNothing)
{
    ListStage stage("Shared");
    auto home = OsTestDeviceFolder().string();
    auto child = OsTestSpawnChildTest("PlistDataSource.ChildWriter",
        { std::string(childListVariable) + "=" + stage.path, std::string(childHomeVariable) + "=" + home });
    ASSERT_GT(child, 0);
    int done = 0;
    for (int index = 0; index < writerEntries; ++index) {
        auto name = "parent-" + std::to_string(index) + ".epub";
        stage.makeBook(name);
        stage.source->addPlistAssets({ bookAsset(name, stage.directory + "/" + name) }, [&](bool success, std::optional<OsError>) {
            EXPECT_TRUE(success);
            ++done;
        });
    }
    ASSERT_EVENTUALLY(done == writerEntries);
    ASSERT_EQ(OsTestWaitForChild(child), 0);
    EXPECT_EQ(stage.books().size(), size_t(2 * writerEntries));
}

// The other program of the test above.
TEST(PlistDataSource, ChildWriter)
{
    auto listPath = getenv(childListVariable);
    auto home = getenv(childHomeVariable);
    if (!listPath || !home)
        GTEST_SKIP() << "runs as the second writer of AnotherProcessWritingTheSameListLosesNothing";
    setenv("FOLIRA_HOME", home, 1);
    std::string directory = fs::path(listPath).parent_path().string();
    auto source = RDLibraryDataSourcePlist::createWithTestPlist(QXJLibraryPlist::create(listPath, directory), "test.plist.child");
    int done = 0;
    for (int index = 0; index < writerEntries; ++index) {
        auto name = "child-" + std::to_string(index) + ".epub";
        fs::create_directories(directory + "/" + name);
        source->addPlistAssets({ bookAsset(name, directory + "/" + name) }, [&](bool success, std::optional<OsError>) {
            EXPECT_TRUE(success);
            ++done;
        });
    }
    ASSERT_EVENTUALLY(done == writerEntries);
}

TEST(PlistDataSource, AReadWaitsForAWriterInsteadOfAnsweringNothing)
{
    ListStage stage;
    stage.makeBook("a.epub");
    stage.write({ entry({ { "Path", "a.epub" }, { "uniqueId", "a-id" } }) });
    auto library = RDLibrary::instantiateLibraryWithDataSources({ stage.source });
    ASSERT_EVENTUALLY(library->isLoaded());
    ASSERT_EQ(library->assets().size(), 1u);

    auto lock = DWLockFile::tunoraSyncLockFile();
    ASSERT_TRUE(lock->tryLock(false));
    auto fetched = fetchIDs(*stage.source);
    ASSERT_TRUE(fetched.error);
    EXPECT_EQ(fetched.error->code(), kRDLibraryDataSourceErrorBusy);
    bool reloaded = false;
    library->reloadDataSource(*stage.source, [&] { reloaded = true; });
    ASSERT_EVENTUALLY(reloaded);
    EXPECT_EQ(library->assets().size(), 1u) << "a busy list keeps its books in the library";
    lock->unlock();
}

TEST(PlistDataSourceKinds, UntetheredEligibilityForTheCloud)
{
    auto source = RDLibraryDataSourcePlistUntetheredBooks::untetheredBooksPlistDataSource(nullptr, nullptr, nullptr);
    auto make = [&](std::string storeID, bool supplemental, int16_t type, bool permlink, bool restoring, std::string owner) {
        auto asset = RDPlistAsset::newBlankAsset();
        asset->setStoreID(storeID);
        asset->setSupplementalContent(supplemental);
        asset->setContentType(type);
        if (permlink)
            asset->setPermlink(*OsURL::parse("https://example.com/book"));
        asset->setIsRestoring(restoring);
        asset->setDataSourceIdentifier(owner);
        return asset;
    };
    std::string const mine = source->identifier();
    struct Row {
        char const* name;
        RDAssetRef asset;
        bool eligible;
    } rows[] = {
        { "a local book", make("", false, 1, false, false, mine), true },
        { "a store book", make("123", false, 1, false, false, mine), false },
        { "a supplemental PDF", make("123", true, 3, false, false, mine), true },
        { "a book with a permanent link", make("", false, 1, true, false, mine), false },
        { "a book being restored", make("", false, 1, false, true, mine), false },
        { "another source's book", make("", false, 1, false, false, "other"), false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(source->isEligibleLocalBookToBeMadeUbiquitous(row.asset), row.eligible);
    }
}

TEST(PlistDataSourceKinds, ManagedBooksReloadOnceTheirFilesArrive)
{
    OsVirtualClockScope clock;
    auto source = std::static_pointer_cast<RDLibraryDataSourcePlistManagedBooks>(RDLibraryDataSourcePlist::managedBooksPlistDataSource(nullptr, nullptr, nullptr));
    auto file = OsDeviceFolder::documentsPath() + "/Managed Arrival.epub";
    OsDictionary contents;
    contents.set("Books", OsArray { OsValue(entry({ { "FullPath", file }, { "uniqueId", "managed-id" } })) });
    ASSERT_TRUE(source->plist()->writeContents(contents));
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    ASSERT_EVENTUALLY(library->isLoaded());
    ASSERT_EQ(source->pathsOfMissingAssets(), std::vector<std::string> { file });
    auto const generation = source->fetchGeneration();

    clock.advance(1);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(source->fetchGeneration(), generation) << "the file is still missing: no reload";
    EXPECT_EQ(source->pollSeconds(), 2);
    ASSERT_TRUE(OsAtomicWriteFile(file, "book"));
    clock.advance(2);
    ASSERT_EVENTUALLY(source->fetchGeneration() == generation + 1);
    clock.advance(600);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(source->fetchGeneration(), generation + 1) << "exactly one reload";
}

TEST(PlistDataSourceKinds, StashedSamplesGoWhenTheBookBecomesUntethered)
{
    auto stash = std::static_pointer_cast<RDLibraryDataSourcePlistStashedSampleBooks>(
        RDLibraryDataSourcePlist::stashedSampleBooksPlistDataSource(nullptr, nullptr, nullptr));
    std::string const here = stash->identifier();
    std::string const untethered = RDLibraryDataSourcePlist::untetheredIdentifier;
    auto change = [](std::string from, std::string to, std::string assetID) {
        OsDictionary item;
        item.set(RDLibraryOwnershipOldDatasourceKey, from);
        item.set(RDLibraryOwnershipNewDatasourceKey, to);
        item.set(RDLibraryOwnershipAssetIDKey, assetID);
        OsDictionary userInfo;
        userInfo.set(RDLibraryOwnershipAssetsKey, OsArray { OsValue(item) });
        return OsNotification { RDLibraryOwnershipDidChangeNotification, nullptr, userInfo };
    };
    struct Row {
        char const* name;
        std::string from, to;
        bool pendingBefore, pendingAfter;
    } rows[] = {
        { "here to untethered", here, untethered, false, false },
        { "here to here", here, here, true, false },
        { "here to a store source", here, "store", false, true },
        { "pending, another to untethered", "store", untethered, true, false },
        { "not pending, another to untethered", "store", untethered, false, false },
        { "another to here", "store", here, true, false },
        { "pending, another to another", "store", "other", true, true },
        { "not pending, another to another", "store", "other", false, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        std::string const assetID = std::string("sample-") + std::to_string(&row - rows);
        if (row.pendingBefore)
            stash->handleOwnershipChange(change(here, "store", assetID));
        ASSERT_EQ(stash->pendingDeleteAssetIDs().contains(assetID), row.pendingBefore);
        stash->handleOwnershipChange(change(row.from, row.to, assetID));
        EXPECT_EQ(stash->pendingDeleteAssetIDs().contains(assetID), row.pendingAfter);
    }
}

TEST(PlistDataSource, ARestoredBookIsReportedOnceWhenItArrives)
{
    ListStage stage;
    stage.write({ entry({ { "BackupPath", "Backup/r.epub" }, { "uniqueId", "r-id" } }) });
    auto library = RDLibrary::instantiateLibraryWithDataSources({ stage.source });
    ASSERT_EVENTUALLY(library->isLoaded());
    ASSERT_TRUE(library->libraryAssetWithAssetID("r-id"));
    EXPECT_EQ(library->libraryAssetWithAssetID("r-id")->state, 2);

    stage.makeBook("r.epub");
    stage.write({ entry({ { "Path", "r.epub" }, { "uniqueId", "r-id" } }) });
    fetchIDs(*stage.source);
    auto arrived = fetchAssets(*stage.source, { "r-id" });
    ASSERT_TRUE(arrived.size() == 1 && arrived[0]);
    EXPECT_EQ(arrived[0]->state(), 1);
    EXPECT_EQ(arrived[0]->generation(), std::numeric_limits<int64_t>::max()) << "the arrival is reported";
    ASSERT_EVENTUALLY(library->libraryAssetWithAssetID("r-id")->state == 1);

    fetchIDs(*stage.source);
    auto later = fetchAssets(*stage.source, { "r-id" });
    ASSERT_TRUE(later.size() == 1 && later[0]);
    EXPECT_EQ(later[0]->generation(), 0) << "and only once";
}

TEST(PlistDataSourceKinds, SamplesMoveIntoTheStash)
{
    auto sample = RDLibraryDataSourcePlist::sampleBooksPlistDataSource(nullptr, nullptr, nullptr);
    auto stash = RDLibraryDataSourcePlist::stashedSampleBooksPlistDataSource(nullptr, nullptr, nullptr);
    auto sampleFolder = sample->directory();
    fs::create_directories(sampleFolder + "/Taste.epub/META-INF");
    std::ofstream(sampleFolder + "/Taste.epub/META-INF/container.xml") << "<container/>";
    OsDictionary contents;
    contents.set("Books", OsArray { OsValue(entry({ { "Path", "Taste.epub" }, { "uniqueId", "taste-id" }, { "isSample", true } })) });
    ASSERT_TRUE(sample->plist()->writeContents(contents));

    auto library = RDLibrary::instantiateLibraryWithDataSources({ sample, stash });
    ASSERT_EVENTUALLY(library->libraryAssetWithAssetID("taste-id").has_value());
    auto listed = *library->libraryAssetWithAssetID("taste-id");
    EXPECT_EQ(listed.dataSourceIdentifier, RDLibraryDataSourcePlist::stashedSampleIdentifier);
    EXPECT_EQ(listed.path, stash->directory() + "/Taste.epub");
    EXPECT_TRUE(listed.isSample);
    EXPECT_TRUE(fs::exists(stash->directory() + "/Taste.epub/META-INF/container.xml"));
    ASSERT_EVENTUALLY(!fs::exists(sampleFolder + "/Taste.epub"));
    auto left = sample->plist()->contents();
    EXPECT_TRUE(!left || QXJLibraryPlist::booksArrayFromPlistEntry(*left).empty()) << "the sample list is emptied";

    // Updates run one after another: once this one runs, the sample list's
    // own reload is over.
    std::atomic<bool> drained = false;
    library->libraryDataSourceUpdateWithName(*sample, "drain", [&](std::shared_ptr<OsDispatchGroup> const&) { drained = true; });
    ASSERT_EVENTUALLY(drained);
}

// The source's own adds reach the library at once, the same assets a full
// read of the list gives; a list another writer changed meanwhile is read
// again, so that writer's books show too.
TEST(PlistDataSource, OwnAddsReachTheLibraryAndOtherWritersStillShow)
{
    ListStage stage;
    auto library = RDLibrary::instantiateLibraryWithDataSources({ stage.source });
    ASSERT_EVENTUALLY(library->isLoaded());
    auto add = [&](std::string const& name) {
        stage.makeBook(name);
        return waitForWrite([&](RDBoolCompletion done) { stage.source->addPlistAssets({ bookAsset(name + "-id", stage.directory + "/" + name) }, done); });
    };
    for (auto name : { "first.epub", "second.epub", "third.epub" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(add(name).success);
        EXPECT_TRUE(library->libraryAssetWithAssetID(std::string(name) + "-id")) << "listed when the write completes";
    }
    auto listed = library->assets();
    EXPECT_EQ(listed.size(), 3u);
    bool reloaded = false;
    library->reloadDataSource(*stage.source, [&] { reloaded = true; });
    ASSERT_EVENTUALLY(reloaded);
    EXPECT_EQ(library->assets(), listed) << "a full read of the list gives the same books";

    // Another writer appends an entry; the next own add reads the list again.
    auto books = stage.books();
    stage.makeBook("foreign.epub");
    books.push_back(entry({ { "Path", "foreign.epub" }, { "uniqueId", "foreign-id" } }));
    stage.write(books);
    ASSERT_TRUE(add("fourth.epub").success);
    EXPECT_EVENTUALLY(library->libraryAssetWithAssetID("foreign-id").has_value());
    EXPECT_TRUE(library->libraryAssetWithAssetID("fourth.epub-id"));

    // A change by another writer alone shows at the next reload.
    books = stage.books();
    stage.makeBook("late.epub");
    books.push_back(entry({ { "Path", "late.epub" }, { "uniqueId", "late-id" } }));
    stage.write(books);
    stage.source->reloadIfChanged();
    EXPECT_EVENTUALLY(library->libraryAssetWithAssetID("late-id").has_value());
    EXPECT_EQ(stage.books().size(), 6u);
    RDLibrary::resetDefaultLibrary();
}

// An imported book and a list entry that names only its file agree on the
// book's identifier.
TEST(PlistDataSource, AnEntryIsKnownByTheIdentifierItsImportGave)
{
    ListStage stage;
    auto folder = std::filesystem::path(stage.directory);
    ImportTestWriteEpub(folder, "strong.epub", "urn:isbn:9780000000002");
    ImportTestWriteEpub(folder, "weak.epub", "x");
    std::ofstream(folder / "doc.pdf") << "%PDF-1.4 a document";
    fs::create_directories(folder / "unpacked.epub/META-INF");
    std::ofstream(folder / "unpacked.epub/META-INF/container.xml")
        << "<?xml version=\"1.0\"?><container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
           "<rootfile full-path=\"content.opf\"/></rootfiles></container>";
    std::ofstream(folder / "unpacked.epub/content.opf")
        << "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"other\"><metadata "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier>plain-id</dc:identifier><dc:identifier id=\"bookid\">book-id"
           "</dc:identifier></metadata></package>";
    std::vector<std::string> names { "strong.epub", "weak.epub", "doc.pdf", "unpacked.epub" };
    OsArray books;
    for (auto const& name : names)
        books.push_back(entry({ { "Path", name } }));
    stage.write(books);
    auto fetched = fetchIDs(*stage.source);
    ASSERT_TRUE(fetched.ids);
    auto assets = fetchAssets(*stage.source, *fetched.ids);
    ASSERT_EQ(assets.size(), names.size());
    for (size_t index = 0; index < names.size(); ++index) {
        SCOPED_TRACE(names[index]);
        auto imported = RDBookIdentifier::identifierFromBookPath((folder / names[index]).string());
        ASSERT_TRUE(imported);
        ASSERT_TRUE(assets[index]);
        EXPECT_EQ(assets[index]->assetID(), *imported);
    }
    EXPECT_EQ(assets[0]->assetID(), "urn:isbn:9780000000002");
    EXPECT_EQ(assets[3]->assetID(), "book-id") << "an identifier with the id \"bookid\" beats a plain one";
}

namespace PlistDataSourceTestsDetail {
constexpr char const* crashReportVariable = "FOLIRA_TEST_PLIST_CRASH_REPORT";
constexpr char const* crashAfterVariable = "FOLIRA_TEST_PLIST_CRASH_AFTER";
constexpr int crashBooks = 40;

std::vector<std::string> sortedFolders(ListStage const& stage)
{
    auto folders = stage.folders();
    std::sort(folders.begin(), folders.end());
    return folders;
}
}

// Adds arriving from many threads while one rewrite waits for the list all
// reach the file, and every caller hears once.
TEST(PlistDataSource, ManyAddsRacingOneRewriteLoseNone)
{
    ListStage stage;
    stage.makeBook("old.epub");
    stage.write({ entry({ { "Path", "old.epub" }, { "uniqueId", "old-id" } }) });
    ASSERT_TRUE(fetchIDs(*stage.source).ids);
    auto lock = DWLockFile::tunoraSyncLockFile();
    ASSERT_TRUE(lock->tryLock(false));
    std::optional<Written> retitled;
    stage.source->updateAssetUserEditedTitle(bookAsset("old-id", ""), "New Title",
        [&](bool success, std::optional<OsError> error) { retitled = Written { success, error }; });

    constexpr int threads = 4;
    constexpr int perThread = 15;
    std::vector<std::string> expected { "old.epub" };
    for (int thread = 0; thread < threads; ++thread) {
        for (int index = 0; index < perThread; ++index)
            expected.push_back(stage.makeBook("t" + std::to_string(thread) + "-" + std::to_string(index) + ".epub"));
    }
    std::atomic<int> completions { 0 };
    std::atomic<int> failures { 0 };
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        workers.emplace_back([&, thread] {
            for (int index = 0; index < perThread; ++index) {
                auto name = "t" + std::to_string(thread) + "-" + std::to_string(index) + ".epub";
                stage.source->addPlistAssets({ bookAsset(name + "-id", stage.directory + "/" + name) }, [&](bool success, std::optional<OsError>) {
                    ++completions;
                    failures += success ? 0 : 1;
                });
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    // The adds pile up behind the rewrite that waits for the lock.
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    lock->unlock();

    ASSERT_EVENTUALLY(completions == threads * perThread && retitled.has_value());
    OsTestRunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_EQ(completions, threads * perThread) << "each caller hears once";
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(retitled->success);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedFolders(stage), expected);
    for (auto const& book : stage.books()) {
        if (book["Path"].stringValue() == "old.epub")
            EXPECT_EQ(book["itemName"].stringValue(), "New Title");
    }
}

// A rewrite that fails fails only its own callers: the changes that arrived
// after it are written with the next one.
TEST(PlistDataSource, EachCallerLearnsItsOwnFailure)
{
    ListStage stage;
    ASSERT_TRUE(waitForWrite([&](RDBoolCompletion done) {
        stage.source->addPlistAssets({ bookAsset("first-id", stage.directory + "/" + stage.makeBook("first.epub")) }, done);
    }).success);
    auto lock = DWLockFile::tunoraSyncLockFile();
    ASSERT_TRUE(lock->tryLock(false));
    std::optional<Written> doomed;
    stage.source->addPlistAssets({ bookAsset("doomed-id", stage.directory + "/" + stage.makeBook("doomed.epub")) },
        [&](bool success, std::optional<OsError> error) { doomed = Written { success, error }; });
    // Its rewrite is waiting for the lock when the download queue changes
    // under it; writing then would be unsafe.
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    stage.source->setCurrentQueueGeneration(1);
    std::vector<std::optional<Written>> later(5);
    for (size_t index = 0; index < later.size(); ++index) {
        auto name = "later" + std::to_string(index) + ".epub";
        stage.source->addPlistAssets({ bookAsset(name + "-id", stage.directory + "/" + stage.makeBook(name)) },
            [&later, index](bool success, std::optional<OsError> error) { later[index] = Written { success, error }; });
    }
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    lock->unlock();
    ASSERT_EVENTUALLY(doomed && std::all_of(later.begin(), later.end(), [](auto const& written) { return written.has_value(); }));
    EXPECT_FALSE(doomed->success);
    ASSERT_TRUE(doomed->error);
    EXPECT_NE(doomed->error->description().find("download queue changed"), std::string::npos) << doomed->error->description();
    for (auto const& written : later)
        EXPECT_TRUE(written->success);
    EXPECT_EQ(sortedFolders(stage), (std::vector<std::string> { "first.epub", "later0.epub", "later1.epub", "later2.epub", "later3.epub", "later4.epub" }));
}

// A program killed between two coalesced writes: at the next launch the list
// holds every book whose add was reported complete, and is whole.
TEST(PlistDataSource, AKilledWriterLosesNoReportedBook)
{
    ListStage stage("Crash");
    auto report = OsTestMakeTemporaryFolder("crash") / "reported";
    for (int after : { 1, 17 }) {
        SCOPED_TRACE(after);
        std::filesystem::remove(report);
        auto child = OsTestSpawnChildTest("PlistDataSource.CrashingWriter",
            { std::string(childListVariable) + "=" + stage.path, std::string(childHomeVariable) + "=" + OsTestDeviceFolder().string(),
                std::string(crashReportVariable) + "=" + report.string(), std::string(crashAfterVariable) + "=" + std::to_string(after) });
        ASSERT_GT(child, 0);
        EXPECT_EQ(OsTestWaitForChild(child), 128 + SIGKILL);
        std::vector<std::string> reported;
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);)
            reported.push_back(line);
        EXPECT_GE(reported.size(), size_t(after));

        // The relaunch: a new list object and source over the same file.
        auto relaunched = RDLibraryDataSourcePlist::createWithTestPlist(QXJLibraryPlist::create(stage.path, stage.directory), "test.plist.relaunch");
        auto fetched = fetchIDs(*relaunched);
        ASSERT_TRUE(fetched.ids) << "the list is readable";
        for (auto const& name : reported)
            EXPECT_NE(std::find(fetched.ids->begin(), fetched.ids->end(), name + "-id"), fetched.ids->end()) << name << " was reported complete";
    }
}

// The program of the test above: adds books all at once and notes each
// completed add, then dies without warning at the chosen completion.
TEST(PlistDataSource, CrashingWriter)
{
    auto listPath = getenv(childListVariable);
    auto home = getenv(childHomeVariable);
    auto reportPath = getenv(crashReportVariable);
    auto after = getenv(crashAfterVariable);
    if (!listPath || !home || !reportPath || !after)
        GTEST_SKIP() << "runs as the killed writer of AKilledWriterLosesNoReportedBook";
    setenv("FOLIRA_HOME", home, 1);
    std::string directory = fs::path(listPath).parent_path().string();
    auto source = RDLibraryDataSourcePlist::createWithTestPlist(QXJLibraryPlist::create(listPath, directory), "test.plist.crashing");
    int const crashAfter = std::atoi(after);
    static std::string const run = std::to_string(getpid());
    int completed = 0;
    FILE* report = std::fopen(reportPath, "a");
    ASSERT_TRUE(report);
    for (int index = 0; index < crashBooks; ++index) {
        auto name = "book-" + run + "-" + std::to_string(index) + ".epub";
        fs::create_directories(directory + "/" + name);
        source->addPlistAssets({ bookAsset(name + "-id", directory + "/" + name) }, [&, name](bool success, std::optional<OsError>) {
            if (!success)
                return;
            std::fprintf(report, "%s\n", name.c_str());
            std::fflush(report);
            if (++completed == crashAfter)
                std::raise(SIGKILL);
        });
    }
    OsTestRunMainLoopUntil([] { return false; }, 30);
    FAIL() << "not killed";
}
