#pragma once

#include "ActionMenuHandler.h"
#include "ActionMenuState.h"
#include "BEBookLayoutMode.h"
#include "BookMovementState.h"
#include "OsAnyCancellable.h"
#include "OsConstants.h"
#include "OsDispatch.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "OsPublisher.h"
#include "OsUserDefaultsObservation.h"
#include "ScrubberMarkerController.h"
#include "ScrubberState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ActionMenuDataSource;
class BookAnnotationEntity;
class BookProviding;
class ChapterScrubbingState;
class EngagementInteractorType;
class EngagementManager;
class InfoBarMessaging;
class OrientationLockHandler;
class PageNumberProviding;
class ReadingAnalyticsEventSubmitting;
class ScrubberStatePublisher;

// The reader's safe-area insets, for the menu's views.
class EdgeInsetPublisher : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<EdgeInsetPublisher> create() { return std::shared_ptr<EdgeInsetPublisher>(new EdgeInsetPublisher); }
    OsPublished<OsEdgeInsets> insets { this, OsEdgeInsets {} };

private:
    EdgeInsetPublisher() = default;
};

// The book's annotations, for the menu's views.
class AnnotationChangePublisher : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<AnnotationChangePublisher> create() { return std::shared_ptr<AnnotationChangePublisher>(new AnnotationChangePublisher); }
    OsPublished<std::shared_ptr<BookAnnotationEntity>> bookAnnotationEntity { this, nullptr };

private:
    AnnotationChangePublisher() = default;
};

// How the slider reports one step of a slide.
enum class SliderState { idle, sliding, fineBelow, disabled };

struct SliderChangeEvent {
    SliderState state { SliderState::idle };
    // Where the finger is, as a fraction of the track in reading direction.
    double position { 0 };
    // The slider's value before this slide, 0...1.
    double value { 0 };
    // position minus the fraction where the touch began.
    double delta { 0 };
    bool operator==(SliderChangeEvent const&) const = default;
};

// The observable state of the reader's action menu for one open book: page
// number and count, layout, bookmark, the page view's movement, the
// scrubber, presentation flags and the menu's state machine. It keeps the
// page inside the book and the scrubber with it, writes the info-bar message
// of an open or closed menu, and turns scrubber drags into navigation.
// Main thread, except the snapshot warming on its own queue.
class REActionMenuState : public OsObject, public OsObservableObject {
public:
    static constexpr double scrubPositionDeltaMinimum = 0.01;
    static constexpr char const* chapterAnimationEnabledKey = "kYQTChapterAnimationEnabled";
    static constexpr char const* userDidFirstSwipeToCloseKey = "RDUserDidFirstSwipeToClose";

    static std::shared_ptr<REActionMenuState> create(std::shared_ptr<ActionMenuHandler> actionHandler, std::shared_ptr<ActionMenuDataSource> dataSource,
        std::shared_ptr<PageNumberProviding> pageNumberProvider, std::shared_ptr<InfoBarMessaging> infoBarMessenger,
        std::shared_ptr<ScrubberStatePublisher> scrubberStatePublisher, std::shared_ptr<EngagementManager> engagementManager,
        std::shared_ptr<BookProviding> bookProviderService);
    ~REActionMenuState() override;

    // Passes the menu's actions on only while the menu is open.
    std::shared_ptr<ActionMenuHandler> const& actionHandler() const { return m_actionHandler; }
    std::shared_ptr<ActionMenuDataSource> const& dataSource() const { return m_dataSource; }
    std::shared_ptr<PageNumberProviding> const& pageNumberProvider() const { return m_pageNumberProvider; }
    std::shared_ptr<EngagementManager> const& engagementManager() const { return m_engagementManager; }
    std::shared_ptr<ScrubberStatePublisher> const& scrubberStatePublisher() const { return m_scrubberStatePublisher; }
    std::shared_ptr<EdgeInsetPublisher> const& safeAreaInsetsPublisher() const { return m_safeAreaInsetsPublisher; }
    std::shared_ptr<AnnotationChangePublisher> const& annotationChangePublisher() const { return m_annotationChangePublisher; }
    ScrubberMarkerController& scrubberMarkerController() { return *m_scrubberMarkerController; }
    bool chapterScrubbingAnimationEnabled() const { return m_chapterScrubbingAnimationEnabled; }
    OsDispatchQueueRef const& snapshotQueue() const { return m_snapshotQueue; }

    std::weak_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider;
    std::weak_ptr<ScrubHandler> scrubHandler;
    std::weak_ptr<OrientationLockHandler> orientationLockHandler;
    std::weak_ptr<EngagementInteractorType> engagementProvider;

    // Written freely from outside.
    OsPublished<std::string> chapterTitle { this, "" };
    OsPublished<bool> curlDebugMenuVisible { this, false };
    OsPublished<BEBookLayoutMode> layout { this, BEBookLayoutMode::paged };
    OsPublished<bool> bookmarked { this, false };
    OsPublished<bool> suppressBookmark { this, false };
    OsPublished<bool> isHalfSheetPresentationOpen { this, false };
    OsPublished<bool> isModalPresentationOpen { this, false };
    OsPublished<bool> userDidInteractWithActionMenuItem { this, false };
    OsPublished<bool> isOrientationLocked { this, false };

