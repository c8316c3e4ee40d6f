#include "PLBookInfo.h"
#include "PLEPubProofingHelper.h"
#include "PLEpubInfoSource.h"
#include "PLProofingHelperRegistry.h"
#include "PRDNCSession.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourcePlistImporting.h"
#include "RDLibraryDataSourcePlistWriting.h"
#include "RDLibraryDataSourceProofing.h"

#include "HXCacheManager.h"
#include "OsFileManager.h"
#include "OsNotificationCenter.h"
#include "OsPropertyList.h"
#include "OsRunLoop.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ProofingDataSourceTestsDetail {

class RecordingPlistWriter : public RDLibraryDataSourcePlistWriting {
public:
    std::vector<std::string> calls;
    void addPlistAssetsIfNeeded(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override { record("addIfNeeded", assets, completion); }
    void addPlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override { record("add", assets, completion); }
    void removePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override { record("remove", assets, completion); }
    void updatePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override { record("update", assets, completion); }

private:
    void record(std::string what, std::vector<RDAssetRef> const& assets, RDBoolCompletion const& completion)
    {
        for (auto const& asset : assets)
            what += " " + asset->assetID();
        calls.push_back(what);
        completion(true, std::nullopt);
    }
};

class ScriptedHelper : public PLProofingHelper {
public:
    std::optional<std::vector<std::string>> wanted;
    bool acceptsStart { true };
    bool autoOpen { false };
    std::vector<std::string> events;
    std::vector<double> progress;

    bool syncWillStartWithDestRootPath(std::string const& path) override
    {
        events.push_back("start " + path);
        return acceptsStart;
    }
    std::optional<std::vector<std::string>> clientManifestGivenHostManifestContainer(PRManifestContainer const&, std::function<void()> const&) override
    {
        return wanted;
    }
    void assetDidSync(std::string const&, std::string const& path, double value) override
    {
        events.push_back("synced " + path);
        progress.push_back(value);
    }
    void assetFailedSync(std::string const&, std::string const& path, double value) override
    {
        events.push_back("failed " + path);
        progress.push_back(value);
    }
    void syncDidStopWithReason(PLProofingStopReason reason) override { events.push_back("stop " + std::to_string(int(reason))); }
    std::optional<OsDictionary> bookOpenOptions() const override { return OsDictionary { { "fromHelper", 1 } }; }
    bool wantsAutoOpenAfterSync() const override { return autoOpen; }
};

// A proofing source in a library of its own, with a scripted helper for the
// asset type "test/book" and a recording proofing list.
class ProofingDataSourceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        PRClientSession::setUnitTestHacks(true);
        source = RDLibraryDataSourceProofing::create();
        writer = std::make_shared<RecordingPlistWriter>();
        source->setPlistWriter(writer);
        source->setDataSourcePreRemovalHandler([this] { ++preRemovals; });
        helper = std::make_shared<ScriptedHelper>();
        auto registry = PLProofingHelperRegistry::create();
        registry->registerFactory("test/book", [this](OsDictionary const&) { return helper; });
        source->setProofingHelperRegistry(registry);
        covers = HXCacheManager::create();
        source->setCoverCacheManager(covers);
        library = RDLibrary::instantiateLibraryWithDataSources({ source });
        ASSERT_EVENTUALLY(library->isLoaded());
        statusObserver = OsNotificationCenter::defaultCenter()->addObserverForName(RDLibraryDownloadStatusNotification, source, nullptr,
            [this](OsNotification const& notification) { statuses.push_back(notification.userInfo[RDLibraryDownloadStatusKey][0].dictionaryValue()); });
    }
    void TearDown() override
    {
        OsNotificationCenter::defaultCenter()->removeObserver(statusObserver);
        RDLibrary::resetDefaultLibrary();
        PRClientSession::setUnitTestHacks(false);
    }

    static OsDictionary metadata(std::optional<std::string> cover = std::nullopt)
    {
        OsDictionary metadata { { "AssetType", "test/book" }, { "AssetID", "PROOF1" }, { "BundleName", "Proof" }, { "itemName", "A Proof" } };
        if (cover)
            metadata.set("CoverImage", *cover);
        return metadata;
    }
    // Starts a sync whose client manifest has the given number of files.
    void startSync(OsDictionary const& metadata, size_t files)
    {
        std::vector<std::string> paths;
        for (size_t i = 0; i < files; ++i)
            paths.push_back("/Proof/f" + std::to_string(i));
        helper->wanted = paths;
        auto& session = *source->proofingSession();
        ASSERT_TRUE(source->sessionSyncWillStart(session));
        PRManifestContainer host;
        host.metadata = metadata;
        auto client = source->sessionClientManifestGivenHostManifest(session, host, [] { });
        ASSERT_TRUE(client);
        ASSERT_EQ(client->manifest.size(), files);
        EXPECT_EQ((*client->metadata)["DestRoot"].stringValue(), "Folira/Proofing");
    }
    void arrived(std::string const& path) { source->sessionAssetDidSync(*source->proofingSession(), "id", path); }
    std::optional<std::vector<RDAssetRef>> fetched()
    {
        std::optional<std::vector<RDAssetRef>> result;
        bool done = false;
        EXPECT_TRUE(source->fetchAssetsWithCompletion([&](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError> error) {
            EXPECT_FALSE(error);
            result = assets;
            done = true;
        }));
        EXPECT_EVENTUALLY(done);
        return result;
    }
    bool listed() const { return library->libraryAssetWithAssetID("PROOF1").has_value(); }

    std::shared_ptr<RDLibraryDataSourceProofing> source;
    std::shared_ptr<RecordingPlistWriter> writer;
    std::shared_ptr<ScriptedHelper> helper;
    std::shared_ptr<HXCacheManager> covers;
    std::shared_ptr<RDLibrary> library;
    OsNotificationObserverRef statusObserver;
    std::vector<OsDictionary> statuses;
    int preRemovals { 0 };
};

} // namespace ProofingDataSourceTestsDetail

