#include "PRClientSession.h"

#include "PRDNCSession.h"

#include "OsClassRegistry.h"
#include "OsDevice.h"
#include "OsDeviceFolder.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsPropertyList.h"

#include <atomic>
#include <cstdlib>

namespace PRClientSessionDetail {

std::atomic<bool> unitTestHacks { false };

// A host manifest is a small list of file names; anything far larger is not one.
constexpr uint64_t maximumHostManifestSize = 64ull * 1024 * 1024;

OsLog const& log()
{
    static OsLog log("com.kestrane.Folira", "PRClientSession");
    return log;
}

// Numeric comparison of dotted versions ("24.04" against "6.0").
bool versionAtLeast(std::string const& version, std::vector<long> const& minimum)
{
    std::vector<long> parts;
    char const* cursor = version.c_str();
    while (*cursor) {
        char* end = nullptr;
        long value = std::strtol(cursor, &end, 10);
        if (end == cursor)
            break;
        parts.push_back(value);
        cursor = end;
        if (*cursor != '.')
            break;
        ++cursor;
    }
    for (size_t i = 0; i < minimum.size(); ++i) {
        long part = i < parts.size() ? parts[i] : 0;
        if (part != minimum[i])
            return part > minimum[i];
    }
    return true;
}

} // namespace PRClientSessionDetail

std::shared_ptr<PRClientSession> PRClientSession::create(std::weak_ptr<PRClientSessionDelegate> delegate)
{
    auto session = std::shared_ptr<PRClientSession>(new PRClientSession);
    session->m_delegate = std::move(delegate);
    return session;
}

PRClientSession::~PRClientSession()
{
    stopListeningForProgress();
    if (m_dncSession)
        m_dncSession->clearAllHandlers();
    m_dncSession = nullptr;
    m_clientAssetIDs.reset();
}

std::string PRClientSession::proofingFolderPath()
{
    auto base = PRClientSessionDetail::unitTestHacks ? OsDeviceFolder::temporaryPath() : OsDeviceFolder::rootPath();
    return base + "/Media/Folira/Proofing";
}

void PRClientSession::setUnitTestHacks(bool enabled)
{
    PRClientSessionDetail::unitTestHacks = enabled;
}

int32_t PRClientSession::startSession()
{
    if (m_dncSession)
        return -1;
    m_dncSession = PRDNCSession::create();
    m_syncAccepted = false;
    if (auto delegate = this->delegate())
        delegate->sessionClientDidConnect(*this);
    auto weak = weakAs<PRClientSession>();
    auto bind = [weak](void (PRClientSession::*method)(std::shared_ptr<PRDNCMessage> const&)) {
        return [weak, method](std::shared_ptr<PRDNCMessage> const& message) {
            if (auto self = weak.lock(); self && message)
                ((*self).*method)(message);
        };
    };
    m_dncSession->setHandlerForMessageName(PRMessagePing, bind(&PRClientSession::handlePing));
    m_dncSession->setHandlerForMessageName(PRMessageSyncWillStart, bind(&PRClientSession::handleSyncWillStart));
    m_dncSession->setHandlerForMessageName(PRMessageHostManifestReady, bind(&PRClientSession::handleHostManifestReady));
    m_dncSession->setHandlerForMessageName(PRMessageAssetTransferred, { "YES", "NO" }, bind(&PRClientSession::handleAssetTransferred));
    m_dncSession->setHandlerForMessageName(PRMessageSyncDidStop, { "SUCCESS", "FAILED", "CANCELLED" }, bind(&PRClientSession::handleSyncDidStop));
    return 0;
}

int32_t PRClientSession::stopSession()
{
    if (!m_dncSession)
        return -1;
    if (auto delegate = this->delegate())
        delegate->sessionClientDidDisconnect(*this);
    stopListeningForProgress();
    m_dncSession->clearAllHandlers();
    m_dncSession = nullptr;
    m_clientAssetIDs.reset();
    m_syncAccepted = false;
    return 0;
}

void PRClientSession::post(char const* baseName)
{
    m_dncSession->sendMessage(*PRDNCMessage::create(baseName));
}

int32_t PRClientSession::cancelSyncing()
{
    if (!m_dncSession)
        return -1;
    post(PRMessageCancelSyncing);
    return 0;
}

int32_t PRClientSession::restartSyncing()
{
    if (!m_dncSession)
        return -1;
    post(PRMessageRestartSyncing);
    return 0;
}

void PRClientSession::handlePing(std::shared_ptr<PRDNCMessage> const& message)
{
    if (auto delegate = this->delegate())
        delegate->sessionPinged(*this);
    message->sendReply("PONG");
}

void PRClientSession::handleSyncWillStart(std::shared_ptr<PRDNCMessage> const& message)
{
    m_currentlySyncingAssetIndex = 0;
    auto delegate = this->delegate();
    bool accepted = delegate && delegate->sessionSyncWillStart(*this);
    m_syncAccepted = accepted;
    message->sendBoolReply(accepted);
    startListeningForProgress();
}

void PRClientSession::handleHostManifestReady(std::shared_ptr<PRDNCMessage> const& message)
{
    message->sendBoolReply(exchangeManifests(message));
}

