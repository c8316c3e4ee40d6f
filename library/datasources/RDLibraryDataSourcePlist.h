#pragma once

#include "RDAssetCoverImageHelping.h"
#include "RDAssetMetadataProvider.h"
#include "RDLibraryDataSource.h"
#include "RDLibraryDataSourcePlistWriting.h"
#include "RDPlistAsset.h"

#include "OsDispatch.h"
#include "OsResult.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

class DWLockFile;
class QXJLibraryPlist;
class RDDataSourcePlistAccountIdentifiers;

// Books listed in one library property list of the device, one list (and one
// source) per kind: 0 synced from a computer, 1 untethered, 2 managed,
// 3 proofing, 5 samples, 6 stashed samples. The list file is shared with
// other writers, in this process and in others, under the shared sync lock:
// every read and every rewrite of it happens under that lock, and a rewrite
// always starts from the file as it is at that moment, so that no writer's
// entries are lost.
//
// Reads, joins and the asset caches live on the assets queue; rewrites on the
// I/O queue, with their completions on the main queue.
class RDLibraryDataSourcePlist : public RDLibraryDataSource, public RDAssetMetadataProvider, public RDLibraryDataSourcePlistWriting {
public:
    // Identifiers of the kinds.
    static constexpr char const* tunoraSyncedIdentifier = "com.kestrane.folira.plist.tunoraSynced";
    static constexpr char const* untetheredIdentifier = "com.kestrane.folira.plist.untethered";
    static constexpr char const* managedIdentifier = "com.kestrane.folira.plist.managed";
    static constexpr char const* proofingIdentifier = "com.kestrane.folira.plist.proofing";
    static constexpr char const* sampleIdentifier = "com.kestrane.Folira.plist.sample";
    static constexpr char const* stashedSampleIdentifier = "com.kestrane.Folira.plist.sample.stashed";
    // Working fields of a joined entry; never written to the file.
    static constexpr char const* fullPathKey = "RDLibraryDataSourcePlist-FullPath";
    static constexpr char const* existsKey = "RDLibraryDataSourcePlist-Exists";
    // The notification the composition root posts after rewrites.
    static constexpr char const* plistChangedNotification = "com.kestrane.folira.plist.changed";

    using Provider = std::shared_ptr<RDAssetMetadataProvider>;
    using CoverHelper = std::shared_ptr<RDAssetCoverImageHelping>;
    using MetadataCache = std::shared_ptr<RDAssetMetadataCaching>;

