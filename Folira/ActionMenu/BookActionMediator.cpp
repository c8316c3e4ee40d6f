#include "BookActionMediator.h"

#include "ActionMenuDataSource.h"
#include "BookContentInteractor.h"
#include "BookContentLayoutProviding.h"
#include "BookPaginationEntity.h"
#include "BookReaderStateManager.h"
#include "CurrentLocationController.h"
#include "Location.h"
#include "LocationControlling.h"
#include "LocationProviding.h"
#include "OsConstants.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsUserDefaults.h"
#include "PageNumberProviding.h"
#include "Paginating.h"
#include "REActionMenuState.h"

#include <cstdlib>

namespace BookActionMediatorDetail {
OsLog const& mediatorLog()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "Folira/BookActionMediator");
    return *log;
}
}

using BookActionMediatorDetail::mediatorLog;

BookActionMediator::BookActionMediator(std::shared_ptr<LocationControlling> locationController, CurrentPageNumber currentPageNumber, Flip flip)
    : m_locationController(std::move(locationController))
    , m_currentPageNumber(std::move(currentPageNumber))
    , m_flip(std::move(flip))
{
}

std::shared_ptr<BookActionMediator> BookActionMediator::create(std::shared_ptr<LocationControlling> locationController,
    CurrentPageNumber currentPageNumber, Flip flip)
{
    std::shared_ptr<BookActionMediator> mediator(new BookActionMediator(locationController, std::move(currentPageNumber), std::move(flip)));
    if (auto current = std::dynamic_pointer_cast<CurrentLocationController>(locationController))
        current->setBookActionMediator(mediator);
    return mediator;
}

std::shared_ptr<BookActionMediator> BookActionMediator::create(std::shared_ptr<REActionMenuState> actionMenuState,
    std::shared_ptr<Paginating> paginationService, std::shared_ptr<LocationProviding> currentLocationProvider,
    std::shared_ptr<LocationControlling> currentLocationController, std::shared_ptr<BookReaderStateManager> orientationLockHandler,
    std::shared_ptr<PageTurnControlling> pageTurnController, std::shared_ptr<BookContentLayoutProviderProviding> contentLayoutProviderProviding)
{
    std::shared_ptr<BookActionMediator> mediator(new BookActionMediator(currentLocationController, nullptr, nullptr));
    mediator->m_actionMenuState = std::move(actionMenuState);
    mediator->m_paginationService = std::move(paginationService);
    mediator->m_currentLocationProvider = std::move(currentLocationProvider);
    mediator->m_orientationLockHandler = std::move(orientationLockHandler);
    mediator->m_pageTurnController = std::move(pageTurnController);
    mediator->m_contentLayoutProviderProviding = contentLayoutProviderProviding;
    if (mediator->m_orientationLockHandler && mediator->m_actionMenuState)
        mediator->m_actionMenuState->isOrientationLocked = mediator->m_orientationLockHandler->isOrientationLocked();
    if (auto current = std::dynamic_pointer_cast<CurrentLocationController>(currentLocationController))
        current->setBookActionMediator(mediator);
    mediator->subscribe();
    return mediator;
}

void BookActionMediator::subscribe()
{
    if (!m_actionMenuState)
        return;
    std::weak_ptr<BookActionMediator> weak = sharedAs<BookActionMediator>();
    auto state = m_actionMenuState;
    if (auto source = m_contentLayoutProviderProviding.lock()) {
        m_cancellables.push_back(source->contentLayoutProviderPublisher().sink([weak](std::shared_ptr<BookContentLayoutProviding> const& provider) {
            auto self = weak.lock();
            if (self && provider)
                self->m_actionMenuState->layout = provider->layout();
        }));
    }
    if (m_currentLocationProvider) {
        m_cancellables.push_back(m_currentLocationProvider->currentLocationPublisher().sink([weak, state](Location const& location) {
            auto self = weak.lock();
            if (!self || state->isScrubbing() || location.hasRequestedLocation())
                return;
            self->updatePage(location);
            self->updateBookmark(location);
        }));
    }
    if (m_paginationService) {
        m_cancellables.push_back(m_paginationService->paginationComplete().receiveOn(OsDispatchQueue::main()).sink([weak](bool complete) {
            auto self = weak.lock();
            if (!self)
                return;
            auto pagination = self->m_paginationService->bookPaginationEntity();
            self->m_actionMenuState->setPageCount(complete && pagination ? pagination->pageCount() : OsNotFound);
            if (self->m_currentLocationProvider) {
                auto location = self->m_currentLocationProvider->currentLocation();
                self->updatePage(location);
                self->updateBookmark(location);
            }
        }));
        m_cancellables.push_back(m_paginationService->bookmarksChangedPublisher().receiveOn(OsDispatchQueue::main()).sink([weak](OsVoid) {
            auto self = weak.lock();
            if (self && self->m_currentLocationProvider)
                self->updateBookmark(self->m_currentLocationProvider->currentLocation());
        }));
    }
    if (m_orientationLockHandler) {
        m_cancellables.push_back(m_orientationLockHandler->isOrientationLockedPublisher().sink([weak](bool locked) {
            if (auto self = weak.lock())
                self->m_actionMenuState->isOrientationLocked = locked;
        }));
    }
}

void BookActionMediator::updatePage(Location const& location)
{
    auto const& state = m_actionMenuState;
    auto numbers = state->pageNumberProvider();
    if (!numbers)
        return;
    int64_t number = numbers->rawPageNumber(location);
    state->setPageNumber(number);
    auto title = state->dataSource() ? state->dataSource()->chapterNameForPage(number) : std::nullopt;
    state->chapterTitle = title.value_or("");
    state->updateMenuOpenMessage(!state->closed().value());
}

