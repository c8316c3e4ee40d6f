#pragma once

#include "RDAsset.h"
#include "RDAssetDetailsManager.h"
#include "RDLibraryCollectionController.h"
#include "RDPriceManager.h"
#include "RDLibraryAssetProvider.h"
#include "RDLibraryDataSource.h"
#include "RDLibraryManagedObjectContext.h"

#include "OsDispatch.h"
#include "OsURL.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

// Posted on the main queue (object: the library) whenever the assets the
// library lists changed.
inline constexpr char const* RDLibraryAssetsDidChangeNotification = "RDLibraryAssetsDidChangeNotification";
// Posted (object: the library) when the source that provides a listed book
// changed. userInfo[RDLibraryOwnershipAssetsKey] is an array of dictionaries
// with the old source, the new source and the asset identifier.
inline constexpr char const* RDLibraryOwnershipDidChangeNotification = "RDLibraryOwnershipDidChangeNotification";
inline constexpr char const* RDLibraryOwnershipAssetsKey = "RDLibraryOwnershipAssetsKey";
inline constexpr char const* RDLibraryOwnershipOldDatasourceKey = "RDLibraryOwnershipOldDatasourceKey";
inline constexpr char const* RDLibraryOwnershipNewDatasourceKey = "RDLibraryOwnershipNewDatasourceKey";
inline constexpr char const* RDLibraryOwnershipAssetIDKey = "RDLibraryOwnershipAssetIDKey";
// The book's state (RDLibraryAsset::state) before and after the change.
inline constexpr char const* RDLibraryOwnershipOldStateKey = "RDLibraryOwnershipOldStateKey";
inline constexpr char const* RDLibraryOwnershipNewStateKey = "RDLibraryOwnershipNewStateKey";
// Posted when a library operation completed; user info: the operation's type
// (unsigned number; 0 is an operation that changed the files of the books)
// and the identifiers of the books it touched (array of strings).
inline constexpr char const* RDLibraryOperationCompleteNotification = "RDLibraryOperationCompleteNotification";
inline constexpr char const* RDLibraryOperationTypeKey = "RDLibraryOperationTypeKey";
inline constexpr char const* RDLibraryOperationAssetIDsKey = "RDLibraryOperationAssetIDsKey";
// Posted on any queue when a book has an update that waits until the book
// is not open; the object is the book's RDAsset (it answers assetID).
inline constexpr char const* RDLibraryPendingUpdateNotification = "RDLibraryPendingUpdateNotification";

// Asked by the data sources through the model's delegate.
class RDLibraryDerivedStore;

class RDLibraryDelegate {
public:
    virtual ~RDLibraryDelegate() = default;
    // True while the library is being restored from the cloud backup.
    virtual std::optional<bool> isRestoringFromNimbra() const { return std::nullopt; }
};

// The library model over the enabled data sources: it merges their books
// (the lowest rank wins per asset identifier), follows what they report, and
// answers look-ups. The library made last by instantiateLibraryWithDataSources
// is the default library; it is kept there strongly, so holders elsewhere may
// keep it weakly. A default library still set when the process ends is not
// destroyed at exit.
class YTAnalyticsController;
class YTLibraryData;
class YTCollectionSummaryData;

class RDLibrary : public OsObject, public RDLibraryAssetProvider {
public:
    static std::shared_ptr<RDLibrary> instantiateLibraryWithDataSources(std::vector<std::shared_ptr<RDLibraryDataSource>>);
    // The same, keeping what the library derives from the user's reading in
    // the store at `derivedAttributesStorePath` (read before the first
    // listing, written by every save); a store that cannot be opened is
    // logged and the library keeps those values in memory only.
    static std::shared_ptr<RDLibrary> instantiateLibraryWithDataSources(std::vector<std::shared_ptr<RDLibraryDataSource>>,
        std::string const& derivedAttributesStorePath);
    // <Application Support>/RDLibrary/DerivedAttributes.sqlite
    static std::string defaultDerivedAttributesStorePath();
    static std::shared_ptr<RDLibrary> defaultLibrary();
    // Forgets the default library (tests, termination).
    static void resetDefaultLibrary();

    std::vector<std::shared_ptr<RDLibraryDataSource>> dataSources() const { return m_dataSources; }
    std::shared_ptr<RDLibraryDataSource> dataSourceWithIdentifier(std::string const&) const;

