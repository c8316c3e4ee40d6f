#pragma once

#include "HXManagedObjectIDMonitor.h"
#include "RDLibraryAsset.h"
#include "RDLibraryFetchRequest.h"
#include "RDLibraryItemState.h"

#include "OsDispatch.h"
#include "OsNotificationObserver.h"
#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class RDLibrary;
class OsNotificationCenter;
struct OsNotification;

inline constexpr char const* RDMnifiedPresentersUpdatedNotification = "RDMnifiedPresentersUpdatedNotification";
inline constexpr char const* kPLStoreNumberOfUpdatesAvailableChangedNotification = "kPLStoreNumberOfUpdatesAvailableChangedNotification";
inline constexpr char const* RDMediaLibraryDidChangeNotification = "RDMediaLibraryDidChangeNotification";
inline constexpr char const* DWDownloadQueuePurchaseFailedNotification = "DWDownloadQueuePurchaseFailedNotification";
inline constexpr char const* DWDownloadQueueDownloadFailedNotification = "DWDownloadQueueDownloadFailedNotification";
inline constexpr char const* DWDownloadQueuePropertyStoreItemIdentifier = "DWDownloadQueuePropertyStoreItemIdentifier";
inline constexpr char const* DWDownloadQueuePropertyStorePlaylistIdentifier = "DWDownloadQueuePropertyStorePlaylistIdentifier";

// The play state of an open audiobook as its minified presenter reports it.
class RDMinifiedAssetStatus {
public:
    virtual ~RDMinifiedAssetStatus() = default;
    virtual bool assetAudiobookStatusIsPlaying() const = 0;
};

// One audiobook item of the media library, as the item-state check reads it.
struct RDMediaLibraryAudiobookItem {
    std::string albumIdentifier;
    std::string storeID;
    std::string storePlaylistID;
    bool isCloud { false };
    bool isLocal { false };
    std::string hlsPlaylistURL;
    int64_t storeFamilyAccountID { 0 };
};

// Tells the store screens and scripts what the library knows of each store
// item (owned, in flight, local, progress, want-to-read, play state…) and
// pushes new states to its state centre when the library changes.
class RDLibraryItemStateProvider : public OsObject,
                                   public MWUILibraryItemStateProviding,
                                   public HXManagedObjectIDMonitorObserver {
public:
    static std::shared_ptr<RDLibraryItemStateProvider> create(std::shared_ptr<RDLibrary> const& library,
        std::shared_ptr<OsNotificationCenter> center = nullptr, std::shared_ptr<OsNotificationCenter> systemCenter = nullptr);
    ~RDLibraryItemStateProvider() override;

    std::shared_ptr<RDLibrary> library() const { return m_library.lock(); }
    std::shared_ptr<MWUILibraryItemStateCenter> stateCenter() const { return m_stateCenter; }

    // The media library's audiobooks query: the items whose store or playlist
    // identifier equals the identifier, or nothing when no query can be made.
    using MediaLibraryQuery = std::function<std::optional<std::vector<RDMediaLibraryAudiobookItem>>(std::string const&)>;
    void setMediaLibraryQuery(MediaLibraryQuery query);
    void setAudiobookStreamingEnabled(bool enabled) { m_streamingEnabled = enabled; }
    // The store's current set of store identifiers with an update.
    void setStoreIDsWithAvailableUpdatesSource(std::function<std::set<std::string>()> source);

    // MWUILibraryItemStateProviding
    void updateInterest(std::set<std::string> const& identifiers) override;
    MWUILibraryItemState itemStateWithIdentifier(std::string const& identifier) override;
    RDLibraryItemState libraryItemStateWithIdentifier(std::string const& identifier);
    std::vector<std::string> itemsOfInterest() const;
    uint64_t YTSeriesTypeForContentID(std::string const& identifier);

    // MWUILibraryItemStateUpdating
    void updateStateToPurchasingForIdentifier(std::string const& identifier);
    void updateStateToPurchaseFailedForIdentifier(std::string const& identifier);
    void updateStateToDownloadFailedForIdentifier(std::string const& identifier);
    void updateStateToDeletedForIdentifier(std::string const&) { }
    void updateWantToReadState(bool, std::string const&) { }
    void updateItemOfInterestForItemIdentifier(std::string const&) { }
    // DWDownloadQueueObserving: a purchase of that store identifier began.
    void downloadQueuePurchaseAttemptForRequest(std::string const& storeID);

    // Script operations. Identifiers may be strings or numbers (or anything,
    // when exactly one item is of interest); names come from the state tables.
    void simulateLibrary(OsValue const& identifier, OsValue const& stateName);
    void simulateDownload(OsValue const& identifier, OsValue const& stateName);
    void simulateClear(OsValue const& identifier);
    void simulateClearAll();

    // The minified presenters now open: asset identifier → status.
    void minifiedPresentersDidChange(std::vector<std::pair<std::string, std::shared_ptr<RDMinifiedAssetStatus>>> const& presenters);
    // A status object's playing state changed.
    void audiobookStatusDidChange(std::shared_ptr<RDMinifiedAssetStatus> const& status);

    // The store identifiers whose purchase is in flight.
    std::set<std::string> storeIDsPurchasing() const;

    void managedObjectBackgroundMonitorDidSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const&) override;

    // Derives the state of one item (no lock held by the caller).
    RDLibraryItemState stateForIdentifier(std::string const& identifier, std::optional<RDLibraryAsset> const& asset);
    // Recomputes and pushes the states of these items, through the library.
    void updateItemStatesForAssetIDs(std::vector<std::string> const& identifiers, std::function<void()> done = {});
    // Waits until every recomputation queued so far has pushed its states.
    void waitForPendingUpdates();

    std::string className() const override { return "RDLibraryItemStateProvider"; }

private:
    RDLibraryItemStateProvider() = default;
    void setUp(std::shared_ptr<OsNotificationCenter> center, std::shared_ptr<OsNotificationCenter> systemCenter);
    bool mediaLibraryCheck(std::string const& identifier, RDLibraryItemState& state);
    std::optional<std::string> resolveScriptIdentifier(OsValue const& identifier) const;
    void overrideLibraryState(std::string const& identifier, uint64_t library);
    void storeUpdatesDidChange();
    void purchaseFailed(OsNotification const&, bool download);

    mutable OsUnfairLock m_accessLock;
    std::set<std::string> m_itemIdentifiers;
    std::optional<std::map<std::string, uint64_t>> m_simulatedLibrary;
    std::optional<std::map<std::string, uint64_t>> m_simulatedDownload;
    std::shared_ptr<HXManagedObjectIDMonitor> m_monitor;
    std::optional<std::map<std::string, std::shared_ptr<RDMinifiedAssetStatus>>> m_audiobookStatusMap;
    std::set<std::string> m_storeIDsWithAvailableUpdates;
    std::shared_ptr<MWUILibraryItemStateCenter> m_stateCenter;
    std::weak_ptr<RDLibrary> m_library;
    std::set<std::string> m_storeIDsPurchasing;

    OsDispatchQueueRef m_workerQueue;
    MediaLibraryQuery m_mediaLibraryQuery;
    bool m_streamingEnabled { true };
    std::function<std::set<std::string>()> m_storeUpdatesSource;
    std::shared_ptr<OsNotificationCenter> m_center;
    std::shared_ptr<OsNotificationCenter> m_systemCenter;
    std::vector<OsNotificationObserverRef> m_tokens;
    OsNotificationObserverRef m_purchaseObserver;
    OsNotificationObserverRef m_downloadObserver;
};