    // Factories of the kinds; the collaborators are kept weakly.
    static std::shared_ptr<RDLibraryDataSourcePlist> tunoraSyncedBooksPlistDataSource(Provider const&, CoverHelper const&, MetadataCache const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> untetheredBooksPlistDataSource(Provider const&, CoverHelper const&, MetadataCache const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> managedBooksPlistDataSource(Provider const&, CoverHelper const&, MetadataCache const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> proofingBooksPlistDataSource(Provider const&, CoverHelper const&, MetadataCache const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> sampleBooksPlistDataSource(Provider const&, CoverHelper const&, MetadataCache const&);
    static std::shared_ptr<RDLibraryDataSourcePlist> stashedSampleBooksPlistDataSource(Provider const&, CoverHelper const&, MetadataCache const&);

    static std::shared_ptr<RDLibraryDataSourcePlist> create(int64_t kind, std::string identifier, Provider const&, CoverHelper const&,
        MetadataCache const&);
    // A source of kind 0 over the given list object (tests).
    static std::shared_ptr<RDLibraryDataSourcePlist> createWithTestPlist(std::shared_ptr<QXJLibraryPlist> plist, std::string identifier,
        Provider const& = nullptr, CoverHelper const& = nullptr, MetadataCache const& = nullptr);
    void setPlistForUnitTest(std::shared_ptr<QXJLibraryPlist>);

    int64_t kind() const { return m_kind; }
    std::shared_ptr<QXJLibraryPlist> plist() const;
    // The folder relative book paths are resolved against; the list's folder.
    std::string directory() const;
    std::string booksRootPath() const;
    // Cover-cache quality of the kind.
    uint16_t qualitySetting() const;

    bool writesFullPaths() const { return m_writesFullPaths; }
    void setWritesFullPaths(bool value) { m_writesFullPaths = value; }
    int64_t currentQueueGeneration() const { return m_currentQueueGeneration; }
    void setCurrentQueueGeneration(int64_t value) { m_currentQueueGeneration = value; }
    void setDidWritePlistHandler(std::function<void()>);

    // Reading and joining the list (assets queue only).
    OsResult<std::vector<OsDictionary>> q_plistContentsArrayWithError();
    OsResult<OsDictionary> q_plistContentsWithError();

    // Rewrites (start from any queue; completions on the main queue).
    void q_asyncAddAssetDictionaries(std::vector<OsDictionary> entries, RDBoolCompletion completion);
    void q_asyncRemovePlistEntriesMatching(std::function<bool(OsDictionary const&)> predicate, bool notify, RDBoolCompletion completion);
    void q_asyncRemovePlistAssets(std::set<std::string> assetIDs, bool notify, RDBoolCompletion completion);
    void q_asyncRemovePlistPaths(std::set<std::string> folders, RDBoolCompletion completion);
    void q_asyncReplacePlistEntries(std::function<std::optional<OsDictionary>(OsDictionary const&)> replacement, bool notify,
        RDBoolCompletion completion);
    // One guarded write (I/O queue only). With `writtenChecksum`, also the
    // digest of the bytes written.
    OsStatus q_rewritePlistDictionary(OsDictionary const&, std::string const& path, bool notify, std::string* writtenChecksum = nullptr);
    void q_deletePlistEntries(std::vector<OsDictionary> const& entries);
    void q_plistWasChangedOnDisk();

    int16_t contentTypeFromPlistEntry(OsDictionary const& entry, bool logFailure) const;
    bool isEntryFamilyPurchase(OsDictionary const& entry) const;
    bool isFamilyPurchaseAtPath(std::string const& path) const;
    bool isTunoraSyncedPlist() const { return identifier() == tunoraSyncedIdentifier; }

    // The data-source protocol.
    bool isEnabled() const override { return true; }
    int64_t coverSourceRank() const override { return 4; }
    bool isFetchingSource() const override { return true; }
    bool fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion) override;
    bool fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion) override;
    void assetForLibraryAsset(RDLibraryAsset const&, RDAssetCompletion completion) override;
    bool resolveLibraryAsset(RDLibraryAsset const&, RDErrorCompletion completion) override;
    void bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize size, RDCoverCompletion completion) override;
    void deleteAssets(std::vector<RDLibraryAsset> const& assets, bool exhaustive, RDBoolCompletion completion) override;
    bool updateAssetUserEditedTitle(RDAssetRef const&, std::string const& title, RDBoolCompletion completion) override;
    bool updateAssetIsEphemeral(RDAssetRef const&, bool isEphemeral, RDBoolCompletion completion) override;
    bool assetAccountIdentifiersForAsset(RDAssetRef const&, RDAccountIdentifiersCompletion completion) override;
    void reloadWithCompletion(std::function<void()> completion = {}) override;
    bool hasDigestChangedSinceFetch() const override;

    void updateFetchDigest();
    std::string plistDigest() const;
    void reloadIfChanged();
    void reload();
    void reloadInGroup(std::shared_ptr<OsDispatchGroup> const&);
    void reloadAssetsForAddingWithAssetIDs(std::vector<std::string> const& assetIDs);
    // Where the importer puts new books: the purchases folder for the
    // untethered kind, empty for the others.
    virtual std::string importDestinationPathForAssetImporter() const;
    void deleteAssetIDs(std::vector<std::string> const& assetIDs, RDBoolCompletion completion);
    void prioritizeAssetRestoreWithAssetID(std::string const& assetID);
    std::shared_ptr<RDPlistAsset> plistAssetWithAsset(RDAssetRef const&, OsURL const& url) const;
    OsStatus removeFileWithURL(OsURL const&) const;

    // The writer protocol.
    void addPlistAssetsIfNeeded(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override;
    void addPlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override;
    void addPlistAssetsUnlessListed(std::vector<RDAssetRef> const& assets, RDListedPathsCompletion completion) override;
    void removePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override;
    void updatePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override;

    // The metadata-provider protocol; both wait for the assets queue, so they
    // must not be called on it.
    OsDictionary coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID) override;
    std::optional<OsDictionary> plistEntryAsDictionaryFromAssetID(std::string const& assetID, std::string const& path,
        bool needsCoordination) override;

    std::string description() const;
    std::string className() const override { return "RDLibraryDataSourcePlist"; }

    // The asset of one joined entry (assets queue only).
    std::shared_ptr<RDPlistAsset> q_assetFromPlistEntry(OsDictionary const& entry);

protected:
    RDLibraryDataSourcePlist(int64_t kind, std::string identifier, Provider const&, CoverHelper const&, MetadataCache const&);
    // Finishes set-up once the source is owned.
    virtual void didCreate() { }

    // Hooks of the kinds.
    virtual bool wantsPlistEntry(OsDictionary const&) { return true; }
    virtual void q_willJoinPlistContentsOnFetch() { }
    virtual void q_didJoinPlistContentsOnFetch() { }
    virtual void q_updateUniqueIDIfNeededInMutableEntry(OsDictionary& entry, OsDictionary const& originalEntry);
    virtual std::string pathStringWithoutDirectoryPrefix(std::string const& path) const;
    virtual std::optional<OsDictionary> newEntryFromSummary(OsDictionary const& summary) const;

    // An identifier that has an entry already never gets a second one.
    void addPlistAssets(std::vector<RDAssetRef> const& assets, RDListedPathsCompletion completion);
    // The base's fetches, for kinds that answer differently.
    void q_fetchAssetIDs(RDAssetIDsCompletion completion);
    void q_fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion);

