#include "BookReaderInteractor.h"

#include "AnnotationProviding.h"
#include "BETestDriver.h"
#include "BookAnnotationEntity.h"
#include "BookEntity.h"
#include "BookLayoutModeManaging.h"
#include "BookPaginationEntity.h"
#include "BookProviding.h"
#include "BookReaderDataManager.h"
#include "BookReaderLayoutController.h"
#include "BookmarkPaginationEntity.h"
#include "CurrentLocationController.h"
#include "CurrentLocationPersisting.h"
#include "CurrentLocationProvider.h"
#include "DocumentPaginationEntity.h"
#include "EngagementManager.h"
#include "OsConstants.h"
#include "OsDispatch.h"
#include "PLAnnotation.h"
#include "PLAssetViewController.h"
#include "PageMovementController.h"
#include "PageNumberProviding.h"
#include "PagePaginationEntity.h"
#include "PageScrollController.h"
#include "PageTurnController.h"
#include "Paginating.h"
#include "PaginatingService.h"
#include "PersistedLocationEntity.h"
#include "RDEpubCFILocation.h"
#include "RDPageLocation.h"
#include "ReadingSettingsProviding.h"

#include <cmath>

std::shared_ptr<BookReaderInteractor> BookReaderInteractor::create(Dependencies dependencies)
{
    auto layoutController = dependencies.layoutController;
    auto interactor = std::shared_ptr<BookReaderInteractor>(new BookReaderInteractor(std::move(dependencies)));
    interactor->subscribe(layoutController);
    return interactor;
}

BookReaderInteractor::BookReaderInteractor(Dependencies d)
    : m_dataManager(std::move(d.dataManager))
    , m_bookProviderService(std::move(d.bookProviderService))
    , m_paginatingService(std::move(d.paginatingService))
    , m_pageNumberProvider(std::move(d.pageNumberProvider))
    , m_contentSizeCategoryManager(std::move(d.contentSizeCategoryManager))
    , m_currentLocationPersistence(std::move(d.currentLocationPersistence))
    , m_readingSettingsManager(std::move(d.readingSettingsManager))
{
    auto book = bookEntity();
    // The location controller starts where the store says the reader was.
    Location start = Location::withOrdinal(book ? book->firstDocumentOrdinal() : 0);
    if (m_currentLocationPersistence) {
        if (auto persisted = m_currentLocationPersistence->persistedLocation())
            start = persisted->readingLocation();
    }
    m_locationController = CurrentLocationController::create(book, start, m_paginatingService, d.navigationHistoryController);
    auto testDriver = d.testDriver ? d.testDriver : BETestDriver::shared();
    m_pageMovementController = PageMovementController::create(m_locationController, testDriver,
        book ? book->pageProgressionDirection() : PageProgressDirection::leftToRight, d.engagementManager, m_readingSettingsManager);
}

BookReaderInteractor::~BookReaderInteractor()
{
    m_cancellables.clear();
}

std::shared_ptr<CurrentLocationProvider> BookReaderInteractor::currentLocationProvider() const
{
    return m_locationController->currentLocationProvider();
}

std::shared_ptr<BookEntity> BookReaderInteractor::bookEntity() const
{
    return m_bookProviderService ? m_bookProviderService->bookEntity() : nullptr;
}

std::string BookReaderInteractor::sessionID() const
{
    auto book = bookEntity();
    return book ? book->sessionID() : std::string();
}

bool BookReaderInteractor::isSample() const
{
    auto book = bookEntity();
    return book && book->sample();
}

