#include "RDLibrary.h"
#include "RDLibraryDataSourceOpenInPlace.h"
#include "RDLibraryDataSourcePlist.h"
#include "RDLibraryDataSourceProofing.h"

#include "OsNotificationCenter.h"
#include "OsTestChildProcess.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace LibraryModelTestsDetail {

RDAssetRef modelAsset(std::string const& assetID, std::string const& title)
{
    auto asset = RDAsset::create();
    asset->setAssetID(assetID);
    asset->setTitle(title);
    asset->setState(1);
    return asset;
}

// A source the model fetches: it answers what `books` holds at each fetch.
class ListingSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<ListingSource> create(std::string identifier, int64_t rank)
    {
        auto source = std::shared_ptr<ListingSource>(new ListingSource(std::move(identifier)));
        source->setRank(rank);
        return source;
    }
    bool isFetchingSource() const override { return true; }
    bool isEnabled() const override { return enabled; }
    bool fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion) override
    {
        if (holding) {
            // Answers later what the source holds now.
            std::vector<std::string> ids;
            for (auto const& book : books)
                ids.push_back(book->assetID());
            held = [completion, ids] { completion(ids, std::nullopt); };
            return true;
        }
        if (failing)
            completion(std::nullopt, RDLibraryDataSourceError(kRDLibraryDataSourceCompoundError, "unreadable"));
        else {
            std::vector<std::string> ids;
            for (auto const& book : books)
                ids.push_back(book->assetID());
            completion(ids, std::nullopt);
        }
        return true;
    }
    bool fetchAssetsWithIDs(std::vector<std::string> const& ids, RDAssetsCompletion completion) override
    {
        std::vector<RDAssetRef> answer;
        for (auto const& id : ids) {
            RDAssetRef found;
            for (auto const& book : books) {
                if (book->assetID() == id)
                    found = book;
            }
            answer.push_back(found);
        }
        completion(answer, std::nullopt);
        return true;
    }
    bool canImportURL(OsURL const& url, bool, OsDictionary const&) override { return url.pathExtension() == accepts; }
    bool importURL(OsURL const&, bool, OsDictionary const&, RDAssetCompletion completion) override
    {
        completion(modelAsset("imported", "Imported"), std::nullopt);
        return true;
    }

    std::vector<RDAssetRef> books;
    bool enabled { true };
    bool failing { false };
    bool holding { false };
    std::function<void()> held;
    std::string accepts;

private:
    explicit ListingSource(std::string identifier) : RDLibraryDataSource(std::move(identifier)) { }
};

std::vector<std::string> describe(std::vector<RDLibraryAsset> const& assets)
{
    std::vector<std::string> result;
    for (auto const& asset : assets)
        result.push_back(asset.assetID + ":" + asset.title + "@" + asset.dataSourceIdentifier);
    return result;
}

void reload(RDLibrary& library, RDLibraryDataSource& source)
{
    bool done = false;
    library.reloadDataSource(source, [&] { done = true; });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return done; }));
}
} // namespace LibraryModelTestsDetail

using namespace LibraryModelTestsDetail;

TEST(LibraryModel, TheBestRankedEnabledSourceWinsEachBook)
{
    auto low = ListingSource::create("low", 100);
    auto high = ListingSource::create("high", 200);
    auto off = ListingSource::create("off", 1);
    low->books = { modelAsset("shared", "From low") };
    high->books = { modelAsset("shared", "From high"), modelAsset("only-high", "Only high") };
    off->books = { modelAsset("shared", "From disabled") };
    off->enabled = false;
    auto library = RDLibrary::instantiateLibraryWithDataSources({ high, off, low });
    ASSERT_EVENTUALLY(library->isLoaded());
    EXPECT_EQ(describe(library->assets()), (std::vector<std::string> { "shared:From low@low", "only-high:Only high@high" }));
    auto found = library->libraryAssetOnMainQueueWithAssetID("SHARED");
    ASSERT_TRUE(found) << "look-ups ignore case";
    EXPECT_EQ(found->dataSourceIdentifier, "low");

    // The better source loses the book: the other one's copy shows.
    low->books.clear();
    reload(*library, *low);
    EXPECT_EQ(describe(library->assets()), (std::vector<std::string> { "shared:From high@high", "only-high:Only high@high" }));
}

TEST(LibraryModel, FollowsWhatSourcesReport)
{
    auto source = ListingSource::create("reports", 100);
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    ASSERT_EVENTUALLY(library->isLoaded());

    library->libraryDataSourceAddedAssets(*source, { modelAsset("a", "A"), modelAsset("b", "B") });
    library->libraryDataSourceUpdatedAssets(*source, { modelAsset("a", "A2") });
    library->libraryDataSourceRemovedAsset(*source, modelAsset("b", "B"));
    EXPECT_EQ(describe(library->assets()), std::vector<std::string> { "a:A2@reports" });

    bool updated = false;
    auto date = OsDate::fromTimeIntervalSince1970(1700000000);
    library->updateLibraryAssetWithID("a", date, [&](bool known) { updated = known; });
    ASSERT_EVENTUALLY(updated);
    EXPECT_EQ(library->libraryAssetWithAssetID("a")->lastOpenDate, date);

    // A source that cannot be read leaves no books of its own behind.
    source->failing = true;
    reload(*library, *source);
    EXPECT_TRUE(library->assets().empty());
}

