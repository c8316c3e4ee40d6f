#pragma once

#include "HXManagedObjectIDMonitor.h"

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsValue.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class OsUserDefaults;
class OsUserDefaultsObservation;
class RDLibrary;
struct RDLibraryAsset;

inline constexpr char const* HXCoverCacheProcessingOptionsKey = "HXCoverCacheProcessingOptionsKey";
inline constexpr char const* HXCoverCacheAssetIDKey = "HXCoverCacheAssetIDKey";

class RDSeriesCoverObserver {
public:
    virtual ~RDSeriesCoverObserver() = default;
    virtual void seriesCoversForSeriesIdsChanged(std::set<std::string> const& seriesIDs) = 0;
};

// Tells the cover cache which books make up each series stack and when a
// series changed. A series is known by the asset identifier of its container.
class RDSeriesCoverManager : public OsObject, public HXManagedObjectIDMonitorObserver {
public:
    static std::shared_ptr<RDSeriesCoverManager> sharedInstance();
    static std::shared_ptr<RDSeriesCoverManager> create(std::weak_ptr<RDLibrary> library, std::shared_ptr<OsUserDefaults> defaults = nullptr);
    ~RDSeriesCoverManager() override;

    // The books of the series with their cover processing options, padded
    // with the first book up to the container's count. A stored answer is
    // given at once on the caller's thread until the series changes.
    void assetIDsAndOptionsForBooksInSeries(std::string const& seriesID, std::function<void(std::optional<OsArray>)> completion);
    std::optional<std::string> seriesIDContainingBook(std::string const& assetID);
    void withBooksInSeries(std::string const& seriesID, std::function<void(std::vector<RDLibraryAsset>)> block);
    void invalidateCacheForSeriesId(std::optional<std::string> const& seriesID);
    void addSeriesCoverObserver(std::shared_ptr<RDSeriesCoverObserver> const&);
    void removeSeriesCoverObserver(std::shared_ptr<RDSeriesCoverObserver> const&);
    void prewarm() { }

    void managedObjectBackgroundMonitorDidSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const&) override;

    // Cover processing options of one book (audiobooks have square covers).
    static uint16_t processingOptionsForAsset(RDLibraryAsset const&);
    // Waits until the rebuilds and notifications queued so far have run.
    void waitUntilIdle();
    std::map<std::string, std::vector<std::string>> seriesMap();

    std::string className() const override { return "RDSeriesCoverManager"; }

private:
    RDSeriesCoverManager() = default;
    void setUp(std::shared_ptr<OsUserDefaults> defaults);
    void rebuild();
    std::vector<RDLibraryAsset> booksOfContainer(RDLibraryAsset const& container) const;

    OsUnfairLock m_accessLock;
    std::map<std::string, OsArray> m_assetIDsAndOptionsForBooksInSeriesCache;
    std::map<std::string, std::vector<std::string>> m_map;
    OsDispatchQueueRef m_sync;
    OsDispatchQueueRef m_notify;
    std::set<std::string> m_changedSeriesIDs;
    // Rebuilds run on the library's concurrent background queue, so draining
    // queues alone cannot tell whether one is still on its way.
    std::atomic<int> m_rebuildsInFlight { 0 };
    // One rebuild at a time (touched on the sync queue only): each starts from
    // the map the previous one wrote, so two cannot overwrite each other.
    bool m_rebuilding = false;
    std::vector<std::weak_ptr<RDSeriesCoverObserver>> m_observers;
    std::shared_ptr<HXManagedObjectIDMonitor> m_seriesMonitor;
    std::weak_ptr<RDLibrary> m_library;
    std::shared_ptr<OsUserDefaults> m_defaults;
    std::shared_ptr<OsUserDefaultsObservation> m_defaultsObservation;
};
