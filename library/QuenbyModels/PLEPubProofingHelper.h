#pragma once

#include "PLProofingHelper.h"

#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class OsManagedObjectContext;
class PLBookInfo;
class PLEpubInfoSource;

// Notifications of the process centre, object: the helper.
// User info "assetURL" (file URL of the bundle folder) and "syncType".
inline constexpr char const* PLEpubProofingHelperSyncWillStart = "PLEpubProofingHelperSyncWillStart";
inline constexpr char const* PLEpubProofingHelperSyncWillDeleteBookPersistentCache = "PLEpubProofingHelperSyncWillDeleteBookPersistentCache";
// User info "reason" (0 success, 1 cancelled, 2 failed).
inline constexpr char const* PLEpubProofingHelperSyncDidStop = "PLEpubProofingHelperSyncDidStop";

// Proofing helper of reflowable and fixed-layout EPUB books. From the host
// manifest and the book's existing record it decides which files the device
// must receive (everything for a first proof or a restore; the difference
// with the device's copy for an initial sync; the host's list of changes for
// an incremental one), deletes the files the host no longer has, and keeps
// the book record in step: created for a first proof, reset when the
// package structure changed, pointed at the new bundle and parsed again when
// the sync succeeds. Every path it touches stays below the proofing folder.
//
// Host metadata keys: "AssetType", "Package Hash" (the book's unique
// identifier, its database key and asset identifier), "BundleName", "Name"
// (title), "Artist" (author).
class PLEPubProofingHelper : public PLProofingHelper {
public:
    // Null without "Package Hash". The record store is the shared one unless given.
    static std::shared_ptr<PLEPubProofingHelper> create(OsDictionary const& metadata, std::shared_ptr<PLEpubInfoSource> store = nullptr);

    std::string const& assetType() const { return m_assetType; }
    std::string const& assetID() const { return m_assetID; }
    std::optional<std::string> databaseKey() const;
    std::string const& dstRootPath() const { return m_dstRootPath; }
    std::optional<std::vector<std::string>> const& clientManifest() const { return m_clientManifest; }

    // Asked when a restore meets a record with a book file: the library
    // manager drops its assets of these identifiers. Nothing by default.
    using DeleteAssetIDsHandler = std::function<void(std::vector<std::string> const&)>;
    void setDeleteAssetIDsHandler(DeleteAssetIDsHandler handler) { m_deleteAssetIDsHandler = std::move(handler); }

    bool syncWillStartWithDestRootPath(std::string const& path) override;
    std::optional<std::vector<std::string>> clientManifestGivenHostManifestContainer(PRManifestContainer const& hostManifest,
        std::function<void()> const& stayAlive) override;
    void assetDidSync(std::string const&, std::string const&, double) override { }
    void assetFailedSync(std::string const& assetID, std::string const& path, double progress) override;
    void syncDidStopWithReason(PLProofingStopReason) override;

    // Runs the block on the record context with the book's record (or null), and waits.
    void performBlockUsingBookInfoAndWait(std::function<void(std::shared_ptr<PLBookInfo> const&)> const& block);

    std::string className() const override { return "PLEPubProofingHelper"; }

private:
    PLEPubProofingHelper() = default;
    std::shared_ptr<OsManagedObjectContext> bookMoc();
    std::shared_ptr<PLBookInfo> bookInfoOnContext();
    std::optional<std::vector<std::string>> decideClientManifest(PRManifestContainer const& hostManifest, std::shared_ptr<PLBookInfo> bookInfo);
    void diffManifest(PRManifestContainer const& hostManifest, std::string const& bundleName, std::vector<std::string>& added,
        std::set<std::string>& deleted, std::vector<std::string>& updated);
    bool deleteFilePathsInSet(std::set<std::string> const& paths);
    std::optional<std::string> contentsHashForFile(std::string const& path);
    std::optional<std::string> manifestPathForPath(std::string const& path) const;
    OsDictionary syncInfo(int32_t syncType) const;
    std::string bundleName() const;

    std::string m_assetType;
    std::string m_assetID;
    std::string m_packageHash;
    std::shared_ptr<PLEpubInfoSource> m_store;
    std::shared_ptr<OsManagedObjectContext> m_bookMoc;
    std::shared_ptr<PLBookInfo> m_bookInfo;
    std::optional<OsDictionary> m_hostManifestMetadata;
    std::optional<std::vector<std::string>> m_clientManifest;
    std::string m_dstRootPath;
    DeleteAssetIDsHandler m_deleteAssetIDsHandler;
};
