#pragma once

#include "LocationControlling.h"
#include "OsAnyCancellable.h"
#include "OsCurrentValueSubject.h"
#include "PageProgressDirection.h"

#include <memory>
#include <vector>

class BETestDriver;
class EngagementManager;
class PageCurlControlling;
class PageScrollController;
class PageTurnController;
class ReadingSettingsProviding;

// The one entry through which the reader turns pages: turns go to the
// scroll controller while scrolling, to the curl controller in the curl
// style while one exists, else to the page-turn controller; drags always go
// to the page-turn controller. Publishes whether pages rest or are dragged.
// Main thread only.
class PageMovementController : public PageTurnControlling, public std::enable_shared_from_this<PageMovementController> {
public:
    static std::shared_ptr<PageMovementController> create(std::shared_ptr<LocationControlling>, std::shared_ptr<BETestDriver>,
        PageProgressDirection, std::shared_ptr<EngagementManager>, std::shared_ptr<ReadingSettingsProviding>, bool isScrolling = false);

    std::shared_ptr<PageTurnController> const& paginatedController() const { return m_paginatedController; }
    std::shared_ptr<PageScrollController> const& scrollingController() const { return m_scrollingController; }
    std::shared_ptr<PageCurlControlling> pageCurlController() const { return m_pageCurlController.lock(); }
    void setPageCurlController(std::weak_ptr<PageCurlControlling> controller) { m_pageCurlController = std::move(controller); }
    bool isScrolling() const { return m_isScrolling; }
    void setIsScrolling(bool value) { m_isScrolling = value; }

    // PageTurnControlling.
    void setCollaborator(std::weak_ptr<void>) override { }
    void setScrollContainerHost(std::weak_ptr<ContentScrollContainerHosting>) override;
    PageMovementState movementState() const override { return m_movementStateSubject->value(); }
    OsPublisher<PageMovementState> movementStatePublisher() const override { return m_movementStateSubject->eraseToAnyPublisher(); }
    using PageTurnControlling::turn;
    void turn(LocationMovement const&, bool animated) override;
    void turn(SpreadPaginationEntity const&, bool animated) override;
    void beginDrag(OsPoint translation, OsPoint velocity) override;
    void updateDrag(OsPoint translation, OsPoint velocity) override;
    void endDrag(OsPoint translation, OsPoint velocity, bool success) override;

private:
    PageMovementController(std::shared_ptr<PageTurnController>, std::shared_ptr<PageScrollController>, std::shared_ptr<ReadingSettingsProviding>,
        bool isScrolling);
    bool curlStyle() const;

    std::shared_ptr<PageTurnController> m_paginatedController;
    std::shared_ptr<PageScrollController> m_scrollingController;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::vector<OsAnyCancellable> m_cancellables;
    std::weak_ptr<PageCurlControlling> m_pageCurlController;
    bool m_isScrolling;
    std::shared_ptr<OsCurrentValueSubject<PageMovementState>> m_movementStateSubject;
};
