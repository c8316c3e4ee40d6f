#include "RDLibraryDataSourceProofing.h"

#include "PLProofingHelperRegistry.h"
#include "PLProofingPaths.h"
#include "RDAppDelegate.h"
#include "RDAppSceneManager.h"
#include "RDAssetUtilities.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourcePlistImporting.h"
#include "RDLibraryDataSourcePlistWriting.h"
#include "RDSceneController.h"

#include "HXAssertionReporting.h"
#include "HXCacheManager.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "QXJLibraryPlist.h"

#include <algorithm>
#include <cstdint>

namespace RDLibraryDataSourceProofingDetail {

OsLog const& log()
{
    static OsLog log("com.kestrane.Folira", "RDLibraryDataSourceProofing");
    return log;
}

std::string trimmingSlashes(std::string const& text)
{
    auto first = text.find_first_not_of('/');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of('/') - first + 1);
}

std::optional<std::string> stringValue(OsDictionary const& dictionary, char const* key)
{
    auto value = dictionary.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->stringValue();
}

} // namespace RDLibraryDataSourceProofingDetail

std::shared_ptr<RDLibraryDataSourceProofing> RDLibraryDataSourceProofing::create()
{
    auto source = std::shared_ptr<RDLibraryDataSourceProofing>(new RDLibraryDataSourceProofing);
    source->setUp();
    return source;
}

RDLibraryDataSourceProofing::RDLibraryDataSourceProofing()
    : RDLibraryDataSource(RDLibraryDataSourceProofingIdentifier)
    , m_syncQueue(OsDispatchQueue::createSerial("com.kestrane.folira.RDLibraryDataSourceProofingQueue"))
{
}

void RDLibraryDataSourceProofing::setUp()
{
    constexpr uint64_t traceCode = 725353716;
    OsSignpost::tracePoint(traceCode, 34);
    m_proofingSession = PRClientSession::create(std::static_pointer_cast<PRClientSessionDelegate>(sharedAs<RDLibraryDataSourceProofing>()));
    OsSignpost::tracePoint(traceCode, 35);
}

RDLibraryDataSourceProofing::~RDLibraryDataSourceProofing()
{
    if (m_proofingHelper)
        m_proofingHelper->setDelegate({});
    if (m_proofingSession) {
        m_proofingSession->setDelegate({});
        (void)m_proofingSession->stopSession();
    }
}

std::shared_ptr<RDProofingAsset> RDLibraryDataSourceProofing::proofingAsset() const
{
    return m_syncQueue->syncResult([&] { return m_proofingAsset; });
}

// MARK: Host metadata

std::string RDLibraryDataSourceProofing::assetIDFromPlistEntry(OsDictionary const& entry)
{
    if (auto assetID = RDLibraryDataSourceProofingDetail::stringValue(entry, "AssetID"); assetID && !assetID->empty())
        return *assetID;
    if (auto storeID = QXJLibraryPlist::storeIdFromPlistEntry(&entry); storeID && !storeID->empty())
        return *storeID;
    if (auto uniqueID = QXJLibraryPlist::uniqueIdFromPlistEntry(&entry); uniqueID && !uniqueID->empty())
        return *uniqueID;
    // The package hash is the book's unique identifier too, and the one the
    // EPUB helper keys the record by.
    return RDLibraryDataSourceProofingDetail::stringValue(entry, "Package Hash").value_or(std::string());
}

void RDLibraryDataSourceProofing::setPropertiesOfAssetWithPlistEntry(RDProofingAsset& asset, OsDictionary const& entry)
{
    asset.setAssetID(assetIDFromPlistEntry(entry));
    auto bundleName = RDLibraryDataSourceProofingDetail::stringValue(entry, "BundleName");
    if (bundleName) {
        // The bundle lies in the proofing folder: a bare name would resolve
        // against whatever the working folder happens to be.
        auto trimmed = RDLibraryDataSourceProofingDetail::trimmingSlashes(*bundleName);
        if (auto path = PLProofingPathBelowRoot(proofingFolderPath(), "/" + trimmed))
            asset.setUrl(OsURL::fileURL(*path, true));
        asset.setContentType(RDAssetUtilities::contentTypeForPath(*bundleName));
    } else {
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "bundleName", "bundleName");
    }
    asset.setProof(true);
    asset.setState(2);
    asset.setStoreID(QXJLibraryPlist::storeIdFromPlistEntry(&entry).value_or(std::string()));
    asset.setAuthor(QXJLibraryPlist::authorFromPlistEntry(&entry).value_or(std::string()));
    asset.setTitle(QXJLibraryPlist::titleFromPlistEntry(&entry).value_or(std::string()));
    asset.setGenre(QXJLibraryPlist::genreFromPlistEntry(&entry).value_or(std::string()));
    asset.setVersionNumber(QXJLibraryPlist::publicationVersionNumberFromPlistEntry(&entry));
    auto sortTitle = QXJLibraryPlist::sortTitleFromPlistEntry(&entry).value_or(std::string());
    asset.setSortTitle(sortTitle.empty() ? asset.title() : sortTitle);
    asset.setDataSourceIdentifier(RDLibraryDataSourceProofingIdentifier);
    if (auto direction = QXJLibraryPlist::scrollDirectionFromPlistEntry(&entry); direction && (*direction == "horizontal" || *direction == "vertical"))
        asset.setScrollDirection(*direction);
}

