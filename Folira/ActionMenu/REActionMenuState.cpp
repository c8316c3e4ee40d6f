#include "REActionMenuState.h"

#include "ActionMenuDataSource.h"
#include "ActionMenuLogText.h"
#include "BookEntityType.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "ChapterScrubbingState.h"
#include "EngagementManager.h"
#include "InfoBarModule.h"
#include "OrientationLockHintViewModel.h"
#include "OsBundle.h"
#include "OsLog.h"
#include "OsUserDefaults.h"
#include "ReadingAnalyticsEventSubmitting.h"
#include "ScrubberStatePublisher.h"
#include "SessionDonor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace REActionMenuStateDetail {

OsLog const& menuStateLog()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "Folira/REActionMenuState");
    return *log;
}

OsDuration menuStateSeconds(double value)
{
    return std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(value));
}

std::string menuStateLocalized(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "");
}

// The number of pictures of a chapter-scrub strip: one for no movement,
// else one per ten pages travelled, at most seven.
int64_t menuStateAnimationSteps(BookMovementState const& movement)
{
    auto distance = [](int64_t start, int64_t end) { return std::min<int64_t>(std::llabs(end - start) / 10, 6) + 1; };
    if (auto* m = std::get_if<BookMovementState::Flipping>(&movement.value))
        return distance(m->startPage, m->endPage);
    if (auto* m = std::get_if<BookMovementState::PageScrubbing>(&movement.value))
        return distance(m->startPage, m->endPage);
    if (auto* m = std::get_if<BookMovementState::ChapterScrubbing>(&movement.value))
        return distance(m->startPage, m->endPage);
    return 1;
}

std::optional<std::pair<int64_t, int64_t>> menuStateMovementPages(BookMovementState const& movement)
{
    if (auto* m = std::get_if<BookMovementState::Flipping>(&movement.value))
        return std::pair { m->startPage, m->endPage };
    if (auto* m = std::get_if<BookMovementState::PageScrubbing>(&movement.value))
        return std::pair { m->startPage, m->endPage };
    if (auto* m = std::get_if<BookMovementState::ChapterScrubbing>(&movement.value))
        return std::pair { m->startPage, m->endPage };
    return std::nullopt;
}

// Passes the menu's actions to the reader while the gate allows them; the
// reader's handler is not kept alive by it.
class GatedActionHandler : public ActionMenuHandler {
public:
    std::weak_ptr<ActionMenuHandler> actionHandler;
    std::function<bool()> shouldPerformAction { [] { return false; } };

    void showLibrary() override
    {
        if (auto handler = actionHandler.lock())
            handler->showLibrary();
    }
    void showSearchFocussingSearchField(bool focus) override
    {
        if (auto handler = gated())
            handler->showSearchFocussingSearchField(focus);
    }
    void showTableOfContents() override
    {
        if (auto handler = gated())
            handler->showTableOfContents();
    }
    void showBookmarks() override
    {
        if (auto handler = gated())
            handler->showBookmarks();
    }
    void showSettings() override
    {
        if (auto handler = gated())
            handler->showSettings();
    }
    void shareBook() override
    {
        if (auto handler = gated())
            handler->shareBook();
    }
    void toggleBookmarkAndDismissActionMenu() override
    {
        if (auto handler = gated())
            handler->toggleBookmarkAndDismissActionMenu();
    }
    void updateSampleHeaderHeight(OsFloat height) override
    {
        if (auto handler = actionHandler.lock())
            handler->updateSampleHeaderHeight(height);
    }
    bool rdaxCanChapterScrubGoingForward(bool forward) override
    {
        auto handler = actionHandler.lock();
        return handler && handler->rdaxCanChapterScrubGoingForward(forward);
    }
    void rdaxChapterScrubGoingForward(bool forward) override
    {
        if (auto handler = actionHandler.lock())
            handler->rdaxChapterScrubGoingForward(forward);
    }

private:
    std::shared_ptr<ActionMenuHandler> gated() const
    {
        if (!shouldPerformAction || !shouldPerformAction())
            return nullptr;
        return actionHandler.lock();
    }
};

} // namespace REActionMenuStateDetail

