#include "OsFileManager.h"
#include "OsNotificationCenter.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "PLBookInfo.h"
#include "PLEPubProofingHelper.h"
#include "PLEpubInfoSource.h"
#include "PLProofingHelperRegistry.h"
#include "PLProofingPaths.h"
#include "RDDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace PLEPubProofingHelperTestsDetail {

namespace fs = std::filesystem;

// A proofing folder holding the bundle "Book", the record store, and the host's view of the bundle.
class ProofingEpubFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = (OsTestMakeTemporaryFolder("proofing") / "Proofing").string();
        fs::create_directories(root);
        ASSERT_TRUE(OsTestEpubBuilder().writeFolder(root + "/Book"));
        store = PLEpubInfoSource::create("ProofingTests");
        center = OsNotificationCenter::defaultCenter();
        observer = center->addObserverForName(std::nullopt, nullptr, nullptr, [this](OsNotification const& notification) {
            if (notification.name.rfind("PLEpubProofingHelper", 0) == 0)
                notifications.push_back(notification);
        });
    }
    void TearDown() override { center->removeObserver(observer); }

    OsDictionary metadata() const
    {
        return OsDictionary { { "AssetType", "application/ePub" }, { "Package Hash", "HASH1" }, { "BundleName", "Book" },
            { "Name", "Proof Title" }, { "Artist", "Proof Author" } };
    }
    // Every file of the bundle as the host lists it, with the device copy's hash.
    PRManifestContainer hostManifest(int32_t syncType) const
    {
        PRManifestContainer container;
        container.syncType = syncType;
        container.metadata = metadata();
        std::vector<std::string> paths;
        for (auto const& entry : fs::recursive_directory_iterator(root + "/Book")) {
            if (!entry.is_directory())
                paths.push_back("/Book/" + fs::path(entry.path()).lexically_relative(root + "/Book").generic_string());
        }
        std::sort(paths.begin(), paths.end());
        for (auto const& path : paths)
            container.manifest.push_back(PRAsset::assetForPath(path, 2, PRAsset::simpleContentsHashForFileAtPath(root + path)));
        return container;
    }
    std::shared_ptr<PLEPubProofingHelper> newHelper()
    {
        auto helper = PLEPubProofingHelper::create(metadata(), store);
        EXPECT_TRUE(helper->syncWillStartWithDestRootPath(root));
        return helper;
    }
    // A first proof, synced to the end: the record exists and is parsed.
    void proofOnce()
    {
        auto helper = newHelper();
        ASSERT_TRUE(helper->clientManifestGivenHostManifestContainer(hostManifest(2), {}));
        helper->syncDidStopWithReason(PLProofingStopReason::Success);
        notifications.clear();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (auto const& notification : notifications)
            result.push_back(notification.name);
        return result;
    }
    bool exists(std::string const& manifestPath) const { return fs::exists(root + manifestPath); }

    std::string root;
    std::shared_ptr<PLEpubInfoSource> store;
    std::shared_ptr<OsNotificationCenter> center;
    OsNotificationObserverRef observer;
    std::vector<OsNotification> notifications;
};

} // namespace PLEPubProofingHelperTestsDetail

using PLEPubProofingHelperTestsDetail::ProofingEpubFixture;

