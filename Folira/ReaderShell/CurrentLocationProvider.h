#pragma once

#include "CFIRange.h"
#include "DatedCFIRange.h"
#include "DatedPageLocation.h"
#include "HistorySnapshot.h"
#include "Location.h"
#include "LocationProviding.h"
#include "LocationUpdateReason.h"
#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "OsObject.h"
#include "SpreadPaginationEntity.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Posted by the location controller, with the provider as the object.
inline constexpr char const* CurrentLocationProviderLastPageShowingNotification = "Folira.CurrentLocationProvider.lastPageShowing";
inline constexpr char const* CurrentLocationProviderAttemptedNavigationPastEndNotification
    = "Folira.CurrentLocationProvider.attemptedNavigationPastEnd";
inline constexpr char const* CurrentLocationProviderNavigateToNextPageNotification = "Folira.CurrentLocationProvider.navigateToNextPage";

// Where the reader is in one open book: the current location, the history
// snapshot, the visible CFI range the content reported, the spread shown,
// and where to return to after a layout change. It holds and publishes these
// and keeps a few rules on how they change; the location controller decides
// the moves. Main thread only.
class CurrentLocationProvider : public OsObject, public LocationProviding {
public:
    // Opens at the location when one is given (a CFI request whose spine
    // index is known opens at the start of that document), otherwise at the
    // start of the first document.
    static std::shared_ptr<CurrentLocationProvider> create(std::optional<Location> location, int64_t firstDocumentOrdinal);
    // Opens exactly there.
    static std::shared_ptr<CurrentLocationProvider> create(Location start) { return create(std::optional<Location>(start), start.documentOrdinal()); }

    // LocationProviding
    bool hasConfigurationChangeResumeLocation() const override { return m_configurationChangeResumeLocation.has_value(); }
    Location currentLocation() const override { return m_currentLocationSubject->value(); }
    DatedPageLocation currentDatedPageLocation() const { return m_currentDatedPageLocation; }
    std::vector<int64_t> currentPageOffsets() const;
    std::vector<int64_t> visiblePageOffsets() const override { return currentPageOffsets(); }
    std::optional<SpreadPaginationEntity> currentSpread() const override { return m_currentSpread; }
    OsPublisher<Location> currentLocationPublisher() const override { return m_currentLocationSubject->eraseToAnyPublisher(); }
    CFIRange currentVisibleCFIRange() const override { return m_currentVisibleCFIRange->value(); }
    DatedCFIRange currentDatedVisibleCFIRange() const { return m_currentDatedVisibleCFIRange; }
    OsPublisher<CFIRange> currentVisibleCFIRangePublisher() const override { return m_currentVisibleCFIRange->eraseToAnyPublisher(); }
    HistorySnapshot currentHistory() const { return m_currentHistorySubject->value(); }
    OsPublisher<HistorySnapshot> currentHistoryPublisher() const { return m_currentHistorySubject->eraseToAnyPublisher(); }
    OsPublisher<OsVoid> attemptedNavigationPastEndPublisher() const;
    OsPublisher<OsVoid> lastPageShowingPublisher() const;
    OsPublisher<OsVoid> navigateToNextPagePublisher() const;

    // Set by the location controller just before it updates the location.
    void setCurrentSpread(std::optional<SpreadPaginationEntity> spread) { m_currentSpread = std::move(spread); }
    void updateCurrentLocation(Location const&, LocationUpdateReason);
    void updateCurrentHistory(HistorySnapshot const&);
    // Before a layout change: keeps the start of the visible range as the
    // place to return to, and moves there.
    void captureConfigurationChangeResumeLocation();
    std::optional<Location> configurationChangeResumeLocation() const { return m_configurationChangeResumeLocation; }
    void stagePendingVisibleCFIRange(CFIRange const&);
    CFIRange pendingVisibleCFIRange() const { return m_pendingVisibleCFIRange; }
    void commitPendingVisibleCFIRange();

    // Earlier names, kept for callers that have not moved to the ones above.
    void update(Location location) { updateCurrentLocation(location, LocationUpdateReason::locationFulfillment); }
    void updateVisibleCFIRange(CFIRange range)
    {
        stagePendingVisibleCFIRange(range);
        commitPendingVisibleCFIRange();
    }
    void publish(HistorySnapshot snapshot) { updateCurrentHistory(snapshot); }
    HistorySnapshot historySnapshot() const { return currentHistory(); }
    OsPublisher<HistorySnapshot> historySnapshotPublisher() const { return currentHistoryPublisher(); }

    std::string className() const override { return "CurrentLocationProvider"; }

private:
    explicit CurrentLocationProvider(Location start);
    OsPublisher<OsVoid> notificationPublisher(char const* name) const;

    std::optional<SpreadPaginationEntity> m_currentSpread;
    std::shared_ptr<OsCurrentValueSubject<Location>> m_currentLocationSubject;
    std::shared_ptr<OsCurrentValueSubject<HistorySnapshot>> m_currentHistorySubject;
    DatedPageLocation m_currentDatedPageLocation;
    std::optional<Location> m_configurationChangeResumeLocation;
    std::shared_ptr<OsCurrentValueSubject<CFIRange>> m_currentVisibleCFIRange;
    DatedCFIRange m_currentDatedVisibleCFIRange;
    CFIRange m_pendingVisibleCFIRange;
    OsLog m_log { "com.kestrane.Folira", "Folira/CurrentLocationController" };
};