using namespace REActionMenuStateDetail;

REActionMenuState::REActionMenuState(std::shared_ptr<ActionMenuHandler> actionHandler, std::shared_ptr<ActionMenuDataSource> dataSource,
    std::shared_ptr<PageNumberProviding> pageNumberProvider, std::shared_ptr<InfoBarMessaging> infoBarMessenger,
    std::shared_ptr<ScrubberStatePublisher> scrubberStatePublisher, std::shared_ptr<EngagementManager> engagementManager,
    std::shared_ptr<BookProviding> bookProviderService)
    : m_dataSource(std::move(dataSource))
    , m_safeAreaInsetsPublisher(EdgeInsetPublisher::create())
    , m_scrubberStatePublisher(std::move(scrubberStatePublisher))
    , m_annotationChangePublisher(AnnotationChangePublisher::create())
    , m_scrubberMarkerController(std::make_shared<ScrubberMarkerController>())
    , m_pageNumberProvider(std::move(pageNumberProvider))
    , m_engagementManager(std::move(engagementManager))
    , m_bookProviderService(bookProviderService)
    , m_chapterScrubbingAnimationEnabled(OsUserDefaults::standardUserDefaults()->boolForKey(chapterAnimationEnabledKey))
    , m_snapshotQueue(OsDispatchQueue::createSerial("ChapterScrubSnapshotWarming", OsQoSClass::UserInitiated))
    , m_infoBarMessenger(std::move(infoBarMessenger))
{
    // Until the state is fully made, the gate refuses everything.
    auto gated = std::make_shared<GatedActionHandler>();
    gated->actionHandler = actionHandler;
    m_actionHandler = gated;
    if (!m_scrubberStatePublisher)
        m_scrubberStatePublisher = ScrubberStatePublisher::create(nullptr);
}

std::shared_ptr<REActionMenuState> REActionMenuState::create(std::shared_ptr<ActionMenuHandler> actionHandler,
    std::shared_ptr<ActionMenuDataSource> dataSource, std::shared_ptr<PageNumberProviding> pageNumberProvider,
    std::shared_ptr<InfoBarMessaging> infoBarMessenger, std::shared_ptr<ScrubberStatePublisher> scrubberStatePublisher,
    std::shared_ptr<EngagementManager> engagementManager, std::shared_ptr<BookProviding> bookProviderService)
{
    auto state = std::shared_ptr<REActionMenuState>(new REActionMenuState(std::move(actionHandler), std::move(dataSource),
        std::move(pageNumberProvider), std::move(infoBarMessenger), std::move(scrubberStatePublisher), std::move(engagementManager),
        std::move(bookProviderService)));
    state->finishSetUp();
    return state;
}

void REActionMenuState::finishSetUp()
{
    std::weak_ptr<REActionMenuState> weak = sharedAs<REActionMenuState>();
    static_cast<GatedActionHandler&>(*m_actionHandler).shouldPerformAction = [weak] {
        auto self = weak.lock();
        return self && !self->m_closed.value();
    };
    m_userDidFirstSwipeToCloseObservation = OsUserDefaults::standardUserDefaults()->addObserver(userDidFirstSwipeToCloseKey, true,
        [weak](std::string const&, OsValue const& newValue, OsValue const&) {
            auto self = weak.lock();
            if (!self || newValue.isNull())
                return;
            self->m_userDidFirstSwipeToClose = newValue.boolValue();
        });
}

REActionMenuState::~REActionMenuState()
{
    for (auto& cancellable : m_cancellables)
        cancellable.cancel();
    m_cancellables.clear();
    if (m_userDidFirstSwipeToCloseObservation)
        m_userDidFirstSwipeToCloseObservation->invalidate();
}

void REActionMenuState::monitorSafeAreaInsets(OsPublisher<OsEdgeInsets> insets)
{
    std::weak_ptr<REActionMenuState> weak = sharedAs<REActionMenuState>();
    m_cancellables.push_back(insets.sink([weak](OsEdgeInsets const& value) {
        if (auto self = weak.lock())
            self->m_safeAreaInsetsPublisher->insets = value;
    }));
}