TEST_F(ProofingEpubFixture, AFirstProofOfAnySyncTypeRequestsEverythingAndCreatesTheRecord)
{
    for (int32_t syncType : { 1, 2, 3, 7 }) {
        auto helper = newHelper();
        auto host = hostManifest(syncType);
        auto wanted = helper->clientManifestGivenHostManifestContainer(host, {});
        ASSERT_TRUE(wanted) << syncType;
        std::vector<std::string> all;
        for (auto const& asset : host.manifest)
            all.push_back(asset.path());
        EXPECT_EQ(*wanted, all) << syncType;
        helper->performBlockUsingBookInfoAndWait([&](std::shared_ptr<PLBookInfo> const& book) {
            ASSERT_TRUE(book);
            EXPECT_EQ(book->databaseKey(), "HASH1");
            EXPECT_EQ(book->valueForKey("bookUniqueId").stringValue(), "HASH1");
            EXPECT_EQ(book->bookTitle(), "Proof Title");
            EXPECT_EQ(book->bookAuthor(), "Proof Author");
            EXPECT_TRUE(book->valueForKey("isProofingAsset").boolValue());
            EXPECT_TRUE(book->valueForKey("isDownloading").boolValue());
            // Delete the record again so the next sync type meets no record.
            book->managedObjectContext()->deleteObject(book);
            (void)book->managedObjectContext()->save();
        });
        ASSERT_FALSE(notifications.empty());
        EXPECT_EQ(notifications.front().name, PLEpubProofingHelperSyncWillStart);
        EXPECT_EQ(notifications.front().userInfo["syncType"].integerValue(), syncType);
        EXPECT_EQ(notifications.front().userInfo["assetURL"].stringValue(), OsURL::fileURL(root + "/Book", true).absoluteString());
        notifications.clear();
    }
}

TEST_F(ProofingEpubFixture, SuccessPointsTheRecordAtTheBundleAndParsesIt)
{
    auto helper = newHelper();
    ASSERT_TRUE(helper->clientManifestGivenHostManifestContainer(hostManifest(2), {}));
    helper->syncDidStopWithReason(PLProofingStopReason::Success);
    helper->performBlockUsingBookInfoAndWait([&](std::shared_ptr<PLBookInfo> const& book) {
        ASSERT_TRUE(book);
        EXPECT_EQ(book->bookBundlePath(), root + "/Book");
        EXPECT_FALSE(book->valueForKey("isDownloading").boolValue());
        EXPECT_TRUE(book->wasParsed());
        EXPECT_GT(book->sortedDocuments().size(), 0u);
    });
    EXPECT_EQ(helper->assetType(), "application/ePub");
    EXPECT_TRUE(helper->dstRootPath().empty());
    ASSERT_EQ(notifications.back().name, PLEpubProofingHelperSyncDidStop);
    EXPECT_EQ(notifications.back().userInfo["reason"].integerValue(), 0);

    // A failed sync keeps the record marked as still downloading.
    auto failed = newHelper();
    ASSERT_TRUE(failed->clientManifestGivenHostManifestContainer(hostManifest(3), {}));
    failed->syncDidStopWithReason(PLProofingStopReason::Failed);
    failed->performBlockUsingBookInfoAndWait([&](std::shared_ptr<PLBookInfo> const& book) {
        ASSERT_TRUE(book);
        EXPECT_TRUE(book->valueForKey("isDownloading").boolValue());
    });
    EXPECT_EQ(notifications.back().userInfo["reason"].integerValue(), 2);
}

TEST_F(ProofingEpubFixture, SyncTypesOfAnExistingProofChooseTheFiles)
{
    ASSERT_NO_FATAL_FAILURE(proofOnce());
    auto unchanged = hostManifest(2);
    std::string const container = "/Book/META-INF/container.xml";
    std::string const chapter = "/Book/OEBPS/chapter1.xhtml";
    ASSERT_TRUE(exists(container));
    ASSERT_TRUE(exists(chapter)) << "the default book's first chapter";

    auto changing = [&](std::string const& path) {
        auto host = hostManifest(2);
        for (auto& asset : host.manifest) {
            if (asset.path() == path)
                asset.setContentsHash("changed");
        }
        return host;
    };
    struct Case {
        char const* label;
        PRManifestContainer host;
        std::optional<std::vector<std::string>> wanted;   // nothing: every host file
        bool clearsCache;
    };
    auto restore = unchanged;
    restore.syncType = 1;
    std::vector<Case> cases {
        { "initial, nothing changed", unchanged, std::vector<std::string> {}, false },
        { "initial, container changed", changing(container), std::vector<std::string> { container }, true },
        { "initial, content changed", changing(chapter), std::vector<std::string> { chapter }, false },
        { "restore", restore, std::nullopt, true },
    };
    for (auto& c : cases) {
        notifications.clear();
        auto helper = newHelper();
        auto wanted = helper->clientManifestGivenHostManifestContainer(c.host, {});
        ASSERT_TRUE(wanted) << c.label;
        if (c.wanted) {
            EXPECT_EQ(*wanted, *c.wanted) << c.label;
        } else {
            EXPECT_EQ(wanted->size(), c.host.manifest.size()) << c.label;
        }
        auto seen = names();
        auto cleared = std::count(seen.begin(), seen.end(), PLEpubProofingHelperSyncWillDeleteBookPersistentCache);
        EXPECT_EQ(cleared, c.clearsCache ? 1 : 0) << c.label;
        helper->syncDidStopWithReason(PLProofingStopReason::Success);
    }
}

