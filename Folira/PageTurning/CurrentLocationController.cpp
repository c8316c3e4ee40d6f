#include "CurrentLocationController.h"

#include "BEBookLayoutMode.h"
#include "BookActionMediator.h"
#include "BookContentLayoutProviding.h"
#include "BookEntityType.h"
#include "BookPaginationEntity.h"
#include "CFI.h"
#include "CurrentLocationProvider.h"
#include "DocumentEntityType.h"
#include "DocumentPaginationEntity.h"
#include "HistoryPaginationEntity.h"
#include "OsNotificationCenter.h"
#include "OsRunLoop.h"
#include "Paginating.h"
#include "SearchResultType.h"

#include <cstdlib>

std::string const& CurrentLocationNotifications::attemptedNavigationPastEnd()
{
    static std::string const name = "Folira.CurrentLocationProvider.attemptedNavigationPastEnd";
    return name;
}

std::string const& CurrentLocationNotifications::navigateToNextPage()
{
    static std::string const name = "Folira.CurrentLocationProvider.navigateToNextPage";
    return name;
}

std::string const& CurrentLocationNotifications::lastPageShowing()
{
    static std::string const name = "Folira.CurrentLocationProvider.lastPageShowing";
    return name;
}

std::string CurrentLocationController::StoredUpdate::description() const
{
    std::string text = update.description() + " - ";
    if (!rect)
        return text + "nil";
    return text + "Optional(" + rect->description() + ")";
}

std::shared_ptr<CurrentLocationController> CurrentLocationController::create(std::shared_ptr<BookEntityType> bookEntity, Location initialLocation,
    std::shared_ptr<Paginating> paginating, std::shared_ptr<NavigationHistoryControlling> history)
{
    auto provider = CurrentLocationProvider::create(std::move(initialLocation));
    std::shared_ptr<CurrentLocationController> controller(
        new CurrentLocationController(std::move(bookEntity), std::move(provider), std::move(paginating), std::move(history)));
    controller->subscribe(LocationHistoryConfiguration::defaultConfiguration());
    return controller;
}

std::shared_ptr<CurrentLocationController> CurrentLocationController::create(std::shared_ptr<CurrentLocationProvider> provider,
    std::shared_ptr<Paginating> paginating, std::shared_ptr<NavigationHistoryControlling> history, LocationHistoryConfiguration configuration)
{
    std::shared_ptr<CurrentLocationController> controller(
        new CurrentLocationController(nullptr, std::move(provider), std::move(paginating), std::move(history)));
    controller->subscribe(configuration);
    return controller;
}

CurrentLocationController::CurrentLocationController(std::shared_ptr<BookEntityType> bookEntity, std::shared_ptr<CurrentLocationProvider> provider,
    std::shared_ptr<Paginating> paginating, std::shared_ptr<NavigationHistoryControlling> history)
    : m_bookEntity(std::move(bookEntity))
    , m_provider(std::move(provider))
    , m_paginating(std::move(paginating))
    , m_history(std::move(history))
{
}

CurrentLocationController::~CurrentLocationController()
{
    cancelSendTimer();
}

void CurrentLocationController::subscribe(LocationHistoryConfiguration configuration)
{
    m_historyObserver = LocationHistoryObserver::create(configuration, m_provider, m_paginating);
    updateHistorySnapshot();
    std::weak_ptr<CurrentLocationController> weakSelf = self();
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
        self->updateHistorySnapshot();
    }));
    if (m_paginating) {
        m_cancellables.push_back(m_paginating->paginationComplete().sink([weakSelf](bool complete) {
            if (auto self = weakSelf.lock(); self && complete)
                self->updateHistorySnapshot();
        }));
    }
}

std::shared_ptr<BookPaginationEntity> CurrentLocationController::entity() const
{
    return m_paginating ? m_paginating->bookPaginationEntity() : nullptr;
}

std::shared_ptr<BookContentLayoutProviding> CurrentLocationController::layout() const
{
    return m_paginating ? m_paginating->contentLayout() : nullptr;
}

std::string CurrentLocationController::sessionID() const
{
    return m_bookEntity ? m_bookEntity->sessionID() : std::string();
}