// MARK: Library data source

void RDLibraryDataSourceProofing::bookCoverForLibraryAssetProperties(OsDictionary const&, OsSize, RDCoverCompletion completion)
{
    if (completion)
        completion(std::nullopt, std::nullopt);
}

bool RDLibraryDataSourceProofing::fetchAssetsWithCompletion(RDAssetsCompletion completion)
{
    m_syncQueue->async([weak = weakAs<RDLibraryDataSourceProofing>(), completion = std::move(completion)] {
        std::optional<std::vector<RDAssetRef>> assets;
        if (auto self = weak.lock(); self && self->m_proofingAsset)
            assets = std::vector<RDAssetRef> { self->m_proofingAsset };
        if (completion)
            completion(assets, std::nullopt);
    });
    return true;
}

void RDLibraryDataSourceProofing::deleteAssets(std::vector<RDLibraryAsset> const& assets, bool, RDBoolCompletion completion)
{
    m_syncQueue->async([weak = weakAs<RDLibraryDataSourceProofing>(), assets, completion = std::move(completion)] {
        if (auto self = weak.lock(); self && self->m_proofingAsset) {
            auto proofID = self->m_proofingAsset->assetID();
            bool asksForProof = std::any_of(assets.begin(), assets.end(), [&](RDLibraryAsset const& asset) { return asset.assetID == proofID; });
            // A live proof is not deleted; its lasting entry belongs to the proofing list.
            if (asksForProof)
                HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "asksForProof", "Not implemented");
        }
        if (completion)
            completion(true, std::nullopt);
    });
}

void RDLibraryDataSourceProofing::assetForLibraryAsset(RDLibraryAsset const&, RDAssetCompletion completion)
{
    if (completion)
        completion(nullptr, std::nullopt);
}

// MARK: Proofing manager

void RDLibraryDataSourceProofing::startSession()
{
    (void)m_proofingSession->startSession();
}

void RDLibraryDataSourceProofing::stopSession()
{
    (void)m_proofingSession->stopSession();
}

std::optional<std::string> RDLibraryDataSourceProofing::computeSimpleContentsHashForFileAtPath(std::string const& path)
{
    return PRAsset::simpleContentsHashForFileAtPath(path);
}

// MARK: Proofing helper delegate

bool RDLibraryDataSourceProofing::proofingHelperRequestsSyncCancel(PLProofingHelper&)
{
    return m_proofingSession->cancelSyncing() == 0;
}

bool RDLibraryDataSourceProofing::proofingHelperRequestsSyncRestart(PLProofingHelper&)
{
    return m_proofingSession->restartSyncing() == 0;
}

bool RDLibraryDataSourceProofing::proofingHelperRequestOpenAssetID(PLProofingHelper&, std::string const&, bool)
{
    return true;
}

std::string RDLibraryDataSourceProofing::proofingHelperAssetIDFromMetadata(PLProofingHelper&, OsDictionary const& metadata)
{
    return assetIDFromPlistEntry(metadata);
}

// MARK: Client session delegate

bool RDLibraryDataSourceProofing::sessionSyncWillStart(PRClientSession&)
{
    // The platform here has no idle-sleep timer for a transfer to hold off.
    m_addedLibraryAsset = false;
    m_bundleRootExists = false;
    return true;
}