    OsDispatchQueueRef const& assetsQueue() const { return m_assetsQueue; }
    OsDispatchQueueRef const& ioQueue() const { return m_ioQueue; }
    std::shared_ptr<RDAssetMetadataProvider> assetMetadataProvider() const { return m_assetMetadataProvider.lock(); }
    // Asset identifiers worked out from book paths (assets queue only).
    std::map<std::string, std::string>& q_fullPathToAssetID() { return m_fullPathToAssetID; }

private:
    enum class RewriteKind { Add, Remove, Replace };
    // One rewrite: transform gets the list's current contents (read under the
    // lock) and answers the new contents, or nothing when no write is needed.
    using Transform = std::function<OsResult<std::optional<OsDictionary>>(OsDictionary const& contents, OsDictionary const& unfiltered)>;
    // The assets of the entries an add appended (filled by its transform).
    using Appended = std::shared_ptr<std::vector<std::shared_ptr<RDPlistAsset>>>;
    // A rewrite a caller asked for and that is not yet written. Those that
    // arrive while an earlier write is under way are applied together, in
    // the order they came, to one reading of the list and written once: the
    // cost of rewriting the whole list is shared by every change in it.
    struct PendingRewrite {
        RewriteKind kind;
        Transform transform;
        bool notify;
        std::function<void()> afterWrite;
        Appended appended;
        std::function<void(OsStatus const&)> finish;
        uint64_t backgroundTask;
    };
    void rewrite(RewriteKind, Transform, bool notify, std::function<void()> afterWrite, RDBoolCompletion completion, Appended appended = nullptr);
    // Takes every pending rewrite and writes them (I/O queue only).
    void q_drainPendingRewrites();
    // One status per rewrite: its own transform's failure, or the write's.
    std::vector<OsStatus> q_rewriteBatchOnIOQueue(std::vector<PendingRewrite> const&);
    // After this source's own add to a list nobody else changed since its
    // previous write: the model learns the new books without reading the
    // whole list again.
    void q_plistWasAppendedByThisSource(std::vector<std::shared_ptr<RDPlistAsset>> const& appended);

    void q_processAssetStateChanges(std::vector<std::shared_ptr<RDPlistAsset>> const&);
    void q_clearCaches();
    void q_cacheAsset(std::shared_ptr<RDPlistAsset> const&);
    void q_evictAssetID(std::string const&);
    void registerCovers(std::vector<std::shared_ptr<RDPlistAsset>> const&, bool add) const;
    std::shared_ptr<RDPlistAsset> q_cachedAsset(std::string const&) const;
    void q_refreshAssetCachesFromPlistContents(std::vector<OsDictionary> const&);

    int64_t m_kind;
    mutable std::mutex m_fieldLock;
    std::shared_ptr<QXJLibraryPlist> m_plist;
    std::function<void()> m_didWritePlistHandler;
    std::string m_lastFetchDigest;
    bool m_hasLastFetchDigest { false };
    std::string m_lastReloadDigest;
    // I/O queue only: the digest of the list as this source's last notified
    // write left it (empty: unknown). A list that still reads so was not
    // changed by anyone else since, and the model holds all of it.
    std::string m_ownWriteDigest;
    std::mutex m_pendingRewritesLock;
    std::vector<PendingRewrite> m_pendingRewrites;
    bool m_rewriteDrainScheduled { false };
    // I/O queue only: no rewrite starts before this (real time), so that
    // whole-list writes take a bounded share of the time and the disk, and
    // changes that keep arriving are gathered into fewer writes.
    std::chrono::steady_clock::time_point m_nextRewriteNotBefore {};

    std::atomic<bool> m_backgroundTaskCancelled { false };
    std::atomic<bool> m_writesFullPaths { false };
    std::atomic<int64_t> m_currentQueueGeneration { 0 };
    std::atomic<int64_t> m_startQueueGeneration { 0 };

    std::weak_ptr<RDAssetMetadataProvider> m_assetMetadataProvider;
    std::weak_ptr<RDAssetCoverImageHelping> m_coverImageHelper;
    std::weak_ptr<RDAssetMetadataCaching> m_assetMetadataCache;

    OsDispatchQueueRef m_ioQueue;
    OsDispatchQueueRef m_tunorauQueue;
    OsDispatchQueueRef m_updateAssetMetadataQueue;
    OsDispatchQueueRef m_assetsQueue;

    // Assets queue only.
    std::map<std::string, std::shared_ptr<RDPlistAsset>> m_assetCache;
    std::map<std::string, std::shared_ptr<RDPlistAsset>> m_assetCacheByTemporaryAssetID;
    std::set<std::string> m_restoringFromBackupAssetIDs;
    std::set<std::string> m_restoringFromBackupTemporaryAssetIDs;
    std::map<std::string, std::string> m_fullPathToAssetID;
};
