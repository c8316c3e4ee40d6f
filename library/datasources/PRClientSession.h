#pragma once

#include "PRManifestContainer.h"

#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PRClientSession;
class PRDNCMessage;
class PRDNCSession;

// Names of the proofing exchange's messages (base names).
inline constexpr char const* PRMessagePing = "com.kestrane.Proofing.ping";
inline constexpr char const* PRMessageSyncWillStart = "com.kestrane.Proofing.syncWillStart";
inline constexpr char const* PRMessageHostManifestReady = "com.kestrane.Proofing.hostManifestReady";
inline constexpr char const* PRMessageAssetTransferred = "com.kestrane.Proofing.assetTransferred";
inline constexpr char const* PRMessageSyncDidStop = "com.kestrane.Proofing.syncDidStop";
inline constexpr char const* PRMessageCancelSyncing = "com.kestrane.Proofing.cancelSyncing";
inline constexpr char const* PRMessageRestartSyncing = "com.kestrane.Proofing.restartSyncing";

// Files directly in the proofing folder.
inline constexpr char const* PRHostManifestFileName = "HostManifest.plist";
inline constexpr char const* PRClientManifestFileName = "ClientManifest.plist";
inline constexpr char const* PRClientAssetIDsFileName = "ClientAssetIDs.plist";

// What the client session reports. Everything arrives on the main thread.
class PRClientSessionDelegate {
public:
    virtual ~PRClientSessionDelegate() = default;
    virtual void sessionClientDidConnect(PRClientSession&) = 0;
    virtual void sessionClientDidDisconnect(PRClientSession&) = 0;
    virtual void sessionPinged(PRClientSession&) = 0;
    // Whether the client accepts the sync the host wants to start.
    virtual bool sessionSyncWillStart(PRClientSession&) = 0;
    // 0 success, 1 cancelled, -1 failed.
    virtual void sessionSyncDidStop(PRClientSession&, int32_t reason) = 0;
    // The files the client wants, or nothing to refuse the sync. Long work
    // calls stayAlive now and then so that the host keeps waiting.
    virtual std::optional<PRManifestContainer> sessionClientManifestGivenHostManifest(PRClientSession&,
        PRManifestContainer const& hostManifest, std::function<void()> const& stayAlive) = 0;
    virtual void sessionAssetDidSync(PRClientSession&, std::string const& assetID, std::string const& path) = 0;
    // The error code is always -1.
    virtual void sessionAssetFailedSync(PRClientSession&, std::string const& assetID, std::string const& path, int32_t errorCode) = 0;
    virtual void sessionHostManifestDidSyncWithUnsupportedVersion(PRClientSession&, uint64_t) { }
    virtual void sessionAssetDidChangeDownloadProgress(PRClientSession&, std::string const&, std::string const&, double) { }
};

// Progress of one file that the device-to-computer sync channel copies.
struct PRDeviceSyncAssetProgress {
    std::string identifier;
    std::string prettyName;
    float downloadProgress { 0 };
};

class PRDeviceSyncConnection;
class PRDeviceSyncConnectionDelegate {
public:
    virtual ~PRDeviceSyncConnectionDelegate() = default;
    virtual void connectionUpdatedAssets(PRDeviceSyncConnection&, std::vector<PRDeviceSyncAssetProgress> const&) = 0;
};

// The platform's device-sync connection, made by name ("TQRConnection")
// through the class registry when the platform provides one.
class PRDeviceSyncConnection : public OsObject {
public:
    virtual void registerForAssetProgressForDataclass(std::string const& dataclass) = 0;
    void setDelegate(std::weak_ptr<PRDeviceSyncConnectionDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<PRDeviceSyncConnectionDelegate> delegate() const { return m_delegate.lock(); }

private:
    std::weak_ptr<PRDeviceSyncConnectionDelegate> m_delegate;
};

// The device's end of the proofing exchange with a desktop authoring host:
// answers the host's messages, reads its manifest, asks the delegate which
// files it wants, writes the client manifest and the list of expected files,
// and reports each transferred file and the end of the sync. Main thread only.
//
// The host is outside the system. Its manifest may only name files below the
// proofing folder (anything else refuses the sync), and messages that arrive
// out of turn (a manifest or a stop without an accepted sync start) are
// ignored.
class PRClientSession : public OsObject, public PRDeviceSyncConnectionDelegate {
public:
    static constexpr uint64_t clientVersion = 1;
    static constexpr uint64_t minHostVersion = 1;

    static std::shared_ptr<PRClientSession> create(std::weak_ptr<PRClientSessionDelegate> delegate);
    ~PRClientSession() override;

    // The proofing folder: "Media/Folira/Proofing" of the device folder, or of
    // its temporary folder while the test switch is on.
    static std::string proofingFolderPath();
    static void setUnitTestHacks(bool enabled);

    std::shared_ptr<PRClientSessionDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PRClientSessionDelegate> delegate) { m_delegate = std::move(delegate); }

    // 0, or -1 when already started / not started.
    int32_t startSession();
    int32_t stopSession();
    bool sessionStarted() const { return m_dncSession != nullptr; }
    int32_t cancelSyncing();
    int32_t restartSyncing();

    void startListeningForProgress();
    void stopListeningForProgress();
    void connectionUpdatedAssets(PRDeviceSyncConnection&, std::vector<PRDeviceSyncAssetProgress> const&) override;

    uint64_t currentlySyncingAssetIndex() const { return m_currentlySyncingAssetIndex; }
    std::optional<std::vector<std::pair<std::string, std::string>>> const& clientAssetIDs() const { return m_clientAssetIDs; }
    std::shared_ptr<PRDNCSession> const& dncSession() const { return m_dncSession; }

    std::string className() const override { return "PRClientSession"; }

private:
    PRClientSession() = default;

    void handlePing(std::shared_ptr<PRDNCMessage> const&);
    void handleSyncWillStart(std::shared_ptr<PRDNCMessage> const&);
    void handleHostManifestReady(std::shared_ptr<PRDNCMessage> const&);
    bool exchangeManifests(std::shared_ptr<PRDNCMessage> const&);
    void handleAssetTransferred(std::shared_ptr<PRDNCMessage> const&);
    void handleSyncDidStop(std::shared_ptr<PRDNCMessage> const&);
    void post(char const* baseName);

    std::weak_ptr<PRClientSessionDelegate> m_delegate;
    std::shared_ptr<PRDNCSession> m_dncSession;
    uint64_t m_currentlySyncingAssetIndex { 0 };
    std::optional<std::vector<std::pair<std::string, std::string>>> m_clientAssetIDs;
    std::shared_ptr<PRDeviceSyncConnection> m_connection;
    bool m_syncAccepted { false };
};
