#pragma once

#include "PLProofingHelper.h"
#include "PRClientSession.h"
#include "RDLibraryDataSource.h"
#include "RDProofingAsset.h"

#include "OsDispatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HXCacheManager;
class PLProofingHelperRegistry;
class RDLibraryDataSourcePlistWriting;

inline constexpr char const* RDLibraryDataSourceProofingIdentifier = "com.kestrane.folira.progress.proofing";

// The library's source for a book that a desktop authoring host is pushing to
// the device (a proof). It owns the proofing client session and answers it:
// the reader plug-in's proofing helper for the book's asset type chooses the
// files to fetch; the proof shows in the library once its bundle folder and
// cover have started to arrive, reports download progress, and keeps a
// lasting entry in the proofing list (through plistWriter). It is also the
// proofing manager of the reader side.
//
// Host metadata keys read (besides those of the helper): "AssetID" (else the
// store identifier "s", else the unique identifier "uniqueId", else "Package
// Hash"; a proof without any of them is refused), "BundleName",
// "CoverImage", "AssetType", and the library-list keys "itemName" (title),
// "artistName" (author), "sortName", "genre", "publicationVersion" and
// "scrollDirection".
class RDLibraryDataSourceProofing : public RDLibraryDataSource,
                                    public PRClientSessionDelegate,
                                    public PLProofingHelperDelegate,
                                    public PLProofingMgr {
public:
    static std::shared_ptr<RDLibraryDataSourceProofing> create();
    ~RDLibraryDataSourceProofing() override;

    // Wiring of the composition root.
    std::shared_ptr<RDLibraryDataSourcePlistWriting> plistWriter() const { return m_plistWriter.lock(); }
    void setPlistWriter(std::weak_ptr<RDLibraryDataSourcePlistWriting> writer) { m_plistWriter = std::move(writer); }
    void setDataSourcePreRemovalHandler(std::function<void()> handler) { m_dataSourcePreRemovalHandler = std::move(handler); }
    // Where helpers come from (the shared registry unless set).
    void setProofingHelperRegistry(std::shared_ptr<PLProofingHelperRegistry> registry) { m_helperRegistry = std::move(registry); }
    // Where the cover is registered (the default cover cache unless set).
    void setCoverCacheManager(std::shared_ptr<HXCacheManager> manager) { m_coverCacheManager = std::move(manager); }
    // Opens a book when a helper asks for it after its sync; by default the
    // book presenter of the application's scene manager, in a new show
    // transaction of the current scene.
    using OpenRequestHandler = std::function<void(std::string const& assetID, OsDictionary const& options)>;
    void setOpenRequestHandler(OpenRequestHandler handler) { m_openRequestHandler = std::move(handler); }

    std::shared_ptr<PRClientSession> const& proofingSession() const { return m_proofingSession; }
    std::shared_ptr<PLProofingHelper> const& proofingHelper() const { return m_proofingHelper; }
    std::optional<std::vector<PRAsset>> const& clientManifest() const { return m_clientManifest; }
    uint64_t assetSyncCount() const { return m_assetSyncCount; }
    bool addedLibraryAsset() const { return m_addedLibraryAsset; }
    bool bundleRootExists() const { return m_bundleRootExists; }
    std::shared_ptr<RDProofingAsset> proofingAsset() const;
    // The proofing folder that helpers fill.
    static std::string proofingFolderPath() { return PRClientSession::proofingFolderPath(); }

    // Library data source.
    bool isEnabled() const override { return true; }
    int64_t coverSourceRank() const override { return 4; }
    bool isFetchingSource() const override { return true; }
    void bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize size, RDCoverCompletion completion) override;
    bool fetchAssetsWithCompletion(RDAssetsCompletion completion) override;
    void deleteAssets(std::vector<RDLibraryAsset> const& assets, bool exhaustive, RDBoolCompletion completion) override;
    void assetForLibraryAsset(RDLibraryAsset const&, RDAssetCompletion completion) override;

    // Proofing manager.
    void startSession() override;
    void stopSession() override;
    std::optional<std::string> computeSimpleContentsHashForFileAtPath(std::string const& path) override;

    // Proofing helper delegate.
    bool proofingHelperRequestsSyncCancel(PLProofingHelper&) override;
    bool proofingHelperRequestsSyncRestart(PLProofingHelper&) override;
    bool proofingHelperRequestOpenAssetID(PLProofingHelper&, std::string const& assetID, bool animated) override;
    std::string proofingHelperAssetIDFromMetadata(PLProofingHelper&, OsDictionary const& metadata) override;

    // Client session delegate.
    void sessionClientDidConnect(PRClientSession&) override { }
    void sessionClientDidDisconnect(PRClientSession&) override { }
    void sessionPinged(PRClientSession&) override { }
    bool sessionSyncWillStart(PRClientSession&) override;
    void sessionSyncDidStop(PRClientSession&, int32_t reason) override;
    std::optional<PRManifestContainer> sessionClientManifestGivenHostManifest(PRClientSession&, PRManifestContainer const& hostManifest,
        std::function<void()> const& stayAlive) override;
    void sessionAssetDidSync(PRClientSession&, std::string const& assetID, std::string const& path) override;
    void sessionAssetFailedSync(PRClientSession&, std::string const& assetID, std::string const& path, int32_t errorCode) override;
    void sessionAssetDidChangeDownloadProgress(PRClientSession&, std::string const& assetID, std::string const& path, double progress) override;

    // The asset identifier the host metadata names.
    static std::string assetIDFromPlistEntry(OsDictionary const& entry);
    // Fills a proof from the host metadata.
    static void setPropertiesOfAssetWithPlistEntry(RDProofingAsset&, OsDictionary const& entry);

    std::string className() const override { return "RDLibraryDataSourceProofing"; }

private:
    RDLibraryDataSourceProofing();
    void setUp();
    double syncProgress() const;
    void addAssetToLibraryIfNeeded(std::shared_ptr<RDProofingAsset> const&);
    void updateProofingProgress();
    void requestOpen(std::shared_ptr<PLProofingHelper> const&, std::string const& assetID);

    bool m_addedLibraryAsset { false };
    bool m_bundleRootExists { false };
    std::function<void()> m_dataSourcePreRemovalHandler;
    std::weak_ptr<RDLibraryDataSourcePlistWriting> m_plistWriter;
    std::shared_ptr<PRClientSession> m_proofingSession;
    std::shared_ptr<PLProofingHelper> m_proofingHelper;
    std::optional<std::vector<PRAsset>> m_clientManifest;
    uint64_t m_assetSyncCount { 0 };
    OsDispatchQueueRef m_syncQueue;
    // Guarded by m_syncQueue.
    std::optional<OsDictionary> m_hostManifestMetadata;
    std::shared_ptr<RDProofingAsset> m_proofingAsset;

    std::shared_ptr<PLProofingHelperRegistry> m_helperRegistry;
    std::shared_ptr<HXCacheManager> m_coverCacheManager;
    OpenRequestHandler m_openRequestHandler;
};
