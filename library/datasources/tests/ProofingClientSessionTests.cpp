#include "PRClientSession.h"
#include "PRDNCSession.h"

#include "OsClassRegistry.h"
#include "OsFileManager.h"
#include "OsPropertyList.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace ProofingClientSessionTestsDetail {

// Records what the session reports; answers as told.
class RecordingDelegate : public PRClientSessionDelegate {
public:
    std::vector<std::string> events;
    bool acceptSync { true };
    std::optional<PRManifestContainer> answer;
    std::optional<PRManifestContainer> receivedHostManifest;
    int keepAlivesToSend { 0 };
    std::optional<uint64_t> unsupportedVersion;

    void sessionClientDidConnect(PRClientSession&) override { events.push_back("connect"); }
    void sessionClientDidDisconnect(PRClientSession&) override { events.push_back("disconnect"); }
    void sessionPinged(PRClientSession&) override { events.push_back("ping"); }
    bool sessionSyncWillStart(PRClientSession&) override
    {
        events.push_back("willStart");
        return acceptSync;
    }
    void sessionSyncDidStop(PRClientSession&, int32_t reason) override { events.push_back("stop " + std::to_string(reason)); }
    std::optional<PRManifestContainer> sessionClientManifestGivenHostManifest(PRClientSession&, PRManifestContainer const& host,
        std::function<void()> const& stayAlive) override
    {
        events.push_back("manifest");
        receivedHostManifest = host;
        for (int i = 0; i < keepAlivesToSend; ++i)
            stayAlive();
        return answer;
    }
    void sessionAssetDidSync(PRClientSession&, std::string const& assetID, std::string const& path) override
    {
        events.push_back("synced " + assetID + " " + path);
    }
    void sessionAssetFailedSync(PRClientSession&, std::string const& assetID, std::string const& path, int32_t code) override
    {
        events.push_back("failed " + assetID + " " + path + " " + std::to_string(code));
    }
    void sessionHostManifestDidSyncWithUnsupportedVersion(PRClientSession&, uint64_t version) override { unsupportedVersion = version; }
    void sessionAssetDidChangeDownloadProgress(PRClientSession&, std::string const& assetID, std::string const& path, double progress) override
    {
        events.push_back("progress " + assetID + " " + path + " " + std::to_string(int(progress * 100)));
    }
};

// The authoring host's side, on the process-local centre.
class ProofingClientSessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        PRDNCSession::enableHackForUnitTests(true);
        PRClientSession::setUnitTestHacks(true);
        folder = PRClientSession::proofingFolderPath();
        ASSERT_TRUE(OsFileManager::defaultManager()->createDirectoryAtPath(folder, true));
        delegate = std::make_shared<RecordingDelegate>();
        client = PRClientSession::create(delegate);
        host = PRDNCSession::create();
    }
    void TearDown() override
    {
        client = nullptr;
        host = nullptr;
        PRClientSession::setUnitTestHacks(false);
        PRDNCSession::enableHackForUnitTests(false);
    }

    // Sends a message and waits for one of the replies; nothing on time-out.
    std::optional<std::string> ask(std::string const& name, std::vector<std::string> const& replies)
    {
        bool answered = false;
        std::optional<std::string> reply;
        host->sendMessage(*PRDNCMessage::create(name), replies, [&](std::shared_ptr<PRDNCMessage> const& message) {
            answered = true;
            if (message)
                reply = message->param();
        });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return answered; }));
        return reply;
    }
    void post(std::string const& name, std::optional<std::string> param = std::nullopt)
    {
        auto message = PRDNCMessage::create(name);
        message->setParam(param);
        host->sendMessage(*message);
        settle();
    }
    static void settle()
    {
        ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration(0)) == 0; }));
    }
    void writeHostManifest(OsValue const& value)
    {
        ASSERT_TRUE(OsPropertyListWriteFile(value, folder + "/HostManifest.plist", OsPropertyListFormat::XML));
    }
    static OsDictionary hostManifest(std::vector<std::string> const& paths, OsDictionary metadata = { { "BundleName", "Book" } })
    {
        OsArray manifest;
        for (auto const& path : paths)
            manifest.push_back(OsDictionary { { "assetID", "id" + path }, { "path", path }, { "modifyType", 2 } });
        return OsDictionary { { "ContainerVersion", 1 }, { "SyncType", 2 }, { "Metadata", metadata }, { "Manifest", manifest } };
    }
    static PRManifestContainer clientManifest(std::vector<std::string> const& paths)
    {
        PRManifestContainer container;
        container.metadata = OsDictionary { { "DestRoot", "Folira/Proofing" } };
        for (auto const& path : paths)
            container.manifest.push_back(PRAsset::assetForPath(path, 0, std::nullopt));
        return container;
    }
    bool exists(std::string const& name) const { return OsFileManager::defaultManager()->fileExistsAtPath(folder + "/" + name); }

    std::string folder;
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<PRClientSession> client;
    std::shared_ptr<PRDNCSession> host;
};