TEST_F(ProofingEpubFixture, InitialAndIncrementalSyncsDeleteWhatTheHostNoLongerHas)
{
    ASSERT_NO_FATAL_FAILURE(proofOnce());
    std::ofstream(root + "/Book/OEBPS/stale.css") << "p {}";
    std::ofstream(root + "/Book/OEBPS/old.css") << "p {}";

    // Initial: the host lacks stale.css and old.css, and has a new file.
    auto host = hostManifest(2);
    std::erase_if(host.manifest, [](PRAsset const& asset) { return asset.path().find(".css") != std::string::npos; });
    host.manifest.push_back(PRAsset::assetForPath("/Book/OEBPS/new.xhtml", 2, "x"));
    auto wanted = newHelper()->clientManifestGivenHostManifestContainer(host, {});
    ASSERT_TRUE(wanted);
    EXPECT_EQ(*wanted, std::vector<std::string> { "/Book/OEBPS/new.xhtml" });
    EXPECT_FALSE(exists("/Book/OEBPS/stale.css"));
    EXPECT_FALSE(exists("/Book/OEBPS/old.css"));

    // Incremental: by modify type; 1 is not a change the host sends.
    std::ofstream(root + "/Book/OEBPS/gone.xhtml") << "x";
    PRManifestContainer incremental;
    incremental.syncType = 3;
    incremental.metadata = metadata();
    incremental.manifest = { PRAsset::assetForPath("/Book/OEBPS/a.xhtml", 2, std::nullopt), PRAsset::assetForPath("/Book/OEBPS/gone.xhtml", 3, std::nullopt),
        PRAsset::assetForPath("/Book/OEBPS/b.xhtml", 4, std::nullopt), PRAsset::assetForPath("/Book/OEBPS/c.xhtml", 1, std::nullopt) };
    wanted = newHelper()->clientManifestGivenHostManifestContainer(incremental, {});
    ASSERT_TRUE(wanted);
    EXPECT_EQ(*wanted, (std::vector<std::string> { "/Book/OEBPS/a.xhtml", "/Book/OEBPS/b.xhtml" }));
    EXPECT_FALSE(exists("/Book/OEBPS/gone.xhtml"));
}