void CurrentLocationController::post(std::string const& name)
{
    OsNotificationCenter::defaultCenter()->postNotificationName(name, m_provider);
}

std::optional<SpreadPaginationEntity> CurrentLocationController::currentSpread() const
{
    auto book = entity();
    if (!book)
        return std::nullopt;
    auto page = m_provider->currentLocation().pageLocation();
    if (auto spread = book->spreadContaining(page))
        return spread;
    auto adjusted = book->adjustedSpreadContaining(page);
    m_log.error("Unable to find spread for `{}`. Returning adjustedSpread `{}` instead", page.description(), adjusted.description());
    return adjusted;
}

std::optional<LocationMovement::Direction> CurrentLocationController::direction(SpreadPaginationEntity const& to) const
{
    auto book = entity();
    auto from = currentSpread();
    if (!book || !from)
        return std::nullopt;
    return book->directionFromTo(*from, to);
}

std::optional<SpreadPaginationEntity> CurrentLocationController::destination(SpreadPaginationEntity const& from, LocationMovement const& movement) const
{
    auto book = entity();
    if (!book)
        return std::nullopt;
    auto end = book->spreadByMoving(from, movement);
    if (!end) {
        m_log.error("{} end spread from start {} by movement {}!", "destination(for:from:)", from.description(), movement.description());
        return std::nullopt;
    }
    if (*end == from) {
        m_log.notice("{} startSpread:{} endSpread:{} currentLocation: {}", "destination(for:from:)", from.description(), end->description(),
            m_provider->currentLocation().description());
        return std::nullopt;
    }
    return end;
}

bool CurrentLocationController::movesBeyondCurrentSpread(LocationMovement const& movement) const
{
    auto target = destination(movement);
    auto current = currentSpread();
    if (!target || !current)
        return false;
    if (movement.direction == LocationMovement::Direction::forward) {
        auto last = current->lastLocation();
        auto first = target->firstLocation();
        return last && first && *last < *first;
    }
    auto last = target->lastLocation();
    auto first = current->firstLocation();
    return last && first && *last < *first;
}

bool CurrentLocationController::isShowingLastPage() const
{
    if (!m_paginating)
        return false;
    auto current = m_provider->currentLocation();
    auto last = m_paginating->lastLocation();
    auto contentLayout = layout();
    int64_t columns = contentLayout ? contentLayout->columnCount() : 1;
    bool scroll = contentLayout && isScroll(contentLayout->layout());
    if (current == last)
        return true;
    if (columns <= 1 && !scroll)
        return false;
    if (auto book = entity(); book && book->adjustedSpreadContaining(current.pageLocation()).contains(last.pageLocation()))
        return true;
    if (!scroll)
        return false;
    return current.documentOrdinal() == last.documentOrdinal() && current.pageOffset() + 1 == last.pageOffset();
}

void CurrentLocationController::notifyIfAttemptedNavigationPastEnd()
{
    if (isShowingLastPage())
        post(CurrentLocationNotifications::attemptedNavigationPastEnd());
}

void CurrentLocationController::move(LocationMovement const& movement)
{
    if (auto target = destination(movement)) {
        m_log.notice("Moving to spread: {}", target->description());
        move(*target);
        return;
    }
    if (movement.direction == LocationMovement::Direction::forward && isShowingLastPage())
        post(CurrentLocationNotifications::attemptedNavigationPastEnd());
}

void CurrentLocationController::move(SpreadPaginationEntity const& spread)
{
    auto current = currentSpread();
    if (current && spread == *current) {
        if (isShowingLastPage())
            post(CurrentLocationNotifications::attemptedNavigationPastEnd());
        m_log.notice("Already on spread {}, nothing to do", spread.description());
        return;
    }
    auto book = entity();
    if (!book)
        return;
    auto const& spreads = book->spreads();
    bool known = false;
    for (auto const& each : spreads) {
        if (each == spread) {
            known = true;
            break;
        }
    }
    if (!known) {
        std::optional<PageLocation> page = spread.firstLocation();
        if (!page)
            page = spread.lastLocation();
        if (!page && current)
            page = current->firstLocation() ? current->firstLocation() : current->lastLocation();
        std::string around;
        for (auto const& each : book->spreadsAround(page ? page->documentOrdinal : 0))
            around += each.description();
        m_log.error("Cannot move to spread {} because it's not part of book {}. Maybe it's from an old pagination pass?", spread.description(),
            "[" + around + "]");
    }
    auto first = spread.firstLocation() ? spread.firstLocation() : spread.lastLocation();
    if (!first) {
        m_log.error("Cannot move to spread {} because it lacks any page locations", spread.description());
        return;
    }
    auto chosen = book->adjustedSpreadContaining(*first).firstLocation();
    if (!chosen) {
        m_log.error("Cannot move to spread {} because it lacks any page locations", spread.description());
        return;
    }
    m_log.info("Requesting move to #spread: {}, choosing location: {}", spread.description(), chosen->description());
    auto here = m_provider->currentLocation();
    requestLocation(Location(*chosen, std::nullopt, here.requestedAnchor(), here.requestedCFI(), std::nullopt, false),
        LocationUpdateReason::userInteraction);
}