class FakeDeviceSyncConnection : public PRDeviceSyncConnection {
public:
    static inline std::weak_ptr<FakeDeviceSyncConnection> last;
    std::vector<std::string> dataclasses;
    void registerForAssetProgressForDataclass(std::string const& dataclass) override { dataclasses.push_back(dataclass); }
};

} // namespace ProofingClientSessionTestsDetail

using ProofingClientSessionTestsDetail::FakeDeviceSyncConnection;
using ProofingClientSessionTestsDetail::ProofingClientSessionFixture;

TEST_F(ProofingClientSessionFixture, StartsAndStopsOnceAndPostsOnlyWhileStarted)
{
    int hostHeard = 0;
    host->setHandlerForMessageName(PRMessageCancelSyncing, [&](auto const&) { ++hostHeard; });
    host->setHandlerForMessageName(PRMessageRestartSyncing, [&](auto const&) { ++hostHeard; });

    EXPECT_EQ(client->stopSession(), -1);
    EXPECT_EQ(client->cancelSyncing(), -1);
    EXPECT_EQ(client->restartSyncing(), -1);
    settle();
    EXPECT_EQ(hostHeard, 0);

    EXPECT_EQ(client->startSession(), 0);
    auto running = client->dncSession();
    EXPECT_EQ(client->startSession(), -1);
    EXPECT_EQ(client->dncSession(), running);
    EXPECT_EQ(client->cancelSyncing(), 0);
    EXPECT_EQ(client->restartSyncing(), 0);
    settle();
    EXPECT_EQ(hostHeard, 2);

    EXPECT_EQ(ask(PRMessagePing, { "PONG" }), "PONG");
    EXPECT_EQ(client->stopSession(), 0);
    EXPECT_FALSE(client->sessionStarted());
    EXPECT_EQ((std::vector<std::string> { "connect", "ping", "disconnect" }), delegate->events);
}

TEST_F(ProofingClientSessionFixture, RunsAWholeSync)
{
    PRDNCSession::setLoggingEnabled(true);
    int keepAlives = 0;
    auto listener = PRDNCSession::create();
    listener->setHandlerForMessageName(std::string(PRMessageHostManifestReady) + ".__param__.STILLALIVE", [&](auto const&) { ++keepAlives; });

    ASSERT_EQ(client->startSession(), 0);
    EXPECT_EQ(ask(PRMessageSyncWillStart, { "YES", "NO" }), "YES");
    writeHostManifest(hostManifest({ "/Book/META-INF/container.xml", "/Book/OEBPS/a.xhtml" }));
    delegate->answer = clientManifest({ "/Book/OEBPS/a.xhtml", "/Book/META-INF/container.xml" });
    delegate->answer->manifest[0].setAssetID("first");
    delegate->keepAlivesToSend = 2;
    EXPECT_EQ(ask(PRMessageHostManifestReady, { "YES", "NO" }), "YES");
    ASSERT_TRUE(delegate->receivedHostManifest);
    EXPECT_EQ(delegate->receivedHostManifest->manifest.size(), 2u);
    EXPECT_EQ(delegate->receivedHostManifest->syncType, 2);
    settle();
    // Two from the delegate and one after each step of the exchange.
    EXPECT_GE(keepAlives, 5);

    // The files the host reads, in binary form.
    auto pairs = OsPropertyListReadFile(folder + "/ClientAssetIDs.plist");
    ASSERT_TRUE(pairs);
    auto secondID = PRAsset::assetForPath("/Book/META-INF/container.xml", 0, std::nullopt).assetID();
    EXPECT_EQ(*pairs, OsValue(OsArray { OsArray { "first", "/Book/OEBPS/a.xhtml" }, OsArray { secondID, "/Book/META-INF/container.xml" } }));
    auto written = OsFileManager::defaultManager()->contentsAtPath(folder + "/ClientManifest.plist");
    ASSERT_TRUE(written);
    EXPECT_EQ(OsPropertyListDetectFormat(*written), OsPropertyListFormat::Binary);
    auto manifest = OsPropertyListParse(*written);
    ASSERT_TRUE(manifest);
    EXPECT_EQ((*manifest)["Metadata"], OsValue(OsDictionary { { "DestRoot", "Folira/Proofing" } }));
    EXPECT_EQ((*manifest)["Manifest"][0].dictionaryValue().keys(), (std::vector<std::string> { "assetID", "path", "modifyType" }));

    // One report per file, in the client's order; a failure still moves on;
    // a report past the end names nothing.
    post(PRMessageAssetTransferred, "NO");
    post(PRMessageAssetTransferred, "YES");
    post(PRMessageAssetTransferred, "YES");
    post(PRMessageAssetTransferred, "MAYBE");
    post(PRMessageSyncDidStop, "FAILED");
    post(PRMessageAssetTransferred, "YES");
    PRDNCSession::setLoggingEnabled(false);

    std::vector<std::string> expected { "connect", "willStart", "manifest", "failed first /Book/OEBPS/a.xhtml -1",
        "synced " + secondID + " /Book/META-INF/container.xml", "stop -1" };
    EXPECT_EQ(delegate->events, expected);
    EXPECT_FALSE(client->clientAssetIDs());
}

