#pragma once

#include "CFIRange.h"
#include "HistoryEntity.h"
#include "Location.h"
#include "OsAnyCancellable.h"
#include "OsClock.h"
#include "OsLog.h"
#include "OsPassthroughSubject.h"
#include "OsPublisher.h"
#include "OsUUID.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class LocationProviding;
class Paginating;

// When a settled position counts as a jump.
struct LocationHistoryConfiguration {
    // Seconds without a newer position before a position counts as settled.
    double observationDuration { 0.5 };
    double settleDuration { 0.5 };
    // Screens between two settled positions that make a history entry.
    int64_t pageChangeTriggerMinimum { 5 };
    // Seconds after opening during which settled positions only move the start.
    double locationChangeMinimumTimeSinceOpen { 3.0 };

    static LocationHistoryConfiguration defaultConfiguration() { return {}; }
    bool operator==(LocationHistoryConfiguration const&) const = default;
};

// A jump of the reading position: where it began, where it settled, and the
// history point of the place the reader left.
struct LocationHistoryEntry {
    struct SnapshotLocation {
        Location page;
        CFIRange cfiRange;
        std::string description() const;
        bool operator==(SnapshotLocation const&) const = default;
    };

    SnapshotLocation startLocation;
    SnapshotLocation currentLocation;
    OsDate timestamp;
    OsUUID uuid;
    // By the start's CFI when it has one, else by its page; a fresh point.
    HistoryEntity historyEntity;

    static LocationHistoryEntry make(SnapshotLocation start, SnapshotLocation current, OsDate timestamp, OsUUID uuid);
    std::string description() const;
};

class LocationHistoryObserving {
public:
    virtual ~LocationHistoryObserving() = default;
    virtual LocationHistoryConfiguration const& configuration() const = 0;
    // An entry for each jump, an empty value for each settled move below the trigger.
    virtual OsPublisher<std::optional<LocationHistoryEntry>> observedEvents() const = 0;
    virtual void ignoreNextLocationChange() = 0;
    virtual bool ignoringNextLocationChange() const = 0;
};

// Watches the current location and visible range, waits until they have
// been quiet for a moment, and measures in screens how far the reader went
// from the previous settled position. Main queue only.
class LocationHistoryObserver : public LocationHistoryObserving, public std::enable_shared_from_this<LocationHistoryObserver> {
public:
    static std::shared_ptr<LocationHistoryObserver> create(LocationHistoryConfiguration, std::shared_ptr<LocationProviding> locationProviding,
        std::shared_ptr<Paginating> paginating);

    LocationHistoryConfiguration const& configuration() const override { return m_configuration; }
    OsPublisher<std::optional<LocationHistoryEntry>> observedEvents() const override { return m_observedEvents->eraseToAnyPublisher(); }
    void ignoreNextLocationChange() override { m_ignoringNextLocationChange = true; }
    bool ignoringNextLocationChange() const override { return m_ignoringNextLocationChange; }

    LocationHistoryEntry::SnapshotLocation const& startLocation() const { return m_startLocation; }
    int64_t fallbackCounter() const { return m_fallbackCounter; }

private:
    using Pair = std::pair<Location, CFIRange>;
    LocationHistoryObserver(LocationHistoryConfiguration, std::shared_ptr<LocationProviding>, std::shared_ptr<Paginating>);
    void subscribe();
    void gate(Pair const&);
    void process(Pair const&);
    void decide(LocationHistoryEntry::SnapshotLocation const& start, LocationHistoryEntry::SnapshotLocation const& end);
    LocationHistoryEntry::SnapshotLocation providerSnapshot() const;

    LocationHistoryConfiguration m_configuration;
    std::shared_ptr<OsPassthroughSubject<std::optional<LocationHistoryEntry>>> m_observedEvents;
    std::shared_ptr<OsPassthroughSubject<Pair>> m_processLocation;
    bool m_ignoringNextLocationChange { false };
    std::shared_ptr<Paginating> m_paginating;
    std::shared_ptr<LocationProviding> m_locationProviding;
    OsLog m_log { "com.kestrane.Folira.BookEPUB", "LocationHistoryObserver" };
    std::vector<OsAnyCancellable> m_cancellables;
    LocationHistoryEntry::SnapshotLocation m_startLocation;
    std::optional<LocationHistoryEntry::SnapshotLocation> m_endLocation;
    int64_t m_fallbackCounter { 0 };
    OsTimePoint m_creationTime;
    bool m_openingPeriodOver { false };
};