void BookReaderInteractor::subscribe(std::shared_ptr<BookReaderLayoutController> const& layoutController)
{
    std::weak_ptr<BookReaderInteractor> weak = sharedAs<BookReaderInteractor>();
    auto provider = currentLocationProvider();
    if (m_paginatingService) {
        m_cancellables.push_back(m_paginatingService->paginationComplete().sink([weak](bool complete) {
            if (auto self = weak.lock())
                self->paginationCompleteChanged(complete);
        }));
    }
    m_cancellables.push_back(provider->currentLocationPublisher().sink([weak](Location const& location) {
        if (auto self = weak.lock())
            self->locationChanged(location);
    }));
    m_cancellables.push_back(provider->currentVisibleCFIRangePublisher().sink([weak](CFIRange const& range) {
        if (auto self = weak.lock())
            self->visibleRangeChangedForStatistics(range.start);
    }));
    m_cancellables.push_back(provider->currentVisibleCFIRangePublisher().sink([weak](CFIRange const& range) {
        if (auto self = weak.lock())
            self->visibleRangeChangedForSaving(range.start);
    }));
    if (m_currentLocationPersistence) {
        m_cancellables.push_back(m_currentLocationPersistence->currentPersistedLocationPublisher()
                .receiveOn(OsDispatchQueue::main())
                .sink([weak](std::shared_ptr<PersistedLocationEntity> const& entity) {
                    if (auto self = weak.lock())
                        self->adoptPersistedLocation(entity);
                }));
    }
    if (m_pageNumberProvider) {
        m_cancellables.push_back(m_pageNumberProvider->usePhysicalPages()->eraseToAnyPublisher().receiveOn(OsDispatchQueue::main()).sink([weak](bool use) {
            auto self = weak.lock();
            if (auto delegate = self ? self->delegate() : nullptr)
                delegate->usePhysicalPagesChanged(use);
        }));
    }
    auto turnController = m_pageMovementController->paginatedController();
    std::weak_ptr<PageTurnController> weakTurns = turnController;
    if (layoutController) {
        m_cancellables.push_back(layoutController->layoutEnvironmentPublisher()
                .prepend(BookContentLayoutEnvironment::from(layoutController->traitCollection()))
                .map([](BookContentLayoutEnvironment const& environment) { return environment.isCompactWidth; })
                .removeDuplicates()
                .sink([weak, weakTurns](bool compact) {
                    if (!weak.lock())
                        return;
                    if (auto turns = weakTurns.lock())
                        turns->setIsCompactWidth(compact);
                }));
        m_cancellables.push_back(layoutController->contentRectPublisher()
                .map([](OsRect const& rect) { return rect.size.width; })
                .removeDuplicates()
                .sink([weak, weakTurns](double width) {
                    if (!weak.lock())
                        return;
                    if (auto turns = weakTurns.lock())
                        turns->setContentWidth(width);
                }));
    }
    if (m_dataManager) {
        std::weak_ptr<PageMovementController> weakMovement = m_pageMovementController;
        m_cancellables.push_back(m_dataManager->statePublisher()
                .map([](BookReaderDataManagerState const& state) { return state.isContinuousScrollEnabled; })
                .sink([weak, weakMovement](bool scrolling) {
                    if (!weak.lock())
                        return;
                    if (auto movement = weakMovement.lock())
                        movement->setIsScrolling(scrolling);
                }));
    }
}

std::optional<float> BookReaderInteractor::currentReadingProgress() const
{
    auto location = currentLocationProvider()->currentLocation();
    if (!m_paginatingService || !m_paginatingService->isPaginationComplete() || location.hasRequestedLocation())
        return std::nullopt;
    auto entity = m_paginatingService->bookPaginationEntity();
    if (!entity)
        return std::nullopt;
    int64_t pageCount = entity->pageCount();
    int64_t offset = entity->pageOffsetFor(location);
    if (offset == OsNotFound || pageCount == OsNotFound)
        return std::nullopt;
    // A book with no pages has no progress (a division would give NaN or
    // infinity); a finished book never reads past the end.
    if (pageCount <= 0 || offset < 0)
        return std::nullopt;
    float progress = float(offset) / float(pageCount);
    if (!std::isfinite(progress))
        return std::nullopt;
    return std::clamp(progress, 0.0f, 1.0f);
}

void BookReaderInteractor::paginationCompleteChanged(bool complete)
{
    if (complete) {
        if (auto progress = currentReadingProgress())
            m_currentReadingProgressSubject->send(double(*progress));
        if (auto support = m_readerReadingStatisticsSupport.lock())
            support->paginationCompleted(m_paginatingService->bookPaginationEntity());
    }
    if (auto d = delegate())
        d->layoutDidChange();
}

void BookReaderInteractor::locationChanged(Location const& location)
{
    m_log.info("Received updated location ordinal: {} offset: {} session:{}", location.documentOrdinal(), location.pageOffset(), OsPublic(sessionID()));
    if (isSample())
        return;
    auto progress = currentReadingProgress();
    if (!progress || *progress < 0)
        return;
    m_currentReadingProgressSubject->send(double(*progress));
    auto observer = m_readerAssetPropertyObserver.lock();
    auto observerDelegate = observer ? observer->observingAssetViewControllerDelegate() : nullptr;
    if (observerDelegate) {
        OsDictionary properties;
        properties.set(HXAssetReadingProgressKey, double(*progress));
        observerDelegate->assetViewControllerAssetPropertyChanged(observer->observingAssetViewController(), properties);
    }
    auto persisted = m_currentLocationPersistence ? m_currentLocationPersistence->persistedLocation() : nullptr;
    if (persisted && persisted->readingProgressHighWaterMark() < significantHighWaterMark && *progress > significantHighWaterMark) {
        m_log.notice("Read past our signifigant high water mark for session:{}", OsPublic(sessionID()));
        if (observerDelegate)
            observerDelegate->assetViewControllerSignificantReadingLocationChange(observer->observingAssetViewController());
    }
}

