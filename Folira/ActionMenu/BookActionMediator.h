#pragma once

#include "ActionMenuHandler.h"
#include "ActionMenuStateProviding.h"
#include "OrientationLockHintViewModel.h"
#include "OsAnyCancellable.h"
#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BookContentLayoutProviderProviding;
class BookReaderStateManager;
class Location;
class LocationControlling;
class LocationProviding;
class PageTurnControlling;
class Paginating;
class REActionMenuState;

// Connects the reader's action-menu state to the open book: it moves the
// book when the scrubber asks (page by page, to a chapter position, to a
// page), locks and unlocks the orientation, keeps the state's page, chapter,
// page count, layout, bookmark and lock flags in step with the book, and
// hands the state's presentation flags to the reader shell. Main thread.
class BookActionMediator : public OsObject, public ScrubHandler, public OrientationLockHandler, public ActionMenuStateProviding {
public:
    // The current page number comes from the action menu's state; a flip
    // from one page to another is the menu's animation.
    using CurrentPageNumber = std::function<int64_t()>;
    using Flip = std::function<void(int64_t from, int64_t to)>;

    // Made with the current-location controller only: jumps go through the
    // given page number and flip. The mediator registers itself there.
    static std::shared_ptr<BookActionMediator> create(std::shared_ptr<LocationControlling>, CurrentPageNumber, Flip);
    // The full mediator of an open book.
    static std::shared_ptr<BookActionMediator> create(std::shared_ptr<REActionMenuState> actionMenuState, std::shared_ptr<Paginating> paginationService,
        std::shared_ptr<LocationProviding> currentLocationProvider, std::shared_ptr<LocationControlling> currentLocationController,
        std::shared_ptr<BookReaderStateManager> orientationLockHandler, std::shared_ptr<PageTurnControlling> pageTurnController,
        std::shared_ptr<BookContentLayoutProviderProviding> contentLayoutProviderProviding);

    // One page away is a spread turn; farther away the state's animated
    // chapter scrub (without its overlay); the page shown, nothing.
    void jumpToPageNumber(int64_t pageNumber);
    void animateToPageNumber(int64_t pageNumber) { jumpToPageNumber(pageNumber); }
    std::shared_ptr<REActionMenuState> const& actionMenuState() const { return m_actionMenuState; }

    // ScrubHandler
    void chapterScrubTo(double progress, bool refresh) override;
    void chapterScrubToPageNumber(int64_t pageNumber, bool refresh) override;
    void pageScrubTo(int64_t pageNumber) override;
    // OrientationLockHandler
    void lockToPortrait() override;
    void unlock() override;
    // ActionMenuStateProviding
    bool userDidInteractWithActionMenuItem() const override;
    void setUserDidInteractWithActionMenuItem(bool) override;
    bool closed() const override;
    void setClosed(bool) override;
    OsPublisher<bool> closedPublisher() const override;
    bool isHalfSheetPresentationOpen() const override;
    void setIsHalfSheetPresentationOpen(bool) override;
    bool isModalPresentationOpen() const override;
    void setIsModalPresentationOpen(bool) override;
    OsPublisher<bool> isModalPresentationOpenPublisher() const override;
    OsPublisher<ScrubberState> scrubberStatePublisher() const override;

private:
    BookActionMediator(std::shared_ptr<LocationControlling>, CurrentPageNumber, Flip);
    void subscribe();
    void updatePage(Location const&);
    void updateBookmark(Location const&);
    void performMove(int64_t pageNumber, Location const&);

    std::shared_ptr<REActionMenuState> m_actionMenuState;
    std::shared_ptr<Paginating> m_paginationService;
    std::shared_ptr<LocationProviding> m_currentLocationProvider;
    std::shared_ptr<LocationControlling> m_locationController;
    std::shared_ptr<BookReaderStateManager> m_orientationLockHandler;
    std::shared_ptr<PageTurnControlling> m_pageTurnController;
    std::weak_ptr<BookContentLayoutProviderProviding> m_contentLayoutProviderProviding;
    std::vector<OsAnyCancellable> m_cancellables;
    CurrentPageNumber m_currentPageNumber;
    Flip m_flip;
};