PageLocation CurrentLocationController::spreadAlignedLocation(PageLocation const& page) const
{
    if (auto book = entity()) {
        if (auto first = book->adjustedSpreadContaining(page).firstLocation()) {
            m_log.debug("Returning #spread aligned location: {}", first->description());
            return *first;
        }
    }
    m_log.error("Failed to find adjusted canonical location for {}", page.description());
    return m_paginating ? m_paginating->firstLocation().pageLocation() : page;
}

void CurrentLocationController::moveToPageLocation(PageLocation const& page)
{
    auto here = m_provider->currentLocation();
    if (here.hasRequestedLocation())
        m_log.info("We have a requested location already -- Overriding {} request move to {}", here.description(), page.description());
    requestLocation(Location(spreadAlignedLocation(page), std::nullopt, std::nullopt, std::nullopt, std::nullopt, true),
        LocationUpdateReason::userInteraction);
}

void CurrentLocationController::moveToPageNumber(int64_t number)
{
    if (!m_paginating)
        return;
    if (!m_paginating->isPaginationComplete())
        m_log.error("Attempted `move(to pageNumber:` when pagination is incomplete. This may not succeed");
    auto location = m_paginating->locationForBookPageNumber(number);
    if (!location) {
        m_log.error("Failed to get location for Book PageNumber {}", number);
        return;
    }
    moveToPageLocation(location->pageLocation());
}

std::optional<int64_t> CurrentLocationController::pageDistance(Location const& from, Location const& to) const
{
    if (!m_paginating || !m_paginating->isPaginationComplete())
        return std::nullopt;
    auto book = entity();
    if (!book)
        return std::nullopt;
    auto a = book->documentFor(from.documentOrdinal());
    auto b = book->documentFor(to.documentOrdinal());
    if (!a || !b)
        return std::nullopt;
    return (b->startingPageOffset() + to.pageOffset()) - (a->startingPageOffset() + from.pageOffset());
}

OsStatus CurrentLocationController::moveToHref(std::string const& href)
{
    auto resolved = m_paginating ? m_paginating->location(href) : PaginatingServiceResult<Location>(PaginatingServiceError::unknownHref(href));
    if (auto const* location = std::get_if<Location>(&resolved)) {
        auto distance = pageDistance(m_provider->currentLocation(), *location);
        auto mediator = bookActionMediator();
        auto book = entity();
        auto document = book ? book->documentFor(location->documentOrdinal()) : nullptr;
        if (distance && mediator && document) {
            auto contentLayout = layout();
            int64_t columns = std::max<int64_t>(contentLayout ? contentLayout->columnCount() : 1, 1);
            int64_t n = std::llabs(*distance);
            if (n == 0)
                return {};
            if (n <= columns) {
                move(*distance < 0 ? LocationMovement::spreadBackward : LocationMovement::spreadForward);
                return {};
            }
            mediator->jumpToPageNumber(document->startingPageOffset() + location->pageOffset() + 1);
            return {};
        }
        moveToPageLocation(location->pageLocation());
        return {};
    }

    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        auto hash = href.find('#', start);
        parts.push_back(href.substr(start, hash == std::string::npos ? std::string::npos : hash - start));
        if (hash == std::string::npos)
            break;
        start = hash + 1;
    }
    if (parts.size() != 1 && parts.size() != 2)
        return OsError(LocationControllingErrorDomain, int(LocationControllingError::invalidHrefFormat), "invalid href format");
    m_log.info("Failed to get pageNumber for {}. Using fallback navigation", href);
    std::shared_ptr<DocumentEntityType> document;
    if (m_bookEntity) {
        for (auto const& each : m_bookEntity->documents()) {
            if (each && each->href() == parts.front()) {
                document = each;
                break;
            }
        }
    }
    if (!document)
        return OsError(LocationControllingErrorDomain, int(LocationControllingError::unknownDocumentReference), "unknown document reference");
    // An href without a fragment names the document itself: its start, not
    // an anchor spelled like the document's file name.
    std::optional<std::string> anchor;
    if (parts.size() == 2)
        anchor = parts.back();
    m_log.debug("Found documentOrdinal {} matching url: {} -- requesting navigation to anchor: {}", document->ordinal(), parts.front(),
        anchor.value_or(""));
    requestLocation(Location::withOrdinal(document->ordinal(), 0, std::nullopt, anchor, std::nullopt, 100.0, std::nullopt, !anchor.has_value()),
        LocationUpdateReason::userInteraction);
    return {};
}

