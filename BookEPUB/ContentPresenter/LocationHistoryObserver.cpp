#include "LocationHistoryObserver.h"

#include "BEBookLayoutMode.h"
#include "BookContentLayoutProviding.h"
#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "LocationProviding.h"
#include "OsDispatch.h"
#include "OsPublisherScheduler.h"
#include "Paginating.h"

#include <chrono>
#include <cstdlib>

std::string LocationHistoryEntry::SnapshotLocation::description() const
{
    return "SnapshotLocation\n    page: " + page.description() + "\n    cfiRange: " + cfiRange.description();
}

LocationHistoryEntry LocationHistoryEntry::make(SnapshotLocation start, SnapshotLocation current, OsDate timestamp, OsUUID uuid)
{
    auto entity = start.cfiRange.start.empty() ? HistoryEntity::withPage(start.page.pageOffset(), start.page.documentOrdinal())
                                               : HistoryEntity::withCFI(start.cfiRange.start);
    return { std::move(start), std::move(current), timestamp, uuid, std::move(entity) };
}

std::string LocationHistoryEntry::description() const
{
    return "LocationHistoryEntry\n    startLocation: " + startLocation.description() + "\n    currentLocation: " + currentLocation.description()
        + "\n    timestamp: " + std::to_string(timestamp.secondsSinceReferenceDate) + "\n    uuid: " + uuid.uuidString();
}

std::shared_ptr<LocationHistoryObserver> LocationHistoryObserver::create(LocationHistoryConfiguration configuration,
    std::shared_ptr<LocationProviding> locationProviding, std::shared_ptr<Paginating> paginating)
{
    std::shared_ptr<LocationHistoryObserver> observer(
        new LocationHistoryObserver(configuration, std::move(locationProviding), std::move(paginating)));
    observer->subscribe();
    return observer;
}

LocationHistoryObserver::LocationHistoryObserver(LocationHistoryConfiguration configuration, std::shared_ptr<LocationProviding> locationProviding,
    std::shared_ptr<Paginating> paginating)
    : m_configuration(configuration)
    , m_observedEvents(OsPassthroughSubject<std::optional<LocationHistoryEntry>>::create())
    , m_processLocation(OsPassthroughSubject<Pair>::create())
    , m_paginating(std::move(paginating))
    , m_locationProviding(std::move(locationProviding))
{
    m_startLocation = providerSnapshot();
    m_creationTime = OsClock::now();
}

LocationHistoryEntry::SnapshotLocation LocationHistoryObserver::providerSnapshot() const
{
    return { m_locationProviding->currentLocation(), m_locationProviding->currentVisibleCFIRange() };
}

void LocationHistoryObserver::subscribe()
{
    std::weak_ptr<LocationHistoryObserver> weakSelf = weak_from_this();
    auto main = OsPublisherScheduler(OsDispatchQueue::main());
    auto settleDelay = std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(m_configuration.observationDuration));
    m_cancellables.push_back(OsCombineLatest(m_locationProviding->currentLocationPublisher(), m_locationProviding->currentVisibleCFIRangePublisher())
                                 .map([](std::tuple<Location, CFIRange> const& values) { return Pair { std::get<0>(values), std::get<1>(values) }; })
                                 .debounce(settleDelay, main)
                                 .sink([weakSelf](Pair const& pair) {
                                     if (auto self = weakSelf.lock())
                                         self->gate(pair);
                                 }));
    m_cancellables.push_back(m_processLocation->eraseToAnyPublisher().receiveOn(main).sink([weakSelf](Pair const& pair) {
        if (auto self = weakSelf.lock())
            self->process(pair);
    }));
}

void LocationHistoryObserver::gate(Pair const& pair)
{
    if (!m_openingPeriodOver) {
        auto sinceOpen = std::chrono::duration<double>(OsClock::now() - m_creationTime).count();
        if (std::abs(sinceOpen) > m_configuration.locationChangeMinimumTimeSinceOpen)
            m_openingPeriodOver = true;
    }
    if (!m_openingPeriodOver)
        m_ignoringNextLocationChange = true;
    auto layout = m_paginating && m_paginating->contentLayout() ? m_paginating->contentLayout()->layout() : BEBookLayoutMode::paged;
    auto const& location = pair.first;
    if (location.hasRequestedLocation()) {
        bool measurable = location.isRequestedPageChange() || location.requestedLocationRect().has_value();
        if (!measurable || !isScroll(layout))
            return;
    }
    if (m_locationProviding->hasConfigurationChangeResumeLocation())
        return;
    m_processLocation->send(pair);
}

void LocationHistoryObserver::process(Pair const& pair)
{
    if (m_ignoringNextLocationChange) {
        m_log.notice("Ignore next location change; updating start location to given location: {}", pair.first.description());
        m_startLocation = { pair.first, pair.second };
        m_log.debug("Updated start location: {}", m_startLocation.description());
        m_ignoringNextLocationChange = false;
        return;
    }
    if (pair.first == m_startLocation.page) {
        m_log.debug("Received update for our start location: Bailing out");
        return;
    }
    m_log.debug("Received new location: {}", pair.first.description());
    m_log.debug("Capturing final location: {} - fallbackCounter: {}", pair.first.description(), m_fallbackCounter);
    m_endLocation = LocationHistoryEntry::SnapshotLocation { pair.first, pair.second };
    m_fallbackCounter += 1;
    m_log.debug("Process location with start: {} end: {}", m_startLocation.description(), m_endLocation->description());
    decide(m_startLocation, *m_endLocation);
    m_startLocation = providerSnapshot();
    m_log.debug("Updated start location: {}", m_startLocation.description());
}

void LocationHistoryObserver::decide(LocationHistoryEntry::SnapshotLocation const& start, LocationHistoryEntry::SnapshotLocation const& end)
{
    int64_t distance = m_fallbackCounter;
    if (start.page.documentOrdinal() == end.page.documentOrdinal()) {
        distance = start.page.pageOffset() - end.page.pageOffset();
    } else if (auto pagination = m_paginating ? m_paginating->bookPaginationEntity() : nullptr) {
        auto startDocument = pagination->documentFor(start.page.documentOrdinal());
        auto endDocument = pagination->documentFor(end.page.documentOrdinal());
        if (startDocument && endDocument)
            distance = (startDocument->startingPageOffset() + start.page.pageOffset()) - (endDocument->startingPageOffset() + end.page.pageOffset());
    }
    int64_t columns = m_paginating && m_paginating->contentLayout() ? m_paginating->contentLayout()->columnCount() : 1;
    int64_t screens = std::llabs(distance) / std::max<int64_t>(1, columns);
    m_log.debug("Location settled with delta: {}. Config Minimum: {}", screens, m_configuration.pageChangeTriggerMinimum);
    if (screens < m_configuration.pageChangeTriggerMinimum) {
        m_observedEvents->send(std::nullopt);
        m_log.debug("Location delta did not trigger a page change event (offset delta: {})", screens);
        return;
    }
    m_fallbackCounter = 0;
    auto entry = LocationHistoryEntry::make(start, end, OsClock::dateNow(), OsUUID::random());
    m_log.info("Publishing new history event: {}", entry.description());
    m_observedEvents->send(entry);
}