void BookReaderInteractor::visibleRangeChangedForStatistics(std::string const& newStart)
{
    auto support = m_readerReadingStatisticsSupport.lock();
    auto supportDelegate = support ? support->statisticsAssetViewControllerDelegate() : nullptr;
    if (!supportDelegate || !supportDelegate->readingStatisticsEnabled())
        return;
    m_log.info("Received updated location CFI: {} session:{}", newStart, OsPublic(sessionID()));
    if (isSample())
        return;
    // While the new range is announced the provider still holds the old one.
    auto previous = currentLocationProvider()->currentVisibleCFIRange().start;
    if (!previous.empty())
        supportDelegate->assetViewControllerWillHideContentWithCFIs(support->statisticsAssetViewController(), HXCFISet { { previous } });
    if (!newStart.empty())
        supportDelegate->assetViewControllerDidShowContentWithCFIs(support->statisticsAssetViewController(), HXCFISet { { newStart } });
}

void BookReaderInteractor::visibleRangeChangedForSaving(std::string const& newStart)
{
    if (newStart.empty())
        return;
    m_currentLocationChangeDate = OsDate::now();
    m_locationLog.debug("#currentLoc: updated location change date:{} for:{} location:{}", OsPublic(m_currentLocationChangeDate.iso8601()),
        OsPublic(sessionID()), newStart);
    saveCurrentLocation(true);
}

void BookReaderInteractor::saveCurrentLocation(bool avoidSync)
{
    auto provider = currentLocationProvider();
    auto page = provider->currentDatedPageLocation();
    auto range = provider->currentDatedVisibleCFIRange();
    if (!m_currentLocationPersistence)
        return;
    if (page.date > range.date) {
        m_locationLog.notice("#currentLoc: Saving current PageLocation:{} for sessionID:{}", page.location.description(), sessionID());
        m_currentLocationChangeDate = page.date;
        m_currentLocationPersistence->update(page.location, currentReadingProgress(), page.date);
        return;
    }
    if (!range.cfiRange.start.empty()) {
        m_locationLog.notice("#currentLoc: Saving currentlocation:{} for sessionID:{}", range.cfiRange.start, sessionID());
        m_currentLocationPersistence->update(range.cfiRange.start, currentReadingProgress(), range.date, avoidSync);
        return;
    }
    m_locationLog.error("#currentLoc: we have an updated visibleCFI but its range is empty.  Skiping save.");
}

void BookReaderInteractor::adoptPersistedLocation(std::shared_ptr<PersistedLocationEntity> const& entity)
{
    if (!entity)
        return;
    auto described = entity->description();
    if (m_openingToLocation) {
        m_locationLog.notice("#currentLoc: Ignoring currentPersistedLocation:{} as we have an openingLocation provided", OsPublic(described));
        return;
    }
    bool newer = entity->modificationDate() > m_currentLocationChangeDate;
    if (!entity->location().empty() && newer) {
        if (entity->location() == currentLocationProvider()->currentVisibleCFIRange().start) {
            m_locationLog.info("#currentLoc: #globalAnnotation Ignoring identical location currentPersistedLocation:{} for:{}", OsPublic(described),
                OsPublic(sessionID()));
            return;
        }
        m_locationLog.notice("#currentLoc: #globalAnnotation Adopting currentPersistedLocation:\n{} \nfor:{}", OsPublic(described), OsPublic(sessionID()));
        m_locationController->moveTo(entity->location(), 0);
        return;
    }
    if (entity->pageLocation() && newer) {
        auto page = *entity->pageLocation();
        m_locationLog.notice("#currentLoc: #globalAnnotation Adopting currentPersistedPageLocation:\n{} \nfor:{}", OsPublic(page.description()),
            OsPublic(sessionID()));
        if (m_paginatingService && m_paginatingService->isPaginationComplete())
            m_locationController->moveToPageLocation(page);
        else
            m_locationController->updateLocation(page, std::nullopt, false);
        return;
    }
    m_locationLog.notice("#currentLoc: Ignoring currentPersistedLocation:{} for:{} currentLocationChangeDate:{}", OsPublic(described), OsPublic(sessionID()),
        m_currentLocationChangeDate.iso8601());
}