void CurrentLocationController::moveToSearchResult(BESearchResult const& result)
{
    auto location = result.location();
    if (!location)
        return;
    if (auto cfi = location->cfiString()) {
        moveTo(*cfi, 100.0);
        return;
    }
    moveToPageLocation(PageLocation(result.ordinal(), result.pageOffset()));
}

void CurrentLocationController::moveTo(std::string const& cfi, double surroundingContext)
{
    if (cfi == m_provider->currentVisibleCFIRange().start)
        return;
    auto ordinal = cfiSpineIndex(cfi).value_or(m_provider->currentLocation().documentOrdinal());
    m_provider->updateCurrentLocation(Location::withOrdinal(ordinal, 0, std::nullopt, std::nullopt, cfi, surroundingContext, std::nullopt, false),
        LocationUpdateReason::userInteraction);
}

void CurrentLocationController::requestLocation(Location const& location, LocationUpdateReason reason)
{
    auto here = m_provider->currentLocation();
    if (isShowingLastPage() && location.pageLocation() == here.pageLocation()) {
        post(CurrentLocationNotifications::attemptedNavigationPastEnd());
        return;
    }
    if (auto next = destination(LocationMovement::spreadForward); next && next->contains(location.pageLocation()))
        post(CurrentLocationNotifications::navigateToNextPage());
    auto book = entity();
    auto spread = book ? book->spreadContaining(location.pageLocation()) : std::nullopt;
    if (spread) {
        std::optional<CFIRange> restage;
        auto previous = m_provider->currentSpread();
        auto previousFirst = previous ? previous->firstLocation() : std::nullopt;
        auto first = spread->firstLocation();
        if (previousFirst && first && previousFirst->documentOrdinal != first->documentOrdinal) {
            if (auto found = m_cfiByOrdinal.find(first->documentOrdinal); found != m_cfiByOrdinal.end())
                restage = found->second;
        }
        m_provider->setCurrentSpread(spread);
        m_provider->updateCurrentLocation(location, reason);
        if (restage) {
            m_log.info("#visibleCFI First location ordinal change. Updating currentVisibleCFIRange  for:{}", OsPublic(sessionID()));
            m_provider->stagePendingVisibleCFIRange(*restage);
            m_provider->commitPendingVisibleCFIRange();
        }
    } else {
        m_log.error("Unable to find a spread containing: {}", location.pageLocation().description());
        m_provider->updateCurrentLocation(location, reason);
    }
    if (isShowingLastPage())
        post(CurrentLocationNotifications::lastPageShowing());
}

void CurrentLocationController::updateLocation(PageLocation const& page, std::optional<DocumentRelativePoint> const& locationOffset, bool isFulfillment)
{
    auto here = m_provider->currentLocation();
    if (here.hasRequestedLocation())
        m_log.info("updating our current location, but we have a requested location in flight.");
    requestLocation(Location(page, locationOffset, here.requestedAnchor(), here.requestedCFI(), std::nullopt, false),
        isFulfillment ? LocationUpdateReason::locationFulfillment : LocationUpdateReason::userInteraction);
}