void REActionMenuState::monitorAnnotations(std::shared_ptr<BookAnnotationEntity> current, OsPublisher<std::shared_ptr<BookAnnotationEntity>> changes)
{
    m_annotationChangePublisher->bookAnnotationEntity = std::move(current);
    std::weak_ptr<REActionMenuState> weak = sharedAs<REActionMenuState>();
    m_cancellables.push_back(changes.receiveOn(OsDispatchQueue::main()).sink([weak](std::shared_ptr<BookAnnotationEntity> const& entity) {
        if (auto self = weak.lock())
            self->m_annotationChangePublisher->bookAnnotationEntity = entity;
    }));
}

// ---- observed properties ---------------------------------------------------

double REActionMenuState::scrubberPositionForPage(int64_t page) const
{
    int64_t count = m_pageCount.value();
    if (count < 1 || count == OsNotFound || page < 1 || page > count || count == 1)
        return 0;
    return double(page - 1) / double(count - 1);
}

void REActionMenuState::setPageNumber(int64_t value)
{
    m_pageNumber = value;
    pageNumberDidChange();
}

void REActionMenuState::pageNumberDidChange()
{
    int64_t page = m_pageNumber.value();
    int64_t count = m_pageCount.value();
    if (count == OsNotFound) {
        menuStateLog().debug("Skipping update as we don't have a page count yet.");
        return;
    }
    if (page == OsNotFound) {
        menuStateLog().error("Cannot update scrubber with invalid pageNumber: {}", page);
        return;
    }
    // Pages count from 1: page 0 is no more a page than -3 is.
    if (page < 1) {
        menuStateLog().error("Cannot allow page number below 1, clamping to 1");
        setPageNumber(1);
        return;
    }
    if (page > count) {
        menuStateLog().info("Clamping high page number {} to pageCount {}", page, count);
        setPageNumber(count);
        return;
    }
    auto const& state = m_state.value();
    bool pageScrubbingInFlight = (state.is<ActionMenuState::FlippingToPage>() || state.is<ActionMenuState::Scrubbing>())
        && m_scrubberState.value().isPaged();
    bool follows = !pageScrubbingInFlight;
    menuStateLog().debug("pageNumber set to {} {}", page, follows ? "updating scrubber" : "");
    if (follows)
        setScrubberPosition(scrubberPositionForPage(page));
    updateMenuOpenMessage(!m_closed.value());
}

void REActionMenuState::setPageCount(int64_t value)
{
    int64_t old = m_pageCount.value();
    m_pageCount = value;
    if (old == value)
        return;
    m_scrubberMarkerController->pageCount = value;
    menuStateLog().debug("Got Page Count {}.  (Current pageNumber is {}", value, m_pageNumber.value());
    setPageNumber(m_pageNumber.value());
}

void REActionMenuState::setMovementState(BookMovementState value)
{
    auto old = m_movementState.value();
    m_movementState = value;
    menuStateLog().debug("MovementState moving from {} to {}", old.description(), value.description());
}

void REActionMenuState::setScrubberPosition(double value)
{
    m_scrubberPosition = value;
    menuStateLog().debug("Scrubber position set to {}", value);
}

void REActionMenuState::setClosed(bool value)
{
    if (value != m_closed.value())
        updateMenuOpenMessage(!value);
    m_closed = value;
}

void REActionMenuState::setScrubberState(ScrubberState value)
{
    m_scrubberState = value;
    m_scrubberStatePublisher->scrubberState = value;
}

