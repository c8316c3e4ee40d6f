#include "PageMovementController.h"

#include "BETestDriver.h"
#include "EngagementManager.h"
#include "PageCurlControlling.h"
#include "PageScrollController.h"
#include "PageTurnController.h"
#include "ReadingSettingsProviding.h"

std::shared_ptr<PageMovementController> PageMovementController::create(std::shared_ptr<LocationControlling> locationController,
    std::shared_ptr<BETestDriver> testDriver, PageProgressDirection direction, std::shared_ptr<EngagementManager> engagementManager,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, bool isScrolling)
{
    auto paginated = PageTurnController::create(locationController, std::move(testDriver), direction, false, std::move(engagementManager),
        readingSettingsProvider, 0);
    auto scrolling = std::make_shared<PageScrollController>(locationController);
    std::shared_ptr<PageMovementController> controller(
        new PageMovementController(std::move(paginated), std::move(scrolling), std::move(readingSettingsProvider), isScrolling));
    std::weak_ptr<PageMovementController> weak = controller;
    controller->m_cancellables.push_back(controller->m_paginatedController->statePublisher().sink([weak](PageTurnControllerState const& state) {
        auto self = weak.lock();
        if (!self)
            return;
        // Idle first, then dragging: a change of both sends two values.
        bool idle = state.isIdle();
        auto current = self->m_movementStateSubject->value();
        if (idle != current.isIdle) {
            current.isIdle = idle;
            self->m_movementStateSubject->send(current);
        }
        bool dragging = state.isDragging();
        if (dragging != current.isDragging) {
            current.isDragging = dragging;
            self->m_movementStateSubject->send(current);
        }
    }));
    return controller;
}

PageMovementController::PageMovementController(std::shared_ptr<PageTurnController> paginated, std::shared_ptr<PageScrollController> scrolling,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, bool isScrolling)
    : m_paginatedController(std::move(paginated))
    , m_scrollingController(std::move(scrolling))
    , m_readingSettingsProvider(std::move(readingSettingsProvider))
    , m_isScrolling(isScrolling)
    , m_movementStateSubject(OsCurrentValueSubject<PageMovementState>::create(PageMovementState {}))
{
}

void PageMovementController::setScrollContainerHost(std::weak_ptr<ContentScrollContainerHosting> host)
{
    m_scrollingController->setScrollContainerHost(std::move(host));
}

bool PageMovementController::curlStyle() const
{
    return m_readingSettingsProvider && m_readingSettingsProvider->pageTurnStyle() == PageTurnStyle::curl;
}

void PageMovementController::turn(LocationMovement const& movement, bool animated)
{
    if (m_isScrolling) {
        m_scrollingController->move(movement, animated);
        return;
    }
    if (auto curl = m_pageCurlController.lock(); curl && curlStyle()) {
        curl->curl(movement, animated);
        return;
    }
    m_paginatedController->turn(movement, animated);
}

void PageMovementController::turn(SpreadPaginationEntity const& spread, bool animated)
{
    if (m_isScrolling) {
        m_scrollingController->move(spread, animated);
        return;
    }
    if (auto curl = m_pageCurlController.lock(); curl && curlStyle()) {
        curl->curl(spread, animated);
        return;
    }
    m_paginatedController->turn(spread, animated);
}

void PageMovementController::beginDrag(OsPoint translation, OsPoint velocity)
{
    m_paginatedController->dragStarted(translation, velocity);
}

void PageMovementController::updateDrag(OsPoint translation, OsPoint velocity)
{
    m_paginatedController->dragUpdated(translation, velocity);
}

void PageMovementController::endDrag(OsPoint translation, OsPoint velocity, bool success)
{
    m_paginatedController->dragEnded(translation, velocity, success);
}