TEST_F(ProofingClientSessionFixture, StopReasonsAndStopsOutOfTurn)
{
    ASSERT_EQ(client->startSession(), 0);
    // No sync started: a stray stop reaches nobody.
    post(PRMessageSyncDidStop, "SUCCESS");
    struct Case {
        char const* param;
        char const* event;
    };
    for (auto c : { Case { "SUCCESS", "stop 0" }, Case { "CANCELLED", "stop 1" }, Case { "FAILED", "stop -1" } }) {
        delegate->events.clear();
        EXPECT_EQ(ask(PRMessageSyncWillStart, { "YES", "NO" }), "YES");
        post(PRMessageSyncDidStop, c.param);
        EXPECT_EQ(delegate->events, (std::vector<std::string> { "willStart", c.event })) << c.param;
    }
    // A refused sync start leaves nothing to stop, and no manifest is read.
    delegate->events.clear();
    delegate->acceptSync = false;
    EXPECT_EQ(ask(PRMessageSyncWillStart, { "YES", "NO" }), "NO");
    writeHostManifest(hostManifest({ "/Book/a" }));
    delegate->answer = clientManifest({ "/Book/a" });
    EXPECT_EQ(ask(PRMessageHostManifestReady, { "YES", "NO" }), "NO");
    post(PRMessageSyncDidStop, "SUCCESS");
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "willStart" }));
}

TEST_F(ProofingClientSessionFixture, RefusesManifestsItCannotTrust)
{
    ASSERT_EQ(client->startSession(), 0);
    struct Case {
        char const* label;
        std::optional<OsValue> hostManifest;   // nothing: no file at all
    };
    auto withMetadata = [](OsDictionary metadata) { return OsValue(hostManifest({ "/Book/a" }, metadata)); };
    Case const cases[] {
        { "no host manifest", std::nullopt },
        { "not a dictionary", OsValue(OsArray { 1, 2 }) },
        { "parent step", OsValue(hostManifest({ "/Book/a", "/../outside" })) },
        { "parent step inside", OsValue(hostManifest({ "/Book/../../etc/passwd" })) },
        { "relative", OsValue(hostManifest({ "Book/a" })) },
        { "root itself", OsValue(hostManifest({ "/" })) },
        { "current step", OsValue(hostManifest({ "/Book/./a" })) },
        { "empty step", OsValue(hostManifest({ "/Book//a" })) },
        { "bundle name with a folder", withMetadata({ { "BundleName", "a/b" } }) },
        { "bundle name parent", withMetadata({ { "BundleName", ".." } }) },
        { "cover outside", withMetadata({ { "BundleName", "Book" }, { "CoverImage", "/../cover.jpg" } }) },
    };
    for (auto const& c : cases) {
        (void)OsFileManager::defaultManager()->removeItemAtPath(folder + "/HostManifest.plist");
        if (c.hostManifest)
            writeHostManifest(*c.hostManifest);
        delegate->events.clear();
        delegate->answer = clientManifest({ "/Book/a" });
        EXPECT_EQ(ask(PRMessageSyncWillStart, { "YES", "NO" }), "YES");
        EXPECT_EQ(ask(PRMessageHostManifestReady, { "YES", "NO" }), "NO") << c.label;
        EXPECT_EQ(delegate->events, (std::vector<std::string> { "willStart" })) << c.label;
        EXPECT_FALSE(exists("ClientManifest.plist")) << c.label;
        EXPECT_FALSE(exists("ClientAssetIDs.plist")) << c.label;
    }

    // Too old: reported with its version, then refused.
    auto old = hostManifest({ "/Book/a" });
    old.set("ContainerVersion", 0);
    writeHostManifest(old);
    EXPECT_EQ(ask(PRMessageHostManifestReady, { "YES", "NO" }), "NO");
    EXPECT_EQ(delegate->unsupportedVersion, 0u);

    // The delegate's refusal writes nothing either.
    writeHostManifest(hostManifest({ "/Book/a" }));
    delegate->answer.reset();
    EXPECT_EQ(ask(PRMessageHostManifestReady, { "YES", "NO" }), "NO");
    EXPECT_FALSE(exists("ClientManifest.plist"));
}