using ProofingDataSourceTestsDetail::ProofingDataSourceFixture;

TEST_F(ProofingDataSourceFixture, TheProofEntersTheLibraryOnceItsBundleAndCoverHaveStartedToArrive)
{
    struct Case {
        char const* label;
        std::optional<std::string> cover;
        std::vector<std::string> arrivals;
        int addedAfter;   // arrivals until the proof is listed; 0: never
    };
    Case const cases[] {
        { "no cover: first bundle file", std::nullopt, { "/other/x", "/Proof/a" }, 2 },
        { "the bundle folder itself", std::nullopt, { "/Proof" }, 1 },
        { "cover arrives", "/Proof/cover.jpg", { "/Proof/a", "/Proof/cover.jpg" }, 2 },
        { "more than a tenth", "/Proof/cover.jpg", { "/Proof/a", "/Proof/b", "/Proof/c" }, 3 },
        { "only outside the bundle", std::nullopt, { "/Proofs/file", "/x/Proof/file", "Proofs", "/Proofx" }, 0 },
    };
    for (auto const& c : cases) {
        SetUp();
        ASSERT_NO_FATAL_FAILURE(startSync(metadata(c.cover), 20));
        EXPECT_FALSE(listed());
        int addedAfter = 0;
        for (size_t i = 0; i < c.arrivals.size(); ++i) {
            arrived(c.arrivals[i]);
            if (!addedAfter && source->addedLibraryAsset())
                addedAfter = int(i + 1);
        }
        EXPECT_EQ(addedAfter, c.addedAfter) << c.label;
        EXPECT_EQ(listed(), c.addedAfter != 0) << c.label;
        if (c.addedAfter) {
            EXPECT_EQ(writer->calls, (std::vector<std::string> { "remove PROOF1", "add PROOF1" })) << c.label;
            auto registration = covers->registrationForIdentifier("PROOF1");
            EXPECT_EQ(registration.has_value(), c.cover.has_value()) << c.label;
            if (registration) {
                EXPECT_EQ(registration->url, PRClientSession::proofingFolderPath() + *c.cover);
                EXPECT_EQ(registration->quality, 206);
            }
        }
        TearDown();
    }
}