void REActionMenuState::setState(ActionMenuState value)
{
    auto current = m_state.value();
    bool newScrubbing = value.is<ActionMenuState::FlippingToPage>() || value.is<ActionMenuState::Scrubbing>();
    bool currentScrubbing = current.is<ActionMenuState::FlippingToPage>() || current.is<ActionMenuState::Scrubbing>();
    if (newScrubbing && !currentScrubbing)
        setScrubberState(makeChapterScrubbingState().first);
    else if (!newScrubbing && currentScrubbing)
        setScrubberState(ScrubberState::idle);
    menuStateLog().debug("moving to state {} with scrubber state {} and movementState {}", value.description(), m_scrubberState.value().description(),
        m_movementState.value().description());
    m_state = value;
    recordMenuInteraction();
}

void REActionMenuState::recordMenuInteraction()
{
    auto const& state = m_state.value();
    if (state.isOpen() || state.isClosed()) {
        if (m_engagementManager)
            m_engagementManager->reportReadingEvent("readingMenuInteraction", OsDictionary { { "Action", OsValue(state.isOpen() ? "open" : "close") } });
    }
    auto movement = m_movementState.value();
    if (auto* m = std::get_if<BookMovementState::PageScrubbing>(&movement.value))
        setClosed(!m->showOverlay);
    else if (auto* m = std::get_if<BookMovementState::ChapterScrubbing>(&movement.value))
        setClosed(!m->showOverlay);
    else if (std::holds_alternative<BookMovementState::Flipping>(movement.value))
        setClosed(true);
    else
        setClosed(state.isClosed());
    if (state.isClosed() && !userDidInteractWithActionMenuItem.value() && !m_userDidFirstSwipeToClose && m_infoBarMessenger)
        m_infoBarMessenger->showTimedMessage(InfoBar::Content::plainText(menuStateLocalized("Swipe to close"), true, true, std::nullopt, false));
    if (state.isClosed())
        userDidInteractWithActionMenuItem = false;
}

// ---- menu ------------------------------------------------------------------

void REActionMenuState::updateMenuOpenMessage(bool menuIsOpen)
{
    auto provider = m_bookProviderService.lock();
    if (!provider || !m_infoBarMessenger)
        return;
    auto book = provider->bookEntity();
    if (menuIsOpen) {
        std::optional<std::string> pagesLeft;
        int64_t page = m_pageNumber.value();
        int64_t count = m_pageCount.value();
        if (page != OsNotFound && count != OsNotFound && m_dataSource)
            pagesLeft = m_dataSource->pagesRemainingInChapterStringAfterPage(page);
        if (pagesLeft) {
            m_infoBarMessenger->showPersistentMessage(InfoBar::Content::plainText(*pagesLeft, true, false, std::nullopt, true));
            return;
        }
    }
    auto mode = layout.value();
    if (mode == BEBookLayoutMode::paged || mode == BEBookLayoutMode::horizontalScroll)
        m_infoBarMessenger->showPersistentMessage(InfoBar::Content::titleText(book ? book->titleOrSampleTitle() : std::string(), false, false, true));
    else
        m_infoBarMessenger->removePersistentMessage();
}

void REActionMenuState::transition(ActionMenuState const& requested)
{
    if (requested == m_state.value())
        return;
    if (requested.is<ActionMenuState::TableOfContents>()) {
        setMovementState({});
        setScrubberState(ScrubberState::idle);
        setScrubberDelta(0);
        m_actionHandler->showTableOfContents();
        return;
    }
    if (requested.isClosed() && m_state.value().isAnimatingChapterScrub()) {
        if (auto pages = menuStateMovementPages(m_movementState.value())) {
            setMovementState({});
            setPageNumber(pages->second);
        }
    }
    setState(requested);
    if (requested.isClosed() || requested.isOpen()) {
        setScrubberState(ScrubberState::idle);
    } else if (requested.is<ActionMenuState::Scrubbing>()) {
        setScrubberState(makeChapterScrubbingState().first);
    } else {
        menuStateLog().error("Cannot transition directly to {}", requested.description());
        setScrubberState(ScrubberState::idle);
    }
    setScrubberDelta(0);
}

bool REActionMenuState::isScrubbing() const
{
    auto const& state = m_state.value();
    return state.isAnimatingChapterScrub() || state.isScrubbing();
}