    std::shared_ptr<OsObject> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsObject> delegate) { m_delegate = std::move(delegate); }
    // The delegate's answer, false when it has none.
    bool delegateIsRestoringFromNimbra() const;

    // All assets, one per asset identifier, from the best-ranked enabled source.
    std::vector<RDLibraryAsset> assets() const;
    // The same list without a copy: made once after each change of the
    // library and handed to every reader until the next.
    RDLibraryAssetList sharedAssets() const;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const&) const override;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const override;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const override;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const override;
    // The same look-up from any thread.
    std::optional<RDLibraryAsset> libraryAssetWithAssetID(std::string const&) const;

    // Fetches every fetching source again; the completion runs on the main
    // queue once all have answered. The first load starts when the library is
    // made; performWhenLoaded runs its block on the main queue after it.
    void reloadAllDataSources(std::function<void()> completion = {});
    void performWhenLoaded(std::function<void()> block);
    bool isLoaded() const;

    // What the data sources report. Assets of a source that the model does
    // not fetch are ignored (its assets() are listed instead).
    void libraryDataSourceAddedAsset(RDLibraryDataSource&, RDAssetRef const&);
    void libraryDataSourceAddedAssets(RDLibraryDataSource&, std::vector<RDAssetRef> const&);
    void libraryDataSourceRemovedAsset(RDLibraryDataSource&, RDAssetRef const&);
    void libraryDataSourceRemovedAsset(RDLibraryDataSource&, RDLibraryAsset const&);
    void libraryDataSourceRemovedAssets(RDLibraryDataSource&, std::vector<RDAssetRef> const&);
    void libraryDataSourceUpdatedAssets(RDLibraryDataSource&, std::vector<RDAssetRef> const&);
    // Fetches the source again (a fetching source), then runs the completion
    // (may be empty) on the main queue.
    void reloadDataSource(RDLibraryDataSource&, std::function<void()> completion = {});
    // Runs the block with a group that the update's work enters; updates of
    // one library run one after another. An update whose group is not done
    // within updateGroupTimeout is logged and the next update starts.
    void libraryDataSourceUpdateWithName(RDLibraryDataSource&, std::string const& name,
        std::function<void(std::shared_ptr<OsDispatchGroup> const&)> block);
    void libraryDataSourceReloadInGroup(RDLibraryDataSource&, std::shared_ptr<OsDispatchGroup> const&);
    static constexpr double defaultUpdateGroupTimeoutSeconds = 60;
    void setUpdateGroupTimeout(OsDuration);
    OsDuration updateGroupTimeout() const;
    // Runs the block on the main queue once the group is done.
    void libraryDataSourceNotifyBlockInGroup(RDLibraryDataSource&, std::function<void()> block, std::shared_ptr<OsDispatchGroup> const&);
    // Runs the block on the main queue after the model's pending updates.
    void addCustomOperationBlock(std::function<void()>);
    // Runs the block on a background queue; it may read the model.
    void performBackgroundReadOnlyBlock(std::function<void()>);
    // Analytics pictures of the library, answered on a background queue:
    // how many books of each kind it holds, and how its collections fill.
    void analyticsGetLibraryDataUsingAnalyticsController(std::shared_ptr<YTAnalyticsController> const&,
        std::function<void(std::shared_ptr<YTLibraryData>)> completion);
    void analyticsGetCollectionSummaryData(std::function<void(std::shared_ptr<YTCollectionSummaryData>)> completion);
    void updateLibraryAssetWithID(std::string const& assetID, OsDate lastOpenDate, std::function<void(bool)> completion = {});

    // Edits of the attributes the library derives from the user's reading.
    std::shared_ptr<RDLibraryManagedObjectContext> newManagedObjectContext();
    // Makes the context's edits the library's (only those that change a
    // book), then posts RDLibraryDidSaveNotification with the context's
    // session type and the assets-changed notification. Answers whether
    // anything changed. A failed write of the kept values leaves them for
    // this run only and is reported through `storeError` when given.
    bool saveManagedObjectContext(RDLibraryManagedObjectContext&, std::optional<OsError>* storeError = nullptr);
    // Runs the block on the model's background queue with a new context
    // and saves it afterwards when it has changes.
    void performBlockOnWorkerQueue(std::function<void(RDLibraryManagedObjectContext&)> block);

    // Requests passed on to the data sources, best rank first.
    bool canImportURL(OsURL const&, bool openInPlace, OsDictionary const& options) const;
    // The first source that takes the request answers; when none does, the
    // completion gets kRDLibraryDataSourceErrorUnhandledRequest. Answers
    // whether a source took it.
    bool importURL(OsURL const&, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion);
    // The same; `handedOff` is called once when the import no longer needs
    // to run alone (see RDLibraryDataSource::importURLHandingOff), and with
    // the completion when no source took the request.
    bool importURL(OsURL const&, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion, std::function<void()> handedOff);
    bool examineURL(OsURL const&, RDAssetCompletion completion);
    // Asks the source that provides the library asset.
    void assetForLibraryAsset(RDLibraryAsset const&, RDAssetCompletion completion);
    // Removes the books from the sources that provide them; the completion
    // (may be empty) runs once, on the main queue, with false when a source
    // failed or a book has no source.
    void deleteAssets(std::vector<RDLibraryAsset> const&, bool exhaustive, RDBoolCompletion completion = {});
    void deleteAssetIDs(std::vector<std::string> const& assetIDs, RDBoolCompletion completion = {});
    // Asks the book's source to apply the update that waited for the book to
    // close; the completion (may be empty) runs once, on the main queue.
    void applyPendingUpdateForAssetID(std::string const& assetID, RDBoolCompletion completion = {});
    void managedBooksDidChange();
    void clearAgingDocumentInbox();

    // Launch maintenance; each is safe to call more than once.
    void migrateLibraryIfNeeded();
    void cleanupDefaultCollections();
    void bootstrapSamplesCollectionIfNeeded();
    void checkDatabaseIntegrity();
    // Deletes the local copies of the library's cloud data (after the user
    // signed out of the cloud service); the completion runs once.
    void deleteCloudDataWithCompletion(std::function<void(std::optional<OsError>)> const& completion);

    std::shared_ptr<RDLibraryCollectionController> collectionController() const { return m_collectionController; }
    std::shared_ptr<RDAssetDetailsManager> assetDetailsManager() const { return m_assetDetailsManager; }
    std::shared_ptr<RDPriceManager> priceManager() const { return m_priceManager; }

    std::string className() const override { return "RDLibrary"; }

    struct SourceTable;