TEST_F(ProofingEpubFixture, HostileManifestsNeverReachOutsideTheProofingFolder)
{
    ASSERT_NO_FATAL_FAILURE(proofOnce());
    auto outside = OsTestMakeTemporaryFolder("outside").string();
    std::ofstream(outside + "/victim") << "keep me";
    // A link inside the bundle that leads out of the proofing folder.
    std::filesystem::create_directory_symlink(outside, root + "/Book/link");

    struct Case {
        char const* label;
        std::string path;
        bool refusedWhole;   // the manifest is refused; otherwise only the delete fails
    };
    Case const cases[] {
        { "parent steps", "/Book/../../outside/victim", true },
        // Joined below the proofing folder like every manifest path: harmless.
        { "absolute path", outside + "/victim", false },
        { "relative", "Book/OEBPS/x", true },
        { "through a link", "/Book/link/victim", false },
    };
    for (auto const& c : cases) {
        PRManifestContainer host;
        host.syncType = 3;
        host.metadata = metadata();
        host.manifest = { PRAsset::assetForPath(c.path, 3, std::nullopt) };
        auto wanted = newHelper()->clientManifestGivenHostManifestContainer(host, {});
        EXPECT_EQ(!wanted, c.refusedWhole) << c.label;
        EXPECT_TRUE(std::filesystem::exists(outside + "/victim")) << c.label;
    }
    // The device walk lists the link but never follows it, so an initial
    // sync deletes the link itself, not what it points at.
    auto host = hostManifest(2);
    std::erase_if(host.manifest, [](PRAsset const& asset) { return asset.path() == "/Book/link"; });
    ASSERT_TRUE(newHelper()->clientManifestGivenHostManifestContainer(host, {}));
    EXPECT_FALSE(std::filesystem::is_symlink(root + "/Book/link"));
    EXPECT_TRUE(std::filesystem::exists(outside + "/victim"));

    // A bundle name that is not one folder name is refused too.
    auto metadata = this->metadata();
    metadata.set("BundleName", "../outside");
    auto helper = PLEPubProofingHelper::create(metadata, store);
    ASSERT_TRUE(helper->syncWillStartWithDestRootPath(root));
    PRManifestContainer escaping;
    escaping.syncType = 2;
    escaping.metadata = metadata;
    EXPECT_FALSE(helper->clientManifestGivenHostManifestContainer(escaping, {}));
    EXPECT_TRUE(std::filesystem::exists(outside + "/victim"));
}

TEST(ProofingEpubHelper, NeedsAPackageHashAndAKnownAssetType)
{
    EXPECT_FALSE(PLEPubProofingHelper::create(OsDictionary { { "BundleName", "Book" } }));
    auto helper = PLEPubProofingHelper::create(OsDictionary { { "Package Hash", "H" } });
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->assetType(), "Unknown");
    EXPECT_FALSE(helper->databaseKey()) << "a one-character hash is no database key";

    auto registry = PLProofingHelperRegistry::sharedInstance();
    OsDictionary epub { { "AssetType", "application/ePubPictureBook" }, { "Package Hash", "HASH" } };
    EXPECT_TRUE(std::dynamic_pointer_cast<PLEPubProofingHelper>(registry->proofingHelperForMetadata(epub)));
    epub.set("AssetType", "application/pdf");
    EXPECT_FALSE(registry->proofingHelperForMetadata(epub));
    epub.remove("AssetType");
    EXPECT_FALSE(registry->proofingHelperForMetadata(epub));
}

TEST(ProofingPaths, ConfinesManifestPathsToTheRoot)
{
    struct Case {
        char const* path;
        bool confined;
    };
    Case const cases[] {
        { "/Book/OEBPS/a.xhtml", true }, { "/Book", true }, { "/Book/..", false }, { "/../x", false }, { "/Book/./a", false },
        { "/Book//a", false }, { "/Book/a/", false }, { "Book/a", false }, { "", false }, { "/", false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(PLProofingIsConfinedManifestPath(c.path), c.confined) << c.path;
        EXPECT_EQ(PLProofingPathBelowRoot("/r", c.path).has_value(), c.confined) << c.path;
    }
    EXPECT_FALSE(PLProofingIsConfinedManifestPath(std::string_view("/Book/a\0b", 9)));
    EXPECT_EQ(PLProofingPathBelowRoot("/r/", "/Book/a"), "/r/Book/a");
    EXPECT_TRUE(PLProofingIsSafeBundleName("Book"));
    for (auto name : { "", ".", "..", "a/b" })
        EXPECT_FALSE(PLProofingIsSafeBundleName(name)) << name;
}