    // Read through these; written through the setters, which keep the
    // dependent values in step.
    OsPublished<int64_t> const& pageNumber() const { return m_pageNumber; }
    void setPageNumber(int64_t);
    OsPublished<int64_t> const& pageCount() const { return m_pageCount; }
    void setPageCount(int64_t);
    OsPublished<BookMovementState> const& movementState() const { return m_movementState; }
    OsPublished<ScrubberState> const& scrubberState() const { return m_scrubberState; }
    OsPublished<bool> const& closed() const { return m_closed; }
    OsPublished<double> const& scrubberDelta() const { return m_scrubberDelta; }
    OsPublished<double> const& lastScrubberDelta() const { return m_lastScrubberDelta; }
    OsPublished<double> const& scrubberPosition() const { return m_scrubberPosition; }
    void setScrubberPosition(double);
    OsPublished<ActionMenuState> const& state() const { return m_state; }

    void monitorSafeAreaInsets(OsPublisher<OsEdgeInsets> insets);
    void monitorAnnotations(std::shared_ptr<BookAnnotationEntity> current, OsPublisher<std::shared_ptr<BookAnnotationEntity>> changes);

    // Asks the state machine for a new state; a state only scrubbing may
    // enter is logged, stored, and leaves the scrubber idle.
    void transition(ActionMenuState const& requested);
    void updateMenuOpenMessage(bool menuIsOpen);

    bool isScrubbing() const;
    bool isPageScrubbing() const { return m_scrubberState.value().isPaged(); }
    std::shared_ptr<ChapterScrubbingState> chapterScrubbingState() const;
    bool chapterScrubbingEnabled() const { return true; }

    // Position of a page along the scrubber: 0 for page 1, 1 for the last.
    double scrubberPositionForPage(int64_t page) const;

    // Scrubbing.
    void scrubberChanged(ScrubberState const& wanted, SliderChangeEvent const& event);
    int64_t pageForScrubPosition(double position, std::optional<ScrubberState> mode, bool useCurrentPosition);
    int64_t pageAt(double progress);
    double scrubberStartingPosition() const { return scrubberPositionForPage(m_pageNumber.value()); }
    std::pair<ScrubberState, std::shared_ptr<ChapterScrubbingState>> makeChapterScrubbingState();
    void animateChapterScrub(int64_t fromPage, int64_t toPage, bool showOverlay);

    // Menu items.
    std::string contentsProgressTitle() const;
    void toggleOrientationLock();

    // Bumped by every scrub event and every animated jump; a timed step of
    // an older scrub finds it changed and does nothing.
    uint64_t scrubGeneration() const { return m_scrubGeneration; }

private:
    REActionMenuState(std::shared_ptr<ActionMenuHandler>, std::shared_ptr<ActionMenuDataSource>, std::shared_ptr<PageNumberProviding>,
        std::shared_ptr<InfoBarMessaging>, std::shared_ptr<ScrubberStatePublisher>, std::shared_ptr<EngagementManager>, std::shared_ptr<BookProviding>);
    void finishSetUp();

    void pageNumberDidChange();
    void setMovementState(BookMovementState);
    void setClosed(bool);
    void setScrubberState(ScrubberState);
    void setScrubberDelta(double value) { m_scrubberDelta = value; }
    void setLastScrubberDelta(double value) { m_lastScrubberDelta = value; }
    void setState(ActionMenuState);
    void recordMenuInteraction();

    ActionMenuState nextActionMenuState(ScrubberState const& current, ScrubberState const& wanted, int64_t targetPage) const;
    void updateScrubberState(ScrubberState const& wanted, double delta, bool keepingStartingPage);
    std::vector<int64_t> chapterScrubPageIndices() const;
    void replacePageIndices(ChapterScrubbingState&, std::optional<std::vector<int64_t>> list);
    void startChapterScrubAnimation(std::shared_ptr<ChapterScrubbingState>, int64_t fromPage, int64_t toPage, bool showOverlay);
    void warmChapterScrubSnapshots(std::shared_ptr<ChapterScrubbingState>, int64_t toPage, bool showOverlay, uint64_t generation);
    void finishChapterScrubAnimation(bool showOverlay);
    void animatePageScrub(int64_t fromPage, int64_t toPage);
    static double animationDragCoefficient() { return 1; }

    std::shared_ptr<ActionMenuHandler> m_actionHandler;
    std::shared_ptr<ActionMenuDataSource> m_dataSource;
    std::shared_ptr<EdgeInsetPublisher> m_safeAreaInsetsPublisher;
    std::shared_ptr<ScrubberStatePublisher> m_scrubberStatePublisher;
    std::shared_ptr<AnnotationChangePublisher> m_annotationChangePublisher;
    std::shared_ptr<ScrubberMarkerController> m_scrubberMarkerController;
    std::shared_ptr<PageNumberProviding> m_pageNumberProvider;
    std::shared_ptr<EngagementManager> m_engagementManager;
    std::weak_ptr<BookProviding> m_bookProviderService;
    bool m_chapterScrubbingAnimationEnabled { false };
    OsDispatchQueueRef m_snapshotQueue;

    OsPublished<int64_t> m_pageNumber { this, 1 };
    OsPublished<BookMovementState> m_movementState { this, BookMovementState {} };
    OsPublished<int64_t> m_pageCount { this, OsNotFound };
    OsPublished<ScrubberState> m_scrubberState { this, ScrubberState::idle };
    OsPublished<bool> m_closed { this, true };
    OsPublished<double> m_scrubberDelta { this, 0 };
    OsPublished<double> m_lastScrubberDelta { this, 0 };
    std::shared_ptr<InfoBarMessaging> m_infoBarMessenger;
    OsPublished<double> m_scrubberPosition { this, 0 };
    OsPublished<ActionMenuState> m_state { this, ActionMenuState::closed() };
    std::vector<OsAnyCancellable> m_cancellables;
    bool m_userDidFirstSwipeToClose { false };
    OsUserDefaultsObservationRef m_userDidFirstSwipeToCloseObservation;
    uint64_t m_scrubGeneration { 0 };
};