bool PRClientSession::exchangeManifests(std::shared_ptr<PRDNCMessage> const& message)
{
    auto const& log = PRClientSessionDetail::log();
    if (!m_syncAccepted) {
        log.error("Host manifest announced without an accepted sync start; refused");
        return false;
    }
    auto folder = proofingFolderPath();
    auto hostPath = folder + "/" + PRHostManifestFileName;
    auto attributes = OsFileManager::defaultManager()->attributesOfItemAtPath(hostPath);
    if (!attributes || attributes->type != OsFileType::Regular || attributes->size > PRClientSessionDetail::maximumHostManifestSize) {
        log.error("No readable host manifest at {}", OsPublic(hostPath));
        return false;
    }
    auto plist = OsPropertyListReadFile(hostPath);
    if (!plist || !plist->isDictionary()) {
        log.error("Host manifest is not a dictionary: {}", plist ? std::string("wrong type") : plist.error().description());
        return false;
    }
    PRManifestContainer hostManifest(plist->dictionaryValue());
    auto delegate = this->delegate();
    if (hostManifest.containerVersion < minHostVersion) {
        if (delegate)
            delegate->sessionHostManifestDidSyncWithUnsupportedVersion(*this, hostManifest.containerVersion);
        return false;
    }
    if (auto valid = hostManifest.validateHostPaths(); !valid) {
        log.error("Host manifest refused: {}", valid.error().description());
        return false;
    }
    if (!delegate)
        return false;

    auto sendsKeepAlive = PRClientSessionDetail::versionAtLeast(OsDevice::systemVersion(), { 6, 0 });
    std::function<void()> stayAlive = [message, sendsKeepAlive] {
        if (sendsKeepAlive)
            message->sendStillAlive();
    };
    auto clientManifest = delegate->sessionClientManifestGivenHostManifest(*this, hostManifest, stayAlive);
    message->sendStillAlive();
    if (!clientManifest)
        return false;

    std::vector<std::pair<std::string, std::string>> pairs;
    OsArray pairList;
    for (auto const& asset : clientManifest->manifest) {
        pairs.emplace_back(asset.assetID(), asset.path());
        pairList.push_back(OsArray { asset.assetID(), asset.path() });
    }
    m_clientAssetIDs = pairs;

    if (auto status = OsDeviceFolder::ensureFolder(folder); !status) {
        log.error("Cannot create the proofing folder: {}", status.error().description());
        return false;
    }
    auto pairValue = OsValue(std::move(pairList));
    auto pairData = OsPropertyListSerialize(pairValue, OsPropertyListFormat::Binary);
    if (!pairData) {
        log.error("Error converting clientAssetsArrayPList");
        return false;
    }
    message->sendStillAlive();
    // A host told "YES" fetches by these files, so a failed write is a refusal.
    if (auto status = OsPropertyListWriteFile(pairValue, folder + "/" + PRClientAssetIDsFileName, OsPropertyListFormat::Binary); !status) {
        log.error("Could not write {}: {}", PRClientAssetIDsFileName, status.error().description());
        return false;
    }
    message->sendStillAlive();
    auto manifestValue = OsValue(clientManifest->dictionaryRep());
    auto manifestData = OsPropertyListSerialize(manifestValue, OsPropertyListFormat::Binary);
    if (!manifestData) {
        log.error("Error converting clientManifestPList");
        return false;
    }
    message->sendStillAlive();
    if (auto status = OsPropertyListWriteFile(manifestValue, folder + "/" + PRClientManifestFileName, OsPropertyListFormat::Binary); !status) {
        log.error("Could not write {}: {}", PRClientManifestFileName, status.error().description());
        return false;
    }
    return true;
}

void PRClientSession::handleAssetTransferred(std::shared_ptr<PRDNCMessage> const& message)
{
    if (!m_clientAssetIDs)
        return;
    // Reports past the end of the list have nothing to name.
    if (m_currentlySyncingAssetIndex >= m_clientAssetIDs->size()) {
        PRClientSessionDetail::log().error("Transfer report past the last expected file ignored");
        return;
    }
    auto [assetID, path] = (*m_clientAssetIDs)[m_currentlySyncingAssetIndex];
    ++m_currentlySyncingAssetIndex;
    auto delegate = this->delegate();
    if (!delegate)
        return;
    if (message->paramAsBool())
        delegate->sessionAssetDidSync(*this, assetID, path);
    else
        delegate->sessionAssetFailedSync(*this, assetID, path, -1);
}

void PRClientSession::handleSyncDidStop(std::shared_ptr<PRDNCMessage> const& message)
{
    if (!m_syncAccepted) {
        PRClientSessionDetail::log().error("Sync stop without a sync in progress ignored");
        return;
    }
    m_syncAccepted = false;
    auto const& param = message->param();
    int32_t reason = param == "SUCCESS" ? 0 : param == "CANCELLED" ? 1 : -1;
    if (auto delegate = this->delegate())
        delegate->sessionSyncDidStop(*this, reason);
    m_clientAssetIDs.reset();
    stopListeningForProgress();
}

void PRClientSession::startListeningForProgress()
{
    if (m_connection)
        return;
    auto connection = OsClassRegistry::createInstanceAs<PRDeviceSyncConnection>("TQRConnection");
    if (!connection)
        return;
    connection->setDelegate(std::static_pointer_cast<PRDeviceSyncConnectionDelegate>(sharedAs<PRClientSession>()));
    connection->registerForAssetProgressForDataclass("Proofing");
    m_connection = std::move(connection);
}

void PRClientSession::stopListeningForProgress()
{
    if (!m_connection)
        return;
    m_connection->setDelegate({});
    m_connection = nullptr;
}

void PRClientSession::connectionUpdatedAssets(PRDeviceSyncConnection&, std::vector<PRDeviceSyncAssetProgress> const& assets)
{
    auto delegate = this->delegate();
    if (!delegate)
        return;
    for (auto const& asset : assets)
        delegate->sessionAssetDidChangeDownloadProgress(*this, asset.identifier, asset.prettyName, double(asset.downloadProgress));
}