std::shared_ptr<ChapterScrubbingState> REActionMenuState::chapterScrubbingState() const
{
    auto scrubber = m_scrubberState.value();
    if (scrubber.isChapter())
        return scrubber.chapterScrubbingState;
    return m_state.value().chapterScrubbingState();
}

std::string REActionMenuState::contentsProgressTitle() const
{
    double position = m_scrubberPosition.value();
    // Whole percent, truncated: 0.999 reads 99.
    auto percent = int64_t(std::clamp(std::isfinite(position) ? position : 0.0, 0.0, 1.0) * 100);
    auto format = menuStateLocalized("Contents • %d%%");
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%d") == 0) {
            text += std::to_string(percent);
            ++i;
        } else if (format.compare(i, 2, "%%") == 0) {
            text += '%';
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

void REActionMenuState::toggleOrientationLock()
{
    if (m_engagementManager) {
        if (auto donor = std::dynamic_pointer_cast<SessionDonor>(m_engagementManager->manager()->donor(SessionDonor::donorType))) {
            if (!donor->everUsedOrientationLockMenuButton()) {
                donor->setEverUsedOrientationLockMenuButton(true);
                donor->propertyDidChange(*donor, donor->everUsedOrientationLockMenuButtonAppConfig());
            }
        }
    }
    std::string word;
    auto handler = orientationLockHandler.lock();
    if (isOrientationLocked.value()) {
        if (handler)
            handler->unlock();
        word = menuStateLocalized("Off");
    } else {
        if (handler)
            handler->lockToPortrait();
        word = menuStateLocalized("On");
    }
    if (m_infoBarMessenger)
        m_infoBarMessenger->showTimedMessage(InfoBar::Content::action(menuStateLocalized("Portrait Orientation Lock"), word, false));
}

// ---- scrubbing ---------------------------------------------------------------

int64_t REActionMenuState::pageAt(double progress)
{
    if (m_pageCount.value() == OsNotFound)
        return 1;
    double x = std::isfinite(progress) ? progress : 0.0;
    int64_t page = m_dataSource ? m_dataSource->pageNumberForProgress(x) : 1;
    menuStateLog().debug("scrubbing value {} is page {}", actionMenuFixed4(x), page);
    return page;
}

int64_t REActionMenuState::pageForScrubPosition(double position, std::optional<ScrubberState> mode, bool useCurrentPosition)
{
    ScrubberState m = mode.value_or(m_scrubberState.value());
    double x = useCurrentPosition ? m_scrubberPosition.value() : position;
    if (!std::isfinite(x))
        x = 0;
    if (m.isPaged()) {
        int64_t page = m_scrubberMarkerController->pageForScrubberPosition(x);
        auto range = m_scrubberMarkerController->markerPageRange;
        menuStateLog().debug("page scrub position {} produces page {} (in range {} starting page {}", actionMenuFixed4(x), page,
            std::to_string(range.lower) + "..." + std::to_string(range.upper), m.startingPageNumber);
        return page;
    }
    if (m.isIdle())
        menuStateLog().error("We should not be in idle state while scrubbing. Treating as Chapter scrub");
    int64_t page = pageAt(x);
    menuStateLog().debug("chapter scrub position {} produces page {} (pageCount {})", actionMenuFixed4(x), page, m_pageCount.value());
    return page;
}

ActionMenuState REActionMenuState::nextActionMenuState(ScrubberState const& current, ScrubberState const& wanted, int64_t targetPage) const
{
    int64_t page = m_pageNumber.value();
    if (wanted.isPaged()) {
        if (page != targetPage)
            return ActionMenuState::flippingToPage();
        if (current.isPaged() && m_state.value().is<ActionMenuState::FlippingToPage>())
            return ActionMenuState::flippingToPage();
        return ActionMenuState::scrubbing();
    }
    if (wanted.isChapter())
        return ActionMenuState::scrubbing();
    if (current.isChapter() && current.chapterScrubbingState && page != targetPage)
        return ActionMenuState::preparingChapterScrubAnimation(current.chapterScrubbingState);
    return ActionMenuState::open();
}

void REActionMenuState::updateScrubberState(ScrubberState const& wanted, double delta, bool keepingStartingPage)
{
    if (wanted.isChapter()) {
        setScrubberDelta(delta);
        setScrubberState(wanted);
    } else if (wanted.isIdle()) {
        setScrubberDelta(0);
        setScrubberState(ScrubberState::idle);
    } else {
        setScrubberDelta(delta);
        setScrubberState(keepingStartingPage ? wanted : ScrubberState::makePaged(m_scrubberState.value(), m_pageNumber.value()));
    }
    menuStateLog().debug("updated scrubberState is {}", m_scrubberState.value().description());
}

void REActionMenuState::scrubberChanged(ScrubberState const& wanted, SliderChangeEvent const& event)
{
    // A new event makes every timed step of earlier scrubs stale.
    ++m_scrubGeneration;
    ScrubberState current = m_scrubberState.value();
    userDidInteractWithActionMenuItem = true;

    if (event.state == SliderState::sliding && m_engagementManager) {
        if (auto donor = std::dynamic_pointer_cast<SessionDonor>(m_engagementManager->manager()->donor(SessionDonor::donorType))) {
            if (!donor->everUsedReadingScrubber()) {
                donor->setEverUsedReadingScrubber(true);
                donor->propertyDidChange(*donor, donor->everUsedReadingScrubberAppConfig());
            }
        }
    }

    bool enteringPageScrubbing = !current.isPaged() && wanted.isPaged();
    ScrubberState effective = current;
    if (current.isPaged())
        effective = wanted.isIdle() ? current : wanted;
    else if (wanted.isChapter())
        effective = wanted;

    double value = std::isfinite(event.value) ? event.value : 0.0;
    double sum = value + event.delta;
    double target = std::isnan(sum) ? 0.0 : std::clamp(sum, 0.0, 1.0);
    double snappedDelta = target - value;
    double fingerPosition = std::isfinite(event.position) ? event.position : 0.0;
    menuStateLog().debug("scrub received position {} delta {} value: {} producing targetValue {} snappedDelta: {}", fingerPosition, actionMenuFixed4(event.delta),
        actionMenuFixed4(event.value), actionMenuFixed4(target), actionMenuFixed4(snappedDelta));

    int64_t targetPage;
    if (effective.isChapter())
        targetPage = pageForScrubPosition(target, current.isIdle() ? wanted : current, false);
    else
        targetPage = pageForScrubPosition(fingerPosition, effective, false);

    if (enteringPageScrubbing)
        m_scrubberMarkerController->updateMarkerPageRange(targetPage, m_scrubberPosition.value());

    ActionMenuState next = nextActionMenuState(current, wanted, targetPage);
    menuStateLog().debug("previousState: {} nextState: {}", m_state.value().description(), next.description());
    bool nextIsScrubbing = next.is<ActionMenuState::FlippingToPage>() || next.is<ActionMenuState::Scrubbing>();

    if ((!wanted.isPaged() && !effective.isPaged()) || enteringPageScrubbing) {
        bool refresh = !(nextIsScrubbing && !enteringPageScrubbing);
        double moved = std::fabs(target - scrubberPositionForPage(m_pageNumber.value()));
        menuStateLog().debug("scrub new position is {} for a delta of {}", actionMenuFixed4(target), actionMenuFixed4(moved));
        if (!nextIsScrubbing && moved <= scrubPositionDeltaMinimum) {
            setState(ActionMenuState::open());
            setScrubberState(ScrubberState::idle);
            setMovementState({});
            return;
        }
        setScrubberPosition(target);
        if (auto handler = scrubHandler.lock())
            handler->chapterScrubTo(target, refresh);
        updateScrubberState(wanted, snappedDelta, enteringPageScrubbing);
        setMovementState({ BookMovementState::ChapterScrubbing { m_pageNumber.value(), targetPage, true } });
        auto strip = next.is<ActionMenuState::PreparingChapterScrubAnimation>() ? next.chapterScrubbingState() : nullptr;
        if (strip)
            replacePageIndices(*strip, std::nullopt);
        if (m_scrubberState.value().isIdle()) {
            if (auto analytics = analyticsProvider.lock())
                analytics->submit({ ReadingAnalyticsEvent::ScrubEvent { m_pageNumber.value(), targetPage, m_pageCount.value() } });
            if (strip)
                startChapterScrubAnimation(strip, m_pageNumber.value(), targetPage, true);
            else
                menuStateLog().error("We must have the chapter scrubbing state here");
        }
    } else {
        int64_t old = m_pageNumber.value();
        setPageNumber(targetPage);
        setScrubberPosition(nextIsScrubbing ? target : scrubberPositionForPage(m_pageNumber.value()));
        if (auto handler = scrubHandler.lock())
            handler->pageScrubTo(m_pageNumber.value());
        updateScrubberState(wanted, snappedDelta, false);
        if (old == targetPage) {
            setMovementState({});
            setClosed(m_state.value().isClosed());
        } else {
            animatePageScrub(old, targetPage);
        }
    }
    setState(next);
    setLastScrubberDelta(snappedDelta);
}

std::vector<int64_t> REActionMenuState::chapterScrubPageIndices() const
{
    if (!m_chapterScrubbingAnimationEnabled)
        return {};
    auto movement = m_movementState.value();
    int64_t start = m_pageNumber.value();
    int64_t end = start;
    if (auto pages = menuStateMovementPages(movement))
        end = pages->second;
    bool spread = m_dataSource && m_dataSource->isSpread();
    bool rightToLeft = m_dataSource && m_dataSource->isRightToLeft();
    return ChapterScrubbingState::makePageIndeces(start, end, menuStateAnimationSteps(movement), spread, rightToLeft);
}

std::pair<ScrubberState, std::shared_ptr<ChapterScrubbingState>> REActionMenuState::makeChapterScrubbingState()
{
    auto list = chapterScrubPageIndices();
    auto published = m_scrubberStatePublisher->scrubberState.value();
    if (published.isChapter() && published.chapterScrubbingState) {
        auto strip = published.chapterScrubbingState;
        replacePageIndices(*strip, list);
        return { ScrubberState::chapter(strip), strip };
    }
    auto strip = ChapterScrubbingState::create(m_dataSource, list, m_scrubberStatePublisher->makeSnapshotView());
    return { ScrubberState::chapter(strip), strip };
}

void REActionMenuState::replacePageIndices(ChapterScrubbingState& strip, std::optional<std::vector<int64_t>> list)
{
    auto fresh = list ? std::move(*list) : chapterScrubPageIndices();
    auto old = strip.pageIndeces.value();
    bool same = fresh == old;
    strip.pageIndeces = fresh;
    auto pages = menuStateMovementPages(m_movementState.value()).value_or(std::pair<int64_t, int64_t> { -1, -1 });
    if (same) {
        menuStateLog().debug("reusing indeces: {}. start {} endPage: {} rejected newIndeces: {}", describePageList(old), pages.first, pages.second,
            describePageList(fresh));
        return;
    }
    menuStateLog().debug("replacing indeces was: {}). start {} endPage: {} new: {}", describePageList(old), pages.first, pages.second, describePageList(fresh));
    strip.pageImageLoaders = ChapterScrubbingState::reconciledLoaders(strip.pageImageLoaders, fresh, m_dataSource);
}

void REActionMenuState::startChapterScrubAnimation(std::shared_ptr<ChapterScrubbingState> strip, int64_t fromPage, int64_t toPage, bool showOverlay)
{
    if (fromPage == toPage) {
        finishChapterScrubAnimation(showOverlay);
        return;
    }
    std::weak_ptr<REActionMenuState> weak = sharedAs<REActionMenuState>();
    uint64_t generation = m_scrubGeneration;
    m_snapshotQueue->async([weak, strip = std::move(strip), toPage, showOverlay, generation] {
        if (auto self = weak.lock())
            self->warmChapterScrubSnapshots(strip, toPage, showOverlay, generation);
    });
}

void REActionMenuState::warmChapterScrubSnapshots(std::shared_ptr<ChapterScrubbingState> strip, int64_t toPage, bool showOverlay, uint64_t generation)
{
    // On the warming queue: only the data source and the strip's list, which
    // is not changed while this scrub is current, are read here.
    auto group = OsDispatchGroup::create();
    for (auto page : strip->pageIndeces.value()) {
        menuStateLog().debug("Want snapshot for page {}", page);
        group->enter();
        if (!m_dataSource) {
            group->leave();
            continue;
        }
        m_dataSource->snapshotImageForPage(page, [](std::shared_ptr<OsOperation>) { }, [group, page](std::optional<OsImage>) {
            menuStateLog().debug("Prepared snapshot for page {}", page);
            group->leave();
        });
    }
    if (group->wait(OsDispatchTimeout::after(menuStateSeconds(1.0))))
        menuStateLog().debug("All snapshots ready");
    else
        menuStateLog().debug("Timeout waiting for snapshots");
    std::weak_ptr<REActionMenuState> weak = sharedAs<REActionMenuState>();
    OsDispatchQueue::main()->async([weak, toPage, showOverlay, generation] {
        auto self = weak.lock();
        if (!self || self->m_scrubGeneration != generation)
            return;
        self->setPageNumber(toPage);
        int64_t steps = menuStateAnimationSteps(self->m_movementState.value());
        double k = animationDragCoefficient();
        double delay = (k * 0.55 + double(steps) * 0.05) * k;
        OsDispatchQueue::main()->after(menuStateSeconds(delay), [self, showOverlay, generation] {
            if (self->m_scrubGeneration != generation)
                return;
            self->finishChapterScrubAnimation(showOverlay);
        });
    });
}

void REActionMenuState::finishChapterScrubAnimation(bool showOverlay)
{
    setMovementState({});
    if (!m_state.value().isClosed())
        setState(showOverlay ? ActionMenuState::open() : ActionMenuState::closed());
    if (!showOverlay)
        setScrubberState(ScrubberState::idle);
}

void REActionMenuState::animateChapterScrub(int64_t fromPage, int64_t toPage, bool showOverlay)
{
    uint64_t generation = ++m_scrubGeneration;
    setScrubberPosition(scrubberPositionForPage(toPage));
    if (auto handler = scrubHandler.lock())
        handler->chapterScrubToPageNumber(toPage, true);
    double distance = scrubberPositionForPage(std::llabs(toPage - fromPage));
    if (toPage < fromPage)
        distance = -distance;
    setScrubberDelta(distance);
    setLastScrubberDelta(distance);
    setMovementState({ BookMovementState::ChapterScrubbing { fromPage, toPage, showOverlay } });
    setState(ActionMenuState::scrubbing());
    auto [value, strip] = makeChapterScrubbingState();
    setScrubberState(value);
    auto self = sharedAs<REActionMenuState>();
    OsDispatchQueue::main()->after(menuStateSeconds(0.1), [self, strip, fromPage, toPage, showOverlay, generation] {
        if (self->m_scrubGeneration != generation)
            return;
        self->setState(ActionMenuState::preparingChapterScrubAnimation(strip));
        self->startChapterScrubAnimation(strip, fromPage, toPage, showOverlay);
    });
}

void REActionMenuState::animatePageScrub(int64_t fromPage, int64_t toPage)
{
    setMovementState({ BookMovementState::PageScrubbing { fromPage, toPage, true } });
    std::weak_ptr<REActionMenuState> weak = sharedAs<REActionMenuState>();
    uint64_t generation = m_scrubGeneration;
    OsDispatchQueue::main()->after(menuStateSeconds(0.25 * animationDragCoefficient()), [weak, toPage, generation] {
        auto self = weak.lock();
        if (!self || self->m_scrubGeneration != generation)
            return;
        self->setPageNumber(toPage);
        if (self->m_state.value().is<ActionMenuState::FlippingToPage>())
            self->setState(ActionMenuState::scrubbing());
    });
}
