#pragma once

#include "HXManagedObjectIDMonitor.h"
#include "RDLibraryAsset.h"

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsSearchableIndex.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GZCoalescingCallBlock;
class RDLibrary;

inline constexpr char const* kRDLibraryIndexStoreURLKey = "com_kestrane_Folira_storeURL";
inline constexpr char const* kRDLibraryIndexLocalFileURLKey = "com_kestrane_Folira_localFileURL";

// Makes an index call and waits for its confirmation at most `seconds`: a
// confirmation that never comes is logged and answered false instead of
// holding the caller's queue for ever.
bool RDLibraryIndexerWaitForIndex(std::string const& what, double seconds, std::function<void(std::function<void(std::optional<OsError>)>)> const& call);

// Keeps the system search index named "Library" in step with the library:
// resumes at launch from the client state of the last committed batch,
// re-indexes changed books, removes deleted ones and serves the index's
// requests to re-index.
class RDLibraryIndexer : public OsObject, public HXManagedObjectIDMonitorObserver {
public:
    struct Configuration {
        std::weak_ptr<RDLibrary> library;
        // Where the index lives; empty: the device folder's default.
        std::string indexFolder;
        // The file of a book's cached cover, when the cover cache has it.
        std::function<std::optional<std::string>(std::string const& assetID)> coverFilePath;
        // The store's page of each store identifier (book and audiobook
        // identifiers in, identifier → URL out); answers after the wait are dropped.
        std::function<void(std::vector<std::string> bookIDs, std::vector<std::string> audiobookIDs,
            std::function<void(std::map<std::string, std::string>)>)> storeCatalogue;
        double catalogueWaitSeconds { 2 };
        // How long a wait on the index may last before it is given up.
        double indexWaitSeconds { 30 };
        double coalescingDelaySeconds { 5 };
    };

    static void startIndexing();
    // At launch: once the application has launched, waits 10 seconds and
    // starts indexing on the utility queue (with the progress texts ready).
    static void scheduleIndexingAfterLaunch(std::function<void(std::function<void()>)> const& performWhenLaunched);
    static std::shared_ptr<RDLibraryIndexer> sharedInstance();
    // Replaces the process's indexer (the application at launch, tests).
    static void setSharedInstance(std::shared_ptr<RDLibraryIndexer>);
    static std::shared_ptr<RDLibraryIndexer> create(Configuration configuration);
    ~RDLibraryIndexer() override;

    // Builds a book's attribute set; the completion runs once, asynchronously.
    static void searchableItemAttributeSetForBook(RDLibraryAsset const& asset, std::function<void(OsSearchableItemAttributeSet)> completion);
    static void establishBackgroundTaskForProgressUpdateOfAssetShared(std::string const& assetID);
    static void processedButNoHighWaterUpdateForAssetsWithIDsShared(std::vector<std::string> const& assetIDs);

    // Opens the index and resumes; `done` (may be empty) runs after the
    // launch run (or at once when there is nothing to do). A second call
    // starts nothing: its `done` joins the first run's.
    void continueIndexing(std::function<void(std::optional<OsError>)> done = {});
    void establishBackgroundTaskForProgressUpdateOfAsset(std::string const& assetID);
    void processedButNoHighWaterUpdateForAssetsWithIDs(std::vector<std::string> const& assetIDs);

    // The index's requests.
    void searchableIndexReindexAllSearchableItems(std::function<void()> acknowledgementHandler);
    void searchableIndexReindexSearchableItemsWithIdentifiers(std::vector<std::string> identifiers, std::function<void()> acknowledgementHandler);

    void managedObjectBackgroundMonitorWillSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const&) override;
    void managedObjectBackgroundMonitorDidSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const&) override;

    // The fingerprint of this installation's index (format version and cache folder).
    static std::string indexFingerprint();
    // The books the index admits.
    static bool admitsAsset(RDLibraryAsset const&);
    static std::vector<std::string> const& propertiesTriggeringReindex();

    std::shared_ptr<OsSearchableIndex> index() const;
    std::optional<double> lastBatchDate() const;
    std::set<std::string> retryAssetIDs() const;
    // Runs the change processing now instead of after the coalescing delay.
    void processChangesNow(std::function<void()> done);
    // Waits for the work queued so far on the indexer's queues.
    void waitUntilIdle();

    std::string className() const override { return "RDLibraryIndexer"; }

private:
    RDLibraryIndexer() = default;
    using Completion = std::function<void()>;
    struct Run;
    void setUp();
    void indexStartingAtLastDateAdded(std::optional<double> date, Completion completion);
    // `admitted`: the library's admitted books as the caller already read
    // them in this context (read again when absent).
    void reindexBooksWithAssetIDs(std::vector<std::string> assetIDs, bool shouldBatch, Completion completion,
        std::shared_ptr<std::vector<RDLibraryAsset>> admitted = nullptr);
    void commitAttributeSets(std::shared_ptr<Run> const& run, std::vector<OsSearchableItemAttributeSet> sets, bool runEnd);
    std::vector<OsSearchableItem> searchableItemsWithStoreURLs(std::vector<OsSearchableItemAttributeSet> sets);
    OsData clientStateFromLastItem(std::optional<OsSearchableItem> const& item);
    // On the index queue: how the retry list changed since the last batch end.
    OsSearchableIndex::ClientStateSetChange retryChangeForBatchEnd();
    void noteRetry(std::string const& assetID, bool withoutThumbnail);
    void processChangedBooks(Completion completion);
    bool waitForIndex(std::string const& what, std::function<void(OsSearchableIndex::Completion)> call);
    void deleteFromIndex(std::vector<std::string> identifiers);
    std::shared_ptr<RDLibrary> library() const;

    Configuration m_configuration;
    std::string m_fingerprint;
    std::shared_ptr<OsSearchableIndex> m_index;
    std::optional<double> m_lastBatchDate;
    std::set<std::string> m_changedBooks;
    std::set<std::string> m_deletedBooks;
    OsDispatchQueueRef m_workQueue;
    OsDispatchQueueRef m_changeProcessingQueue;
    OsDispatchQueueRef m_indexSync;
    std::shared_ptr<HXManagedObjectIDMonitor> m_libraryAssetMonitor;
    std::shared_ptr<GZCoalescingCallBlock> m_coalescingProcessChangedBooks;
    std::optional<std::string> m_assetIDNeedingProcessAssertion;
    std::set<std::string> m_retryAssetIDs;
    // How m_retryAssetIDs differs from the set the index keeps beside the
    // last committed client state: the next batch's end writes only this.
    std::set<std::string> m_retryAdded;
    std::set<std::string> m_retryRemoved;
    bool m_retryReplace { false };
    mutable std::mutex m_indexLock;
    enum class LaunchState { NotStarted, Running, Finished };
    LaunchState m_launchState { LaunchState::NotStarted };
    std::optional<OsError> m_launchError;
    std::vector<std::function<void(std::optional<OsError>)>> m_launchWaiters;
};
