#pragma once

#include "CFIRange.h"
#include "HistorySnapshot.h"
#include "Location.h"
#include "LocationProviding.h"
#include "OsCurrentValueSubject.h"

#include <memory>

// The reader's current location, visible range and history snapshot, as
// the location controller sets them. Main thread only.
class CurrentLocationProvider : public LocationProviding {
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
};