private:
    RDLibrary();
public:
    ~RDLibrary() override;

private:
    std::optional<RDLibraryAsset> firstAsset(std::function<bool(RDLibraryAsset const&)> const&) const;
    std::vector<RDLibraryAsset> mergedAssets() const;
    // The listed asset under a model key (m_lock held): the best-ranked
    // enabled source's, with its last-open date. With `replaced`, that table
    // is taken as it was before its current change.
    std::optional<RDLibraryAsset> winnerForKey(std::string const& key, SourceTable const* replaced = nullptr) const;
    std::shared_ptr<RDLibraryDataSource> sharedSource(RDLibraryDataSource&) const;
    void fetchSource(std::shared_ptr<RDLibraryDataSource> const&, std::function<void()> done);
    // Changes one fetching source's table and announces what that changed in
    // the library: only the books the change touched are compared.
    void changeTable(RDLibraryDataSource&, std::function<void(SourceTable&)> const&);
    void announceChanges(SourceTable&);
    void postChanges(OsArray ownershipChanges, OsDictionary saveInfo = {});

    std::vector<std::shared_ptr<RDLibraryDataSource>> m_dataSources;
    std::weak_ptr<OsObject> m_delegate;
    OsDispatchQueueRef m_updateQueue;
    OsDispatchQueueRef m_backgroundQueue;
    mutable std::mutex m_lock;
    std::map<std::string, std::shared_ptr<SourceTable>> m_tables;
    std::map<std::string, OsDate> m_lastOpenDates;
    std::map<std::string, RDLibraryAssetDerivedAttributes> m_derived;
    // Taken before m_lock by saves, so that the store sees them in order.
    std::mutex m_derivedStoreLock;
    std::unique_ptr<RDLibraryDerivedStore> m_derivedStore;
    bool m_loaded { false };
    std::shared_ptr<RDLibraryCollectionController> m_collectionController { RDLibraryCollectionController::create() };
    std::shared_ptr<RDAssetDetailsManager> m_assetDetailsManager { RDAssetDetailsManager::create() };
    std::shared_ptr<RDPriceManager> m_priceManager { RDPriceManager::create() };
    OsDuration m_updateGroupTimeout { OsSeconds(defaultUpdateGroupTimeoutSeconds) };
    std::vector<std::function<void()>> m_whenLoaded;
    // The shared listing (m_lock held) and what it was made from besides the
    // tables: each source's enabled flag, rank and simple-source list.
    mutable RDLibraryAssetList m_merged;
    mutable std::vector<std::tuple<bool, int64_t, RDLibraryAssetList>> m_mergedInputs;
    std::vector<std::tuple<bool, int64_t, RDLibraryAssetList>> mergedInputs() const;
};

// The asset identifier a URL carries ("folira://assetid/<id>"), or an empty string.
std::string RDLibraryAssetIDFromURL(OsURL const&);