void CurrentLocationController::handleVisibleCFIUpdate(ContentMessage const& message, std::optional<DocumentRelativeRect> const& rect)
{
    if (auto const* update = std::get_if<ContentMessage::CFIUpdate>(&message.value))
        handleVisibleCFIUpdate(*update, rect);
}

void CurrentLocationController::handleVisibleCFIUpdate(ContentMessage::CFIUpdate const& update, std::optional<DocumentRelativeRect> const& rect)
{
    auto index = cfiSpineIndex(update.range.start);
    if (!index) {
        m_log.error("Failed to get spineIndex from cfi.start {}", OsPublic(redactedCFI(update.range.start)));
        return;
    }
    m_log.debug("#visibleCFI Received update of currentCFIInformation. Received: {} for:{}", update.range.description(), OsPublic(sessionID()));
    m_cfiByOrdinal[*index] = update.range;

    auto here = m_provider->currentLocation();
    bool candidate = update.range != m_provider->currentVisibleCFIRange() && here.documentOrdinal() == *index && !here.hasRequestedLocation()
        && !m_provider->configurationChangeResumeLocation();
    if (candidate && update.event == ContentMessage::CFIUpdate::Event::load && !m_sendStoredUpdate) {
        m_storedUpdate = StoredUpdate { update, rect };
        m_log.notice("Received `.load` event & not currently set to send stored: {}", update.description());
        cancelSendTimer();
        // The action holds the controller until it has run once.
        auto self = this->self();
        m_sendTimer = OsTimer::scheduledTimer(std::chrono::milliseconds(25), true, [self](OsTimer&) { self->storedUpdateTimerFired(25); });
        return;
    }
    if (candidate) {
        if (m_storedUpdate && m_sendStoredUpdate)
            m_log.notice("Possibly sending stored update - storedUpdate == cfiUpdate = {} cfiUpdate: {}", m_storedUpdate->update == update,
                update.description());
        else if (m_storedUpdate)
            m_log.notice("Clearing stored & resetting sending of stored update CFIUpdate: {} sendStoredUpdate: {}", update.description(), false);
        else if (m_sendStoredUpdate)
            m_log.notice("Possibly sending stored update - storedUpdate == cfiUpdate = {} cfiUpdate: {}", false, update.description());
        m_sendStoredUpdate = false;
        m_storedUpdate.reset();
        cancelSendTimer();
        m_provider->stagePendingVisibleCFIRange(update.range);
        m_provider->commitPendingVisibleCFIRange();
        return;
    }
    if (m_storedUpdate && m_storedUpdate->update == update) {
        m_log.error("Our cfiUpdate was our stored update however we were not setup to send our stored update!\n    cfiUpdate: {}\n    "
                    "currentOrdinal: {}\n    requestedLocation: {}",
            update.description(), here.documentOrdinal(), here.hasRequestedLocation());
        return;
    }
    if (here.documentOrdinal() == *index) {
        m_provider->stagePendingVisibleCFIRange(update.range);
        return;
    }
    m_log.debug("#visibleCFI Ordinal Mismatch - Ignoring: {}", update.range.description());
}

void CurrentLocationController::storedUpdateTimerFired(int64_t afterMilliseconds)
{
    if (m_storedUpdate) {
        m_log.notice("Timer fired after: {}ms - sending: {}", afterMilliseconds, m_storedUpdate->description());
        m_sendStoredUpdate = true;
        auto stored = *m_storedUpdate;
        handleVisibleCFIUpdate(stored.update, stored.rect);
    } else {
        m_log.notice("Timer fired after: {}ms with no `storedUpdate`", afterMilliseconds);
    }
    cancelSendTimer();
}

void CurrentLocationController::cancelSendTimer()
{
    if (auto timer = std::exchange(m_sendTimer, nullptr))
        timer->invalidate();
}

