#pragma once

#include "PRManifestContainer.h"

#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PLProofingHelper;

// The proofing manager: the library's proofing data source, which the reader
// side reaches for the exchange's session and its contents hash.
class PLProofingMgr {
public:
    virtual ~PLProofingMgr() = default;
    virtual void startSession() = 0;
    virtual void stopSession() = 0;
    virtual std::optional<std::string> computeSimpleContentsHashForFileAtPath(std::string const& path) = 0;
};

// What a proofing helper asks of the proofing data source.
class PLProofingHelperDelegate {
public:
    virtual ~PLProofingHelperDelegate() = default;
    // Whether the request was sent to the authoring host.
    virtual bool proofingHelperRequestsSyncCancel(PLProofingHelper&) = 0;
    virtual bool proofingHelperRequestsSyncRestart(PLProofingHelper&) = 0;
    virtual bool proofingHelperRequestOpenAssetID(PLProofingHelper&, std::string const& assetID, bool animated) = 0;
    virtual std::string proofingHelperAssetIDFromMetadata(PLProofingHelper&, OsDictionary const& metadata) = 0;
};

// Stop reasons told to a helper.
enum class PLProofingStopReason : int32_t { Success = 0, Cancelled = 1, Failed = 2 };

// A reader plug-in's helper for one proof sync: it decides which of the host's
// files the device needs and keeps the book's record in step.
class PLProofingHelper : public OsObject {
public:
    std::shared_ptr<PLProofingHelperDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PLProofingHelperDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<PLProofingMgr> proofingMgr() const { return m_proofingMgr.lock(); }
    void setProofingMgr(std::weak_ptr<PLProofingMgr> manager) { m_proofingMgr = std::move(manager); }

    virtual bool syncWillStartWithDestRootPath(std::string const& path) = 0;
    // The manifest paths the device wants, or nothing to refuse the sync.
    virtual std::optional<std::vector<std::string>> clientManifestGivenHostManifestContainer(PRManifestContainer const& hostManifest,
        std::function<void()> const& stayAlive) = 0;
    virtual void assetDidSync(std::string const& assetID, std::string const& path, double progress) = 0;
    virtual void assetFailedSync(std::string const& assetID, std::string const& path, double progress) = 0;
    virtual void syncDidStopWithReason(PLProofingStopReason) = 0;

    // Optional: the answer of a helper that does not provide them.
    virtual void assetDidChangeDownloadProgress(std::string const&, std::string const&, double) { }
    virtual std::optional<OsDictionary> bookOpenOptions() const { return std::nullopt; }
    virtual bool wantsAutoOpenAfterSync() const { return false; }

private:
    std::weak_ptr<PLProofingHelperDelegate> m_delegate;
    std::weak_ptr<PLProofingMgr> m_proofingMgr;
};