std::optional<PRManifestContainer> RDLibraryDataSourceProofing::sessionClientManifestGivenHostManifest(PRClientSession&,
    PRManifestContainer const& hostManifest, std::function<void()> const& stayAlive)
{
    if (!hostManifest.metadata) {
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "hostManifest", "hostManifest");
        return std::nullopt;
    }
    auto const& metadata = *hostManifest.metadata;
    auto proof = RDProofingAsset::create();
    setPropertiesOfAssetWithPlistEntry(*proof, metadata);
    // A proof the library cannot name cannot be listed, kept or opened.
    if (proof->assetID().empty()) {
        RDLibraryDataSourceProofingDetail::log().error("Host metadata names no asset identifier; sync refused");
        return std::nullopt;
    }

    auto registry = m_helperRegistry ? m_helperRegistry : PLProofingHelperRegistry::sharedInstance();
    auto helper = registry->proofingHelperForMetadata(metadata);
    if (!helper) {
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "proofingHelper", "proofingHelper");
        return std::nullopt;
    }
    auto self = sharedAs<RDLibraryDataSourceProofing>();
    helper->setDelegate(std::static_pointer_cast<PLProofingHelperDelegate>(self));
    helper->setProofingMgr(std::static_pointer_cast<PLProofingMgr>(self));
    if (!helper->syncWillStartWithDestRootPath(proofingFolderPath()))
        return std::nullopt;
    auto paths = helper->clientManifestGivenHostManifestContainer(hostManifest, stayAlive);
    if (!paths)
        return std::nullopt;

    PRManifestContainer clientManifest;
    clientManifest.metadata = OsDictionary { { "DestRoot", "Folira/Proofing" } };
    for (auto const& path : *paths)
        clientManifest.manifest.push_back(PRAsset::assetForPath(path, 0, std::nullopt));

    m_syncQueue->sync([&] {
        m_proofingAsset = proof;
        m_hostManifestMetadata = metadata;
    });
    m_proofingHelper = helper;
    m_clientManifest = clientManifest.manifest;
    return clientManifest;
}

double RDLibraryDataSourceProofing::syncProgress() const
{
    if (!m_clientManifest || m_clientManifest->empty())
        return 1.0;
    return std::min(1.0, double(m_assetSyncCount) / double(m_clientManifest->size()));
}

void RDLibraryDataSourceProofing::sessionAssetDidSync(PRClientSession&, std::string const& assetID, std::string const& path)
{
    ++m_assetSyncCount;
    double progress = syncProgress();
    if (!m_addedLibraryAsset) {
        std::optional<OsDictionary> metadata;
        std::shared_ptr<RDProofingAsset> proof;
        m_syncQueue->sync([&] {
            metadata = m_hostManifestMetadata;
            proof = m_proofingAsset;
        });
        if (metadata && proof) {
            using RDLibraryDataSourceProofingDetail::stringValue;
            using RDLibraryDataSourceProofingDetail::trimmingSlashes;
            auto bundleName = stringValue(*metadata, "BundleName");
            if (!m_bundleRootExists && bundleName) {
                auto bundle = trimmingSlashes(*bundleName);
                auto arrived = trimmingSlashes(path);
                // "Proof" must not match "Proofs/file": inside the bundle means below "Proof/".
                if (arrived.size() > bundle.size())
                    bundle += "/";
                m_bundleRootExists = arrived.rfind(bundle, 0) == 0;
            }
            auto cover = stringValue(*metadata, "CoverImage");
            if (m_bundleRootExists && (!cover || path == *cover || progress > 0.1))
                addAssetToLibraryIfNeeded(proof);
        }
    }
    if (m_addedLibraryAsset)
        updateProofingProgress();
    if (m_proofingHelper)
        m_proofingHelper->assetDidSync(assetID, path, progress);
}

void RDLibraryDataSourceProofing::sessionAssetFailedSync(PRClientSession&, std::string const& assetID, std::string const& path, int32_t)
{
    ++m_assetSyncCount;
    double progress = syncProgress();
    if (m_addedLibraryAsset)
        updateProofingProgress();
    if (m_proofingHelper)
        m_proofingHelper->assetFailedSync(assetID, path, progress);
}

void RDLibraryDataSourceProofing::sessionAssetDidChangeDownloadProgress(PRClientSession&, std::string const& assetID,
    std::string const& path, double progress)
{
    if (m_proofingHelper)
        m_proofingHelper->assetDidChangeDownloadProgress(assetID, path, progress);
}

