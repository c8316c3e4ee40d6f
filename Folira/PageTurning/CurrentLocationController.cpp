#include "CurrentLocationController.h"

#include "BookPaginationEntity.h"
#include "CFI.h"
#include "ContentMessage.h"
#include "CurrentLocationProvider.h"
#include "Paginating.h"
#include "SearchResultType.h"

std::shared_ptr<CurrentLocationController> CurrentLocationController::create(std::shared_ptr<CurrentLocationProvider> provider,
    std::shared_ptr<Paginating> paginating, std::shared_ptr<NavigationHistoryControlling> history, LocationHistoryConfiguration configuration)
{
    std::shared_ptr<CurrentLocationController> controller(
        new CurrentLocationController(std::move(provider), std::move(paginating), std::move(history)));
    controller->observeHistory(configuration);
    return controller;
}

CurrentLocationController::CurrentLocationController(std::shared_ptr<CurrentLocationProvider> provider, std::shared_ptr<Paginating> paginating,
    std::shared_ptr<NavigationHistoryControlling> history)
    : m_provider(std::move(provider))
    , m_paginating(std::move(paginating))
    , m_history(std::move(history))
{
}

void CurrentLocationController::observeHistory(LocationHistoryConfiguration configuration)
{
    m_historyObserver = LocationHistoryObserver::create(configuration, m_provider, m_paginating);
    std::weak_ptr<CurrentLocationController> weakSelf = weak_from_this();
    m_cancellables.push_back(m_historyObserver->observedEvents().sink([weakSelf](std::optional<LocationHistoryEntry> const& event) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!event) {
            self->m_history->clearForwardHistory();
        } else {
            self->m_history->add(event->historyEntity);
            if (self->m_paginating)
                self->m_paginating->insert(event->historyEntity, event->startLocation.page);
        }
        self->publishHistorySnapshot();
    }));
}

std::optional<Location> CurrentLocationController::location(HistoryEntity const& entity) const
{
    if (auto const* page = entity.page())
        return Location(*page);
    auto ordinal = cfiSpineIndex(*entity.cfi());
    if (!ordinal)
        return std::nullopt;
    return Location::withOrdinal(*ordinal, 0, std::nullopt, std::nullopt, *entity.cfi());
}

void CurrentLocationController::publishHistorySnapshot()
{
    HistorySnapshot snapshot;
    auto info = [this](std::optional<HistoryEntity> const& entity) -> std::optional<HistorySnapshot::Info> {
        if (!entity)
            return std::nullopt;
        auto where = location(*entity);
        if (!where)
            return std::nullopt;
        return HistorySnapshot::Info { entity->uuid, *where };
    };
    snapshot.next = info(m_history->next());
    snapshot.previous = info(m_history->previous());
    m_provider->publish(snapshot);
}

void CurrentLocationController::moveToHistory(OsUUID const& uuid)
{
    if (m_history->endOfList() && m_history->hasHistory(uuid)) {
        auto current = m_provider->currentLocation();
        auto range = m_provider->currentVisibleCFIRange();
        auto here = range.start.empty() ? HistoryEntity::withPage(current.pageOffset(), current.documentOrdinal()) : HistoryEntity::withCFI(range.start);
        m_history->add(here);
        if (m_paginating)
            m_paginating->insert(here, current);
        m_history->moveTo(here.uuid);
    }
    auto target = m_history->moveTo(uuid);
    if (!target)
        return;
    m_historyObserver->ignoreNextLocationChange();
    if (auto const* page = target->page()) {
        m_provider->update(Location(*page));
    } else {
        m_log.info("History attempting navigation to {}", redactedCFI(*target->cfi()));
        moveTo(*target->cfi());
    }
    publishHistorySnapshot();
}

std::optional<SpreadPaginationEntity> CurrentLocationController::currentSpread() const
{
    auto pagination = m_paginating ? m_paginating->bookPaginationEntity() : nullptr;
    return pagination ? pagination->spreadContaining(m_provider->currentLocation().pageLocation()) : std::nullopt;
}

std::optional<SpreadPaginationEntity> CurrentLocationController::destination(SpreadPaginationEntity const& from, LocationMovement const& movement) const
{
    auto pagination = m_paginating ? m_paginating->bookPaginationEntity() : nullptr;
    return pagination ? pagination->spreadByMoving(from, movement) : std::nullopt;
}

void CurrentLocationController::moveTo(std::string const& cfi, double surroundingContext)
{
    auto ordinal = cfiSpineIndex(cfi);
    if (!ordinal) {
        m_log.error("No document for CFI {}", redactedCFI(cfi));
        return;
    }
    m_provider->update(Location::withOrdinal(*ordinal, 0, std::nullopt, std::nullopt, cfi, surroundingContext));
}

void CurrentLocationController::requestedLocationFulfilled(int64_t documentOrdinal, int64_t pageOffset, bool, std::optional<DocumentRelativeRect>)
{
    m_provider->update(Location(PageLocation(documentOrdinal, pageOffset)));
}

void CurrentLocationController::updateLocation(PageLocation const& page, std::optional<DocumentRelativePoint> const& locationOffset, bool)
{
    auto current = m_provider->currentLocation();
    if (current.hasRequestedLocation())
        m_log.info("Updating location while a requested location is in flight: {}", current.description());
    m_provider->update(Location(page, locationOffset, current.requestedAnchor(), current.requestedCFI()));
}

void CurrentLocationController::handleVisibleCFIUpdate(ContentMessage const& message, std::optional<DocumentRelativeRect> const&)
{
    if (auto const* update = std::get_if<ContentMessage::CFIUpdate>(&message.value))
        m_provider->updateVisibleCFIRange(update->range);
}

void CurrentLocationController::moveToPageNumber(int64_t number)
{
    auto location = m_paginating ? m_paginating->locationForBookPageNumber(number) : std::nullopt;
    if (!location || !m_paginating->isPaginationComplete()) {
        m_log.error("Unable to move to page number {}", number);
        if (!location)
            return;
    }
    m_provider->update(*location);
}

OsStatus CurrentLocationController::moveToHref(std::string const& href)
{
    if (!m_paginating)
        return OsError("CurrentLocationController", 1, "no pagination");
    auto result = m_paginating->location(href);
    if (auto const* location = std::get_if<Location>(&result)) {
        m_provider->update(*location);
        return {};
    }
    return OsError("CurrentLocationController", 2, "no location for href " + href);
}

void CurrentLocationController::moveToSearchResult(BESearchResult const& result)
{
    if (auto location = result.location(); location && location->cfiString())
        return moveTo(*location->cfiString());
    m_provider->update(Location(PageLocation(result.ordinal(), result.pageOffset())));
}

void CurrentLocationController::subscribeToContentLayoutProviders(OsPublisher<std::shared_ptr<BookContentLayoutProviding>> publisher)
{
    std::weak_ptr<CurrentLocationController> weakSelf = weak_from_this();
    m_cancellables.push_back(publisher.sink([weakSelf](std::shared_ptr<BookContentLayoutProviding> const& provider) {
        if (auto self = weakSelf.lock())
            self->m_contentLayoutProvider = provider;
    }));
}