void CurrentLocationController::requestedLocationFulfilled(int64_t documentOrdinal, int64_t pageOffset, bool keepsCurrentPageOffset,
    std::optional<DocumentRelativeRect> requestedLocationRect)
{
    auto here = m_provider->currentLocation();
    if (keepsCurrentPageOffset) {
        if (here.pageOffset() > 0)
            m_log.notice("Fulfilled pageOffset was `0` but our current pageOffset was {}", here.pageOffset());
        pageOffset = here.pageOffset();
    }
    std::string what = here.requestedCFI() ? here.requestedCFI()->location
        : here.requestedAnchor()           ? here.requestedAnchor()->location
                                           : std::string("requested ordinal/page");
    m_log.notice("#requestedLoc CurrentLocationController Received Fulfilled {} destOrdinal: {} destPage:{} currentLocation:{}", what,
        OsPublic(documentOrdinal), OsPublic(pageOffset), here.description());
    auto contentLayout = layout();
    Location target;
    if (contentLayout && isScroll(contentLayout->layout())) {
        target = Location::withOrdinal(documentOrdinal, pageOffset, std::nullopt, std::nullopt, std::nullopt, 0, requestedLocationRect, true);
        m_log.info("Updating to requestPageChangeLocation: {}", target.description());
    } else {
        target = Location(spreadAlignedLocation(PageLocation(documentOrdinal, pageOffset)));
        m_log.info("Updating to newLocation: {} reason: .locationFulfillment", target.description());
    }
    requestLocation(target, LocationUpdateReason::locationFulfillment);
}

void CurrentLocationController::observeConfigurationChanges(OsPublisher<OsVoid> publisher)
{
    std::weak_ptr<CurrentLocationController> weakSelf = self();
    m_cancellables.push_back(publisher.receiveOn(OsDispatchQueue::main()).sink([weakSelf](OsVoid const&) {
        if (auto self = weakSelf.lock(); self && self->m_started)
            self->m_provider->captureConfigurationChangeResumeLocation();
    }));
}

void CurrentLocationController::updateHistorySnapshot()
{
    HistorySnapshot snapshot;
    snapshot.next = historyInfo(m_history->next());
    snapshot.previous = historyInfo(m_history->previous());
    m_provider->updateCurrentHistory(snapshot);
}

std::optional<HistorySnapshot::Info> CurrentLocationController::historyInfo(std::optional<HistoryEntity> const& entity) const
{
    if (!entity)
        return std::nullopt;
    if (auto const* page = entity->page())
        return HistorySnapshot::Info { entity->uuid, Location(*page) };
    auto index = cfiSpineIndex(*entity->cfi());
    auto book = this->entity();
    auto document = index && book ? book->documentFor(*index) : nullptr;
    if (document) {
        auto const& byName = document->historyEntitiesByName();
        if (auto found = byName.find(entity->uuid.uuidString()); found != byName.end() && found->second) {
            if (auto offset = found->second->startingPageOffset())
                return HistorySnapshot::Info { entity->uuid, Location(PageLocation(document->ordinal(), *offset)) };
        }
    }
    m_log.debug("Could not find paginated history with uuid: {}", entity->uuid.uuidString());
    return std::nullopt;
}

void CurrentLocationController::moveToHistoryEntry(OsUUID const& uuid)
{
    if (m_history->endOfList() && m_history->hasHistory(uuid)) {
        auto here = m_provider->currentLocation();
        auto range = m_provider->currentVisibleCFIRange();
        auto entry = range.start.empty() ? HistoryEntity::withPage(here.pageOffset(), here.documentOrdinal()) : HistoryEntity::withCFI(range.start);
        m_history->add(entry);
        if (m_paginating)
            m_paginating->insert(entry, here);
        m_history->moveTo(entry.uuid);
    }
    auto target = m_history->moveTo(uuid);
    if (!target)
        return;
    m_historyObserver->ignoreNextLocationChange();
    if (auto const* page = target->page()) {
        moveToPageLocation(*page);
    } else {
        m_log.info("History attempting navigation to {}", *target->cfi());
        moveTo(*target->cfi());
    }
    updateHistorySnapshot();
}

void CurrentLocationController::subscribeToContentLayoutProviders(OsPublisher<std::shared_ptr<BookContentLayoutProviding>> publisher)
{
    std::weak_ptr<CurrentLocationController> weakSelf = self();
    m_cancellables.push_back(publisher.sink([weakSelf](std::shared_ptr<BookContentLayoutProviding> const& provider) {
        if (auto self = weakSelf.lock())
            self->m_contentLayoutProvider = provider;
    }));
}