void RDLibraryDataSourceProofing::addAssetToLibraryIfNeeded(std::shared_ptr<RDProofingAsset> const& proof)
{
    if (!proof)
        return;
    auto metadata = m_syncQueue->syncResult([&] { return m_hostManifestMetadata; });
    auto cover = metadata ? RDLibraryDataSourceProofingDetail::stringValue(*metadata, "CoverImage") : std::nullopt;
    if (cover && !cover->empty()) {
        if (auto coverPath = PLProofingPathBelowRoot(proofingFolderPath(), *cover)) {
            auto manager = m_coverCacheManager ? m_coverCacheManager : HXCacheManager::defaultCacheManager();
            manager->addURLs({ { proof->assetID(), *coverPath } }, 3, 206, std::nullopt);
        }
    }
    if (m_addedLibraryAsset)
        return;
    if (auto library = this->library())
        library->libraryDataSourceAddedAsset(*this, proof);
    m_addedLibraryAsset = true;
    // The proof's lasting entry: replaced, so that a changed proof never
    // leaves an older entry behind.
    if (auto writer = plistWriter()) {
        std::weak_ptr<RDLibraryDataSourcePlistWriting> weakWriter = writer;
        writer->removePlistAssets({ proof }, [weakWriter, proof](bool, std::optional<OsError>) {
            if (auto writer = weakWriter.lock())
                writer->addPlistAssets({ proof }, [](bool success, std::optional<OsError> error) {
                    if (!success)
                        RDLibraryDataSourceProofingDetail::log().error("Could not keep the proof in the proofing list: {}",
                            error ? error->description() : std::string("no detail"));
                });
        });
    }
}

void RDLibraryDataSourceProofing::updateProofingProgress()
{
    auto proof = proofingAsset();
    if (!proof)
        return;
    double progress = syncProgress();
    OsDictionary status { { "assetID", proof->assetID() }, { "state", int64_t(progress < 1.0 ? 4 : 5) }, { "progress", progress },
        { "timeRemaining", 0.0 }, { "bytesDone", INT64_MAX }, { "fileSize", INT64_MAX } };
    OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryDownloadStatusNotification, sharedAs<OsObject>(),
        OsDictionary { { RDLibraryDownloadStatusKey, OsArray { status } } });
}

void RDLibraryDataSourceProofing::sessionSyncDidStop(PRClientSession&, int32_t reason)
{
    std::shared_ptr<RDProofingAsset> proof;
    m_syncQueue->sync([&] {
        proof = m_proofingAsset;
        m_proofingAsset = nullptr;
        m_hostManifestMetadata.reset();
    });
    auto helper = m_proofingHelper;
    if (proof) {
        if (reason == 0) {
            // The metadata is gone by now; the cover was registered on the way.
            addAssetToLibraryIfNeeded(proof);
        } else if (auto writer = plistWriter()) {
            writer->removePlistAssets({ proof }, [](bool, std::optional<OsError>) { });
        }
    }
    bool wantsAutoOpen = helper && helper->wantsAutoOpenAfterSync();
    if (m_dataSourcePreRemovalHandler)
        m_dataSourcePreRemovalHandler();
    auto library = this->library();
    if (proof && library)
        library->libraryDataSourceRemovedAsset(*this, std::static_pointer_cast<RDAsset>(proof));
    if (wantsAutoOpen && proof && library) {
        auto assetID = proof->assetID();
        std::weak_ptr<RDLibrary> weakLibrary = library;
        auto self = sharedAs<RDLibraryDataSourceProofing>();
        library->libraryDataSourceUpdateWithName(*this, "notify", [weakLibrary, self, helper, assetID](std::shared_ptr<OsDispatchGroup> const& group) {
            if (auto library = weakLibrary.lock())
                library->libraryDataSourceNotifyBlockInGroup(*self, [self, helper, assetID] { self->requestOpen(helper, assetID); }, group);
        });
    }
    if (helper) {
        auto stopReason = reason == 0 ? PLProofingStopReason::Success : reason == 1 ? PLProofingStopReason::Cancelled : PLProofingStopReason::Failed;
        helper->syncDidStopWithReason(stopReason);
    }
    m_proofingHelper = nullptr;
    m_clientManifest.reset();
    m_assetSyncCount = 0;
}

void RDLibraryDataSourceProofing::requestOpen(std::shared_ptr<PLProofingHelper> const& helper, std::string const& assetID)
{
    auto options = helper ? helper->bookOpenOptions().value_or(OsDictionary {}) : OsDictionary {};
    options.set("RDBookPresentingCloseAndReopenAssetIfNeeded", true);
    auto handler = m_openRequestHandler;
    OsDispatchQueue::main()->async([handler, assetID, options] {
        if (handler)
            return handler(assetID, options);
        auto sceneManager = RDAppDelegate::sceneManager();
        auto sceneController = RDAppDelegate::currentSceneController();
        auto presenter = sceneManager ? sceneManager->bookPresenter() : nullptr;
        if (!presenter || !sceneController) {
            RDLibraryDataSourceProofingDetail::log().error("No scene to open the proof in");
            return;
        }
        presenter->showAssetWithTransaction(sceneController->newShowAssetTransaction(), assetID, nullptr, options, {});
    });
}