TEST_F(ProofingDataSourceFixture, ReportsProgressAndLeavesTheLastingEntryOnSuccess)
{
    EXPECT_FALSE(fetched()) << "no proof between syncs";
    ASSERT_NO_FATAL_FAILURE(startSync(metadata(), 2));
    auto during = fetched();
    ASSERT_TRUE(during);
    ASSERT_EQ(during->size(), 1u);
    EXPECT_EQ((*during)[0]->assetID(), "PROOF1");
    EXPECT_TRUE((*during)[0]->isProof());

    arrived("/Proof/f0");
    source->sessionAssetFailedSync(*source->proofingSession(), "id", "/Proof/f1", -1);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0]["progress"].realValue(), 0.5);
    EXPECT_EQ(statuses[0]["state"].integerValue(), 4);
    EXPECT_EQ(statuses[1]["progress"].realValue(), 1.0);
    EXPECT_EQ(statuses[1]["state"].integerValue(), 5);
    EXPECT_EQ(statuses[1]["assetID"].stringValue(), "PROOF1");
    EXPECT_EQ(helper->progress, (std::vector<double> { 0.5, 1.0 }));

    source->sessionSyncDidStop(*source->proofingSession(), 0);
    // The live proof leaves this source; its entry stays in the proofing list.
    EXPECT_EQ(writer->calls, (std::vector<std::string> { "remove PROOF1", "add PROOF1" }));
    EXPECT_FALSE(listed());
    EXPECT_EQ(preRemovals, 1);
    EXPECT_EQ(helper->events.back(), "stop 0");
    EXPECT_FALSE(source->proofingHelper());
    EXPECT_EQ(source->assetSyncCount(), 0u);
    EXPECT_FALSE(fetched());

    // Deleting the live proof is not supported, yet answers success.
    ASSERT_NO_FATAL_FAILURE(startSync(metadata(), 2));
    bool deleted = false;
    RDLibraryAsset proof;
    proof.assetID = "PROOF1";
    source->deleteAssets({ proof }, false, [&](bool success, std::optional<OsError>) { deleted = success; });
    ASSERT_EVENTUALLY(deleted);
    EXPECT_TRUE(fetched());
}

TEST_F(ProofingDataSourceFixture, CancelledAndFailedSyncsRemoveTheProofFromTheProofingList)
{
    for (int32_t reason : { 1, -1 }) {
        writer->calls.clear();
        helper->events.clear();
        ASSERT_NO_FATAL_FAILURE(startSync(metadata(), 4));
        arrived("/Proof/f0");
        ASSERT_TRUE(listed());
        source->sessionSyncDidStop(*source->proofingSession(), reason);
        EXPECT_EQ(writer->calls, (std::vector<std::string> { "remove PROOF1", "add PROOF1", "remove PROOF1" })) << reason;
        EXPECT_FALSE(listed()) << reason;
        EXPECT_EQ(helper->events.back(), reason == 1 ? "stop 1" : "stop 2");
    }
    EXPECT_EQ(preRemovals, 2);
}

TEST_F(ProofingDataSourceFixture, RefusesSyncsItCannotServe)
{
    auto& session = *source->proofingSession();
    struct Case {
        char const* label;
        std::optional<OsDictionary> metadata;
        bool helperStarts;
        bool helperAnswers;
    };
    auto pdf = metadata();
    pdf.set("AssetType", "application/pdf");
    auto unnamed = metadata();
    unnamed.remove("AssetID");
    Case const cases[] {
        { "no metadata", std::nullopt, true, true },
        { "no asset identifier", unnamed, true, true },
        { "no helper for the type", pdf, true, true },
        { "helper does not start", metadata(), false, true },
        { "helper refuses", metadata(), true, false },
    };
    for (auto const& c : cases) {
        helper->acceptsStart = c.helperStarts;
        helper->wanted = c.helperAnswers ? std::optional(std::vector<std::string> { "/Proof/a" }) : std::nullopt;
        PRManifestContainer host;
        host.metadata = c.metadata;
        EXPECT_FALSE(source->sessionClientManifestGivenHostManifest(session, host, [] { })) << c.label;
        EXPECT_FALSE(fetched()) << c.label;
    }
}

TEST(ProofingDataSource, FillsTheProofFromHostMetadata)
{
    PRClientSession::setUnitTestHacks(true);
    struct Case {
        OsDictionary metadata;
        std::string assetID;
        std::string sortTitle;
        std::string scrollDirection;
    };
    Case const cases[] {
        { { { "AssetID", "A" }, { "s", "123" }, { "uniqueId", "U" }, { "itemName", "T" }, { "scrollDirection", "vertical" } }, "A", "T", "vertical" },
        { { { "s", "123" }, { "uniqueId", "U" }, { "itemName", "T" }, { "sortName", "S" }, { "scrollDirection", "diagonal" } }, "123", "S", "" },
        { { { "uniqueId", "U" }, { "BundleName", "/Proof/" } }, "U", "", "" },
        { { { "Package Hash", "P" }, { "BundleName", "Proof" } }, "P", "", "" },
    };
    for (auto const& c : cases) {
        auto proof = RDProofingAsset::create();
        RDLibraryDataSourceProofing::setPropertiesOfAssetWithPlistEntry(*proof, c.metadata);
        EXPECT_EQ(proof->assetID(), c.assetID);
        EXPECT_EQ(proof->sortTitle(), c.sortTitle);
        EXPECT_EQ(proof->scrollDirection(), c.scrollDirection);
        EXPECT_TRUE(proof->isProof());
        EXPECT_EQ(proof->state(), 2);
        EXPECT_EQ(proof->dataSourceIdentifier(), "com.kestrane.folira.progress.proofing");
        EXPECT_FALSE(proof->isEphemeral());
    }
    // The bundle is found in the proofing folder, whatever the working folder.
    auto proof = RDProofingAsset::create();
    RDLibraryDataSourceProofing::setPropertiesOfAssetWithPlistEntry(*proof, { { "BundleName", "Proof" } });
    EXPECT_EQ(proof->url().path(), PRClientSession::proofingFolderPath() + "/Proof");
    PRClientSession::setUnitTestHacks(false);
}