TEST_F(ProofingClientSessionFixture, PassesOnTransferProgressWhenThePlatformReportsIt)
{
    OsClassRegistry::registerClass("TQRConnection", [] {
        auto connection = std::make_shared<FakeDeviceSyncConnection>();
        FakeDeviceSyncConnection::last = connection;
        return connection;
    });
    ASSERT_EQ(client->startSession(), 0);
    EXPECT_EQ(ask(PRMessageSyncWillStart, { "YES", "NO" }), "YES");
    auto connection = FakeDeviceSyncConnection::last.lock();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->dataclasses, (std::vector<std::string> { "Proofing" }));
    ASSERT_TRUE(connection->delegate());
    connection->delegate()->connectionUpdatedAssets(*connection, { { "7", "/Book/a", 0.5f } });
    EXPECT_EQ(delegate->events.back(), "progress 7 /Book/a 50");
    post(PRMessageSyncDidStop, "SUCCESS");
    EXPECT_FALSE(connection->delegate());
    OsClassRegistry::unregisterClass("TQRConnection");
}

TEST(ProofingManifest, ReadsAndWritesContainersAndAssets)
{
    // Forgiving reads.
    PRManifestContainer empty(OsDictionary { { "ContainerVersion", 1 } });
    EXPECT_TRUE(empty.manifest.empty());
    EXPECT_FALSE(empty.metadata);
    EXPECT_EQ(PRManifestContainer(OsDictionary {}).containerVersion, 0u);
    EXPECT_EQ(PRManifestContainer().containerVersion, 1u);

    // A default identifier is the path's hash, the same on every read.
    auto asset = PRAsset::assetFromDictionary(OsDictionary { { "path", "/Book/OEBPS/a.xhtml" }, { "modifyType", 3 } });
    EXPECT_EQ(asset.assetID(), std::to_string(PRStableStringHash("/Book/OEBPS/a.xhtml")));
    EXPECT_EQ(asset.assetID(), PRAsset::assetFromDictionary(asset.dictionaryRepresentation()).assetID());
    EXPECT_EQ(asset.modifyType(), 3);
    EXPECT_FALSE(asset.contentsHash());

    // Root renaming.
    EXPECT_EQ(PRAsset::pathRootName("/Book/OEBPS/a.xhtml"), "Book");
    EXPECT_EQ(PRAsset::pathRenamingRootTo("/Book/OEBPS/a.xhtml", "Other"), "/Other/OEBPS/a.xhtml");
    EXPECT_EQ(PRAsset::pathRenamingRootTo("/Book", "Other"), "/Other");
    PRManifestContainer container;
    container.manifest.push_back(PRAsset::assetForPath("/Book/x", 2, "123"));
    auto renamed = container.dictionaryRepRenamingRootTo("New");
    EXPECT_EQ(renamed["Manifest"][0]["path"].stringValue(), "/New/x");
    EXPECT_EQ(renamed["Manifest"][0]["contentsHash"].stringValue(), "123");
    EXPECT_EQ(PRManifestContainer(container.dictionaryRep()).manifest, container.manifest);

    // The digest helper.
    EXPECT_EQ(pr_md5Digest("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_FALSE(pr_md5Digest(""));
}

TEST(ProofingManifest, SimpleContentsHashFollowsSizeAndModificationSecond)
{
    auto folder = OsTestMakeTemporaryFolder("hash").string();
    auto files = OsFileManager::defaultManager();
    ASSERT_TRUE(files->createFileAtPath(folder + "/a", OsData { 1, 2, 3 }));
    ASSERT_TRUE(files->createFileAtPath(folder + "/b", OsData { 4, 5, 6 }));
    ASSERT_TRUE(files->createFileAtPath(folder + "/c", OsData { 4, 5, 6, 7 }));
    OsFileAttributes when;
    when.modificationDate = OsDate { 700000000.25 };
    for (auto name : { "a", "b", "c" })
        ASSERT_TRUE(files->setAttributes(when, folder + "/" + name));
    auto a = PRAsset::simpleContentsHashForFileAtPath(folder + "/a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, PRAsset::simpleContentsHashForFileAtPath(folder + "/b"));
    EXPECT_NE(a, PRAsset::simpleContentsHashForFileAtPath(folder + "/c"));
    EXPECT_EQ(*a, std::to_string(PRStableStringHash("700000000_3")));
    when.modificationDate = OsDate { 700000001 };
    ASSERT_TRUE(files->setAttributes(when, folder + "/b"));
    EXPECT_NE(a, PRAsset::simpleContentsHashForFileAtPath(folder + "/b"));
    EXPECT_FALSE(PRAsset::simpleContentsHashForFileAtPath(folder + "/missing"));
}