// A fetch that read the source before a change the source then reported
// does not take that change back.
TEST(LibraryModel, ReportsMadeWhileAFetchIsUnderWayStand)
{
    auto source = ListingSource::create("racing", 100);
    source->books = { modelAsset("old", "Old"), modelAsset("gone", "Gone") };
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    ASSERT_EVENTUALLY(library->isLoaded());
    source->holding = true;
    bool reloaded = false;
    library->reloadDataSource(*source, [&] { reloaded = true; });
    source->books = { modelAsset("old", "Old"), modelAsset("new", "New") };
    library->libraryDataSourceAddedAssets(*source, { modelAsset("new", "New") });
    library->libraryDataSourceRemovedAsset(*source, modelAsset("gone", "Gone"));
    ASSERT_TRUE(source->held);
    source->held();
    ASSERT_EVENTUALLY(reloaded);
    EXPECT_EQ(describe(library->assets()), (std::vector<std::string> { "old:Old@racing", "new:New@racing" }));
}

TEST(LibraryModel, AnnouncesChangesAndOwnership)
{
    auto better = ListingSource::create("better", 100);
    auto worse = ListingSource::create("worse", 200);
    worse->books = { modelAsset("book", "Book") };
    auto library = RDLibrary::instantiateLibraryWithDataSources({ better, worse });
    ASSERT_EVENTUALLY(library->isLoaded());

    std::vector<std::string> changes;
    auto observer = OsNotificationCenter::defaultCenter()->addObserverForName(RDLibraryOwnershipDidChangeNotification, library, nullptr,
        [&](OsNotification const& notification) {
            for (auto const& change : notification.userInfo[RDLibraryOwnershipAssetsKey].arrayValue()) {
                auto const& item = change.dictionaryValue();
                changes.push_back(item[RDLibraryOwnershipAssetIDKey].stringValue() + ":" + item[RDLibraryOwnershipOldDatasourceKey].stringValue() + "->"
                    + item[RDLibraryOwnershipNewDatasourceKey].stringValue());
            }
        });
    better->books = { modelAsset("book", "Book") };
    reload(*library, *better);
    ASSERT_EVENTUALLY(!changes.empty());
    EXPECT_EQ(changes, std::vector<std::string> { "book:worse->better" });
    OsNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST(LibraryModel, PassesImportsToTheSourceThatTakesThem)
{
    auto source = ListingSource::create("importer", 100);
    source->accepts = "epub";
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    struct Row {
        char const* name;
        char const* path;
        bool taken;
        std::string assetID;
        std::optional<int64_t> errorCode;
    } rows[] = {
        { "a file a source imports", "/books/Some.epub", true, "imported", std::nullopt },
        { "a file nobody imports", "/books/Some.txt", false, "", kRDLibraryDataSourceErrorUnhandledRequest },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto url = OsURL::fileURL(row.path);
        EXPECT_EQ(library->canImportURL(url, false, {}), row.taken);
        std::optional<std::pair<RDAssetRef, std::optional<OsError>>> answer;
        EXPECT_EQ(library->importURL(url, false, {}, [&](RDAssetRef asset, std::optional<OsError> error) { answer.emplace(asset, error); }), row.taken);
        ASSERT_TRUE(answer) << "the completion runs either way";
        EXPECT_EQ(answer->first ? answer->first->assetID() : "", row.assetID);
        EXPECT_EQ(answer->second ? std::optional<int64_t>(answer->second->code()) : std::nullopt, row.errorCode);
    }
}

namespace LibraryModelTestsDetail {
constexpr char const* exitChildVariable = "FOLIRA_TEST_LIBRARY_EXIT_CHILD";

// Waits for a child for at most `seconds`; a child still running then is
// killed and reported as -1.
int waitForChildWithin(pid_t pid, int seconds)
{
    for (int tick = 0; tick < seconds * 20; ++tick) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}
}

// A process that ends with the default library still set (its sources
// observing notification centres and the session bus) exits, and cleanly.
TEST(LibraryModel, AProcessLeavingTheDefaultLibrarySetExits)
{
    auto child = OsTestSpawnChildTest("LibraryModelChild.LeavesTheDefaultLibrarySet", { std::string(exitChildVariable) + "=1" });
    ASSERT_GT(child, 0);
    EXPECT_EQ(waitForChildWithin(child, 30), 0);
}

TEST(LibraryModelChild, LeavesTheDefaultLibrarySet)
{
    if (!getenv(exitChildVariable))
        GTEST_SKIP() << "runs as the child of AProcessLeavingTheDefaultLibrarySetExits";
    std::shared_ptr<RDLibraryDataSourcePlist> untethered
        = RDLibraryDataSourcePlist::untetheredBooksPlistDataSource(nullptr, nullptr, nullptr);
    auto stashed = RDLibraryDataSourcePlist::stashedSampleBooksPlistDataSource(nullptr, nullptr, nullptr);
    auto library = RDLibrary::instantiateLibraryWithDataSources(
        { untethered, stashed, RDLibraryDataSourceProofing::create(), RDLibraryDataSourceOpenInPlace::create() });
    ASSERT_EVENTUALLY(library->isLoaded());
    // Left set on purpose: the process ends with it.
}