TEST_F(ProofingDataSourceFixture, OpensTheBookWhenTheHelperAsks)
{
    std::vector<std::pair<std::string, OsDictionary>> opened;
    source->setOpenRequestHandler([&](std::string const& assetID, OsDictionary const& options) { opened.emplace_back(assetID, options); });
    helper->autoOpen = true;
    ASSERT_NO_FATAL_FAILURE(startSync(metadata(), 1));
    arrived("/Proof/f0");
    source->sessionSyncDidStop(*source->proofingSession(), 0);
    ASSERT_EVENTUALLY(!opened.empty());
    EXPECT_EQ(opened[0].first, "PROOF1");
    EXPECT_EQ(opened[0].second["RDBookPresentingCloseAndReopenAssetIfNeeded"], OsValue(true));
    EXPECT_EQ(opened[0].second["fromHelper"].integerValue(), 1);
}

// The whole road: an authoring host on the message centre pushes an EPUB
// proof; the device asks for its files, lists the proof and parses its record.
TEST_F(ProofingDataSourceFixture, AHostPushesAnEpubProof)
{
    PRDNCSession::enableHackForUnitTests(true);
    // The EPUB helper as the shared registry makes it, over a record store of this test.
    auto store = PLEpubInfoSource::create("ProofingRoad");
    auto registry = PLProofingHelperRegistry::create();
    registry->registerFactory("application/ePub", [store](OsDictionary const& metadata) { return PLEPubProofingHelper::create(metadata, store); });
    source->setProofingHelperRegistry(registry);
    auto folder = PRClientSession::proofingFolderPath();
    ASSERT_TRUE(OsTestEpubBuilder().writeFolder(folder + "/Book"));
    PRManifestContainer hostManifest;
    hostManifest.syncType = 2;
    hostManifest.metadata = OsDictionary { { "AssetType", "application/ePub" }, { "Package Hash", "PKG-1" }, { "BundleName", "Book" },
        { "Name", "Pushed" }, { "Artist", "Author" } };
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder + "/Book")) {
        if (!entry.is_directory())
            hostManifest.manifest.push_back(PRAsset::assetForPath(entry.path().string().substr(folder.size()), 2, std::nullopt));
    }
    ASSERT_TRUE(OsPropertyListWriteFile(OsValue(hostManifest.dictionaryRep()), folder + "/HostManifest.plist", OsPropertyListFormat::Binary));

    source->startSession();
    auto host = PRDNCSession::create();
    auto ask = [&](std::string const& name) {
        std::optional<std::string> reply;
        bool answered = false;
        host->sendMessageWithBoolReply(*PRDNCMessage::create(name), [&](std::shared_ptr<PRDNCMessage> const& message) {
            answered = true;
            reply = message ? message->param() : std::nullopt;
        });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return answered; }));
        return reply;
    };
    auto post = [&](std::string const& name, std::string const& param) {
        auto message = PRDNCMessage::create(name);
        message->setParam(param);
        host->sendMessage(*message);
        ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration(0)) == 0; }));
    };
    EXPECT_EQ(ask(PRMessageSyncWillStart), "YES");
    EXPECT_EQ(ask(PRMessageHostManifestReady), "YES");
    auto expected = OsPropertyListReadFile(folder + "/ClientAssetIDs.plist");
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->count(), hostManifest.manifest.size());
    for (size_t i = 0; i < expected->count(); ++i)
        post(PRMessageAssetTransferred, "YES");
    EXPECT_TRUE(library->libraryAssetWithAssetID("PKG-1").has_value());
    post(PRMessageSyncDidStop, "SUCCESS");

    EXPECT_EQ(writer->calls, (std::vector<std::string> { "remove PKG-1", "add PKG-1" }));
    bool parsed = false;
    store->readableBookInfoForDatabaseKeySync("PKG-1", [&](PLBookInfo& book) {
        parsed = book.wasParsed() && book.bookBundlePath() == folder + "/Book" && book.bookTitle().has_value();
    });
    EXPECT_TRUE(parsed);
    source->stopSession();
    PRDNCSession::enableHackForUnitTests(false);
}