bool BookReaderInteractor::isCurrentLocationBookmarked() const
{
    auto entity = m_paginatingService ? m_paginatingService->bookPaginationEntity() : nullptr;
    return entity && !entity->bookmarksFor(currentLocationProvider()->currentLocation()).empty();
}

std::optional<std::pair<Location, std::string>> BookReaderInteractor::bookmarkableState() const
{
    auto provider = currentLocationProvider();
    auto cfi = provider->currentVisibleCFIRange().start;
    if (cfi.empty())
        return std::nullopt;
    return std::make_pair(provider->currentLocation(), cfi);
}

void BookReaderInteractor::setCurrentLocationBookmarked(bool wanted)
{
    if (wanted == isCurrentLocationBookmarked())
        return;
    auto annotations = m_dataManager ? m_dataManager->annotationProviderService() : nullptr;
    if (wanted) {
        auto state = bookmarkableState();
        if (!state) {
            m_log.error("Bookmarkable state is `nil`");
            return;
        }
        if (annotations)
            annotations->bookmark(state->second, state->first.documentOrdinal(), uint64_t(std::max<int64_t>(0, state->first.pageOffset())),
                AnnotationEventType::bookmarkButton);
        if (auto d = delegate())
            d->bookmarkToggled(true);
        return;
    }
    std::vector<std::string> identifiers;
    if (auto entity = m_paginatingService ? m_paginatingService->bookPaginationEntity() : nullptr) {
        for (auto const& bookmark : entity->bookmarksFor(currentLocationProvider()->currentLocation()))
            identifiers.push_back(bookmark->uniqueIdentifier());
    }
    if (annotations)
        annotations->deleteAnnotationsWithUUIDs(identifiers);
    if (auto d = delegate())
        d->bookmarkToggled(false);
}

bool BookReaderInteractor::canMove(LocationMovement const& movement) const
{
    if (m_pageMovementController->isScrolling())
        return m_pageMovementController->scrollingController()->canMove(movement);
    auto turns = m_pageMovementController->paginatedController();
    if (!turns->locationController() || !turns->locationController()->destination(movement))
        return false;
    return !turns->state().isDragging();
}

bool BookReaderInteractor::isDestinationBeyondCurrentSpread(LocationMovement const& movement) const
{
    auto current = m_locationController->currentSpread();
    auto destination = m_locationController->destination(movement);
    if (!current || !destination)
        return false;
    if (movement.direction == LocationMovement::Direction::forward) {
        auto last = current->lastLocation();
        auto first = destination->firstLocation();
        return last && first && *last < *first;
    }
    auto last = destination->lastLocation();
    auto first = current->firstLocation();
    return last && first && *last < *first;
}

void BookReaderInteractor::moveTo(AnnotationLocation const& annotation)
{
    auto entity = m_paginatingService ? m_paginatingService->bookPaginationEntity() : nullptr;
    auto document = entity ? entity->documentFor(annotation.fields.ordinal) : nullptr;
    std::shared_ptr<PagePaginationEntity> page;
    if (document) {
        page = annotation.kind == AnnotationLocation::Kind::highlight ? document->pageContainingHighlight(annotation.fields.annotationUUID)
                                                                      : document->pageContainingBookmark(annotation.fields.annotationUUID);
    }
    if (!page) {
        m_locationController->moveTo(annotation.fields.cfiLocation, 0);
        return;
    }
    PageLocation location { annotation.fields.ordinal, page->pageOffset() };
    if (annotation.kind == AnnotationLocation::Kind::highlight)
        m_locationLog.info("Requesting move to highlight location: {}", location.description());
    else
        m_locationLog.info("Requesting move to bookmark location: {}", location.description());
    m_locationController->moveToPageLocation(location);
}

std::optional<Location> BookReaderInteractor::location(PLAnnotation const& annotation) const
{
    if (!std::dynamic_pointer_cast<PaginatingService>(m_paginatingService)) {
        m_log.error("No paginating service");
        return std::nullopt;
    }
    auto uuid = annotation.annotationUuid();
    if (uuid.empty()) {
        m_log.error("Annotation {} did not have UUID", annotation.className());
        return std::nullopt;
    }
    int64_t ordinal = annotation.ordinal();
    int64_t offset = 0;
    if (auto entity = m_paginatingService->bookPaginationEntity()) {
        if (auto document = entity->documentFor(ordinal)) {
            if (auto page = document->pageContainingAnnotation(uuid))
                offset = page->pageOffset();
        }
    }
    return Location::withOrdinal(ordinal, offset);
}