void BookActionMediator::updateBookmark(Location const& location)
{
    if (!m_paginationService || !m_paginationService->isPaginationComplete())
        return;
    auto pagination = m_paginationService->bookPaginationEntity();
    if (pagination)
        m_actionMenuState->bookmarked = !pagination->bookmarksFor(location).empty();
}

void BookActionMediator::performMove(int64_t pageNumber, Location const& location)
{
    if (OsUserDefaults::standardUserDefaults()->boolForKey(REActionMenuState::chapterAnimationEnabledKey)) {
        if (m_locationController)
            m_locationController->moveToPageNumber(pageNumber);
        return;
    }
    auto pagination = m_paginationService ? m_paginationService->bookPaginationEntity() : nullptr;
    if (pagination && m_pageTurnController)
        m_pageTurnController->turn(pagination->adjustedSpreadContaining(location.pageLocation()), true);
}

void BookActionMediator::chapterScrubTo(double progress, bool refresh)
{
    if (!refresh) {
        mediatorLog().info("Refresh not needed");
        return;
    }
    auto location = m_paginationService ? m_paginationService->locationForBookProgress(progress) : std::nullopt;
    if (!location) {
        mediatorLog().error("Cannot find location for progress {}", progress);
        return;
    }
    auto source = m_actionMenuState ? m_actionMenuState->dataSource() : nullptr;
    if (!source)
        return;
    int64_t page = source->pageNumberForProgress(progress);
    if (page == m_actionMenuState->pageNumber().value()) {
        mediatorLog().info("Ignoring scrub to same page");
        return;
    }
    mediatorLog().debug("chapterScrub to page number {}", page);
    performMove(page, *location);
}

void BookActionMediator::chapterScrubToPageNumber(int64_t pageNumber, bool refresh)
{
    if (!refresh) {
        mediatorLog().info("Refresh not needed");
        return;
    }
    if (!m_actionMenuState)
        return;
    if (pageNumber == m_actionMenuState->pageNumber().value()) {
        mediatorLog().info("Ignoring scrub to same page");
        return;
    }
    auto location = m_paginationService ? m_paginationService->locationForBookPageNumber(pageNumber) : std::nullopt;
    if (!location) {
        mediatorLog().error("Cannot find location for page {}", pageNumber);
        return;
    }
    mediatorLog().debug("scrubbing from page number {} to {}", m_actionMenuState->pageNumber().value(), pageNumber);
    performMove(pageNumber, *location);
}

void BookActionMediator::pageScrubTo(int64_t pageNumber)
{
    if (m_locationController)
        m_locationController->moveToPageNumber(pageNumber);
}

void BookActionMediator::lockToPortrait()
{
    if (m_orientationLockHandler)
        m_orientationLockHandler->lockOrientationToPortrait();
}

void BookActionMediator::unlock()
{
    if (m_orientationLockHandler)
        m_orientationLockHandler->unlockOrientation();
}

void BookActionMediator::jumpToPageNumber(int64_t pageNumber)
{
    int64_t current = m_actionMenuState ? m_actionMenuState->pageNumber().value() : (m_currentPageNumber ? m_currentPageNumber() : 0);
    int64_t distance = pageNumber - current;
    if (distance == 0)
        return;
    if (distance == 1 || distance == -1) {
        if (m_locationController)
            m_locationController->move(distance > 0 ? LocationMovement::spreadForward : LocationMovement::spreadBackward);
        return;
    }
    if (m_actionMenuState)
        m_actionMenuState->animateChapterScrub(current, pageNumber, false);
    else if (m_flip)
        m_flip(current, pageNumber);
}

bool BookActionMediator::userDidInteractWithActionMenuItem() const { return m_actionMenuState && m_actionMenuState->userDidInteractWithActionMenuItem.value(); }
void BookActionMediator::setUserDidInteractWithActionMenuItem(bool value)
{
    if (m_actionMenuState)
        m_actionMenuState->userDidInteractWithActionMenuItem = value;
}
bool BookActionMediator::closed() const { return !m_actionMenuState || m_actionMenuState->closed().value(); }
void BookActionMediator::setClosed(bool value)
{
    if (m_actionMenuState)
        m_actionMenuState->transition(value ? ActionMenuState::closed() : ActionMenuState::open());
}
OsPublisher<bool> BookActionMediator::closedPublisher() const
{
    return m_actionMenuState ? m_actionMenuState->closed().publisher() : OsPublisher<bool>().prepend(true);
}
bool BookActionMediator::isHalfSheetPresentationOpen() const { return m_actionMenuState && m_actionMenuState->isHalfSheetPresentationOpen.value(); }
void BookActionMediator::setIsHalfSheetPresentationOpen(bool value)
{
    if (m_actionMenuState)
        m_actionMenuState->isHalfSheetPresentationOpen = value;
}
bool BookActionMediator::isModalPresentationOpen() const { return m_actionMenuState && m_actionMenuState->isModalPresentationOpen.value(); }
void BookActionMediator::setIsModalPresentationOpen(bool value)
{
    if (m_actionMenuState)
        m_actionMenuState->isModalPresentationOpen = value;
}
OsPublisher<bool> BookActionMediator::isModalPresentationOpenPublisher() const
{
    return m_actionMenuState ? m_actionMenuState->isModalPresentationOpen.publisher() : OsPublisher<bool>().prepend(false);
}
OsPublisher<ScrubberState> BookActionMediator::scrubberStatePublisher() const
{
    return m_actionMenuState ? m_actionMenuState->scrubberState().publisher() : OsPublisher<ScrubberState>().prepend(ScrubberState::idle);
}
