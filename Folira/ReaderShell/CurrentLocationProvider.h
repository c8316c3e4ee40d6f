#pragma once

#include "CFIRange.h"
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
#include <utility>

// The reader's current location, visible range and history snapshot, as
// the location controller sets them. Main thread only.
class CurrentLocationProvider : public OsObject, public LocationProviding {
public:
    static std::shared_ptr<CurrentLocationProvider> create(Location start)
    {
        return std::shared_ptr<CurrentLocationProvider>(new CurrentLocationProvider(std::move(start)));
    }

    bool hasConfigurationChangeResumeLocation() const override { return m_hasConfigurationChangeResumeLocation; }
    void setHasConfigurationChangeResumeLocation(bool value) { m_hasConfigurationChangeResumeLocation = value; }
    Location currentLocation() const override { return m_location->value(); }
    OsPublisher<Location> currentLocationPublisher() const override { return m_location->eraseToAnyPublisher(); }
    CFIRange currentVisibleCFIRange() const override { return m_range->value(); }
    OsPublisher<CFIRange> currentVisibleCFIRangePublisher() const override { return m_range->eraseToAnyPublisher(); }
    HistorySnapshot historySnapshot() const { return m_history->value(); }
    OsPublisher<HistorySnapshot> historySnapshotPublisher() const { return m_history->eraseToAnyPublisher(); }

    // The spread the location controller last placed the reader on.
    std::optional<SpreadPaginationEntity> currentSpread() const override { return m_currentSpread; }
    void setCurrentSpread(std::optional<SpreadPaginationEntity> spread) { m_currentSpread = std::move(spread); }
    std::optional<Location> const& configurationChangeResumeLocation() const { return m_configurationChangeResumeLocation; }

    // Sets and publishes the location. The same location again is dropped,
    // except as a fulfilment; a user's move ends a held resume location.
    void updateCurrentLocation(Location location, LocationUpdateReason reason)
    {
        if (location == m_location->value() && reason != LocationUpdateReason::locationFulfillment)
            return;
        m_log.info("CurrentLocationProvider Updating #currentLoc to: {}  reason:{}", location.description(), rawValue(reason));
        m_location->send(std::move(location));
        if (m_configurationChangeResumeLocation && reason == LocationUpdateReason::userInteraction) {
            m_log.notice("CurrentLocationProvider #currentLoc cleared configurationChangeResumeLocation reason:{}", rawValue(reason));
            m_configurationChangeResumeLocation.reset();
            m_hasConfigurationChangeResumeLocation = false;
        }
    }
    // Publishes the snapshot when it differs from the current one.
    void updateCurrentHistory(HistorySnapshot snapshot)
    {
        if (snapshot == m_history->value())
            return;
        m_log.info("CurrentLocationProvider updating currentHistory {}", snapshot.description());
        m_history->send(std::move(snapshot));
    }
    void stagePendingVisibleCFIRange(CFIRange range)
    {
        m_log.info("#visibleCFI CurrentLocationProvider: staging pendingVisibleCFIRange: {}", OsPublic(range.description()));
        m_pendingVisibleCFIRange = std::move(range);
    }
    // Adopts the staged range; an empty one is refused.
    void commitPendingVisibleCFIRange()
    {
        if (m_pendingVisibleCFIRange.isEmpty()) {
            m_log.error("#visibleCFI CurrentLocationProvider: Attempt to commit an empty CFIRange.");
            return;
        }
        m_log.info("#visibleCFI CurrentLocationProvider: adopting pendingVisibleCFIRange: {}", OsPublic(m_pendingVisibleCFIRange.description()));
        m_range->send(std::exchange(m_pendingVisibleCFIRange, CFIRange {}));
    }
    // Remembers where to resume before a configuration change, unless a
    // location is remembered already.
    void captureConfigurationChangeResumeLocation()
    {
        if (m_configurationChangeResumeLocation) {
            m_log.info("#currentLoc configurationChangeResumeLocation is set -- Skipping capture of configurationChangeResumeLocation");
            updateCurrentLocation(*m_configurationChangeResumeLocation, LocationUpdateReason::configurationChange);
            return;
        }
        auto start = m_range->value().start;
        if (start.empty()) {
            m_log.info("#currentLoc visibleCFIRange.start is empty -- Skipping capture of configurationChangeResumeLocation");
            return;
        }
        Location resume = Location::withOrdinal(m_location->value().documentOrdinal(), 0, std::nullopt, std::nullopt, start, 0);
        m_configurationChangeResumeLocation = resume;
        m_hasConfigurationChangeResumeLocation = true;
        m_log.notice("CurrentLocationProvider captured #currentLoc configurationChangeResumeLocation: {}", OsPublic(start));
        updateCurrentLocation(resume, LocationUpdateReason::configurationChange);
    }

    void update(Location location) { m_location->send(std::move(location)); }
    void updateVisibleCFIRange(CFIRange range) { m_range->send(std::move(range)); }
    void publish(HistorySnapshot snapshot) { m_history->send(std::move(snapshot)); }

private:
    explicit CurrentLocationProvider(Location start)
        : m_location(OsCurrentValueSubject<Location>::create(std::move(start)))
        , m_range(OsCurrentValueSubject<CFIRange>::create(CFIRange {}))
        , m_history(OsCurrentValueSubject<HistorySnapshot>::create(HistorySnapshot {}))
    {
    }
    std::shared_ptr<OsCurrentValueSubject<Location>> m_location;
    std::shared_ptr<OsCurrentValueSubject<CFIRange>> m_range;
    std::shared_ptr<OsCurrentValueSubject<HistorySnapshot>> m_history;
    bool m_hasConfigurationChangeResumeLocation { false };
    std::optional<SpreadPaginationEntity> m_currentSpread;
    std::optional<Location> m_configurationChangeResumeLocation;
    CFIRange m_pendingVisibleCFIRange;
    OsLog m_log { "com.kestrane.Folira", "Folira/CurrentLocationController" };
};