std::string BookReaderInteractor::chapterName(PLAnnotation const& annotation) const
{
    auto where = location(annotation);
    if (!where || !m_pageNumberProvider)
        return {};
    auto pagination = m_pageNumberProvider->paginationProvider();
    auto entity = pagination ? pagination->bookPaginationEntity() : nullptr;
    if (!entity)
        return {};
    auto offset = entity->pageOffsetFor(*where);
    if (offset == OsNotFound)
        return {};
    auto name = m_paginatingService->chapterName(offset);
    if (auto const* text = std::get_if<std::string>(&name))
        return *text;
    return {};
}

void BookReaderInteractor::open(std::shared_ptr<RDLocation> const& location)
{
    if (m_isOpening)
        m_openingToLocation = true;
    if (!location) {
        m_log.error("Ignoring nil location");
        return;
    }
    if (auto cfi = std::dynamic_pointer_cast<RDEpubCFILocation>(location)) {
        m_locationController->moveTo(cfi->cfiString(), 0);
        return;
    }
    if (!m_pageNumberProvider)
        return;
    auto number = m_pageNumberProvider->pageNumber(LocationFromRecordLocation(*location));
    if (number == OsNotFound)
        return;
    m_locationController->moveToPageNumber(number);
}

void BookReaderInteractor::changeCurrentThemeID(std::string const& identifier, std::function<void(OsStatus)> completion)
{
    std::weak_ptr<BookReaderInteractor> weak = sharedAs<BookReaderInteractor>();
    OsDispatchQueue::main()->async([weak, identifier, completion = std::move(completion)]() mutable {
        auto self = weak.lock();
        if (!self || !self->m_readingSettingsManager) {
            if (completion)
                completion(OsError("BookReaderInteractorErrorDomain", 1, "the reader went away"));
            return;
        }
        self->m_readingSettingsManager->changeCurrentThemeID(identifier, [completion = std::move(completion)](OsStatus status) {
            OsDispatchQueue::main()->async([completion, status] {
                if (completion)
                    completion(status);
            });
        });
    });
}

std::optional<double> BookReaderInteractor::readingProgress() const
{
    if (auto progress = currentReadingProgress())
        return double(*progress);
    return std::nullopt;
}

int64_t BookReaderInteractor::bookmarkCount() const
{
    auto annotations = m_dataManager ? m_dataManager->annotationProviderService() : nullptr;
    auto entity = annotations ? annotations->bookAnnotationEntity() : nullptr;
    return entity ? entity->totalBookmarks() : 0;
}

int64_t BookReaderInteractor::noteCount() const
{
    auto annotations = m_dataManager ? m_dataManager->annotationProviderService() : nullptr;
    auto entity = annotations ? annotations->bookAnnotationEntity() : nullptr;
    return entity ? entity->totalNotes() : 0;
}

int64_t BookReaderInteractor::highlightOnlyCount() const
{
    auto annotations = m_dataManager ? m_dataManager->annotationProviderService() : nullptr;
    auto entity = annotations ? annotations->bookAnnotationEntity() : nullptr;
    return entity ? entity->totalHighlights() - entity->totalNotes() : 0;
}

std::shared_ptr<RDPageLocation> PaginatingServicePageLocationForPageNumber(BookPaginationEntity const& entity, int64_t pageNumber)
{
    if (pageNumber < 1 || pageNumber == OsNotFound)
        return nullptr;
    int64_t target = pageNumber - 1;
    for (auto const& document : entity.documents()) {
        if (!document)
            continue;
        int64_t start = document->startingPageOffset();
        if (start <= target && target - start < document->pageCount())
            return RDPageLocation::create(document->ordinal(), uint64_t(target - start));
    }
    return nullptr;
}

Location LocationFromRecordLocation(RDLocation const& location)
{
    int64_t offset = 0;
    if (auto const* page = dynamic_cast<RDPageLocation const*>(&location)) {
        if (page->pageOffset() != uint64_t(OsNotFound))
            offset = int64_t(page->pageOffset());
    }
    return Location::withOrdinal(location.ordinal(), offset);
}
