#include "BookContentPresenter.h"

#include "AnnotationProviding.h"
#include "BEDocumentExternalLoadApprovalCache.h"
#include "BEWebViewGeometry.h"
#include "BookContentHighlightsControlling.h"
#include "BookContentInteractor.h"
#include "BookContentLayoutController.h"
#include "BookContentRouter.h"
#include "BookEPUBLocalizedString.h"
#include "BookEntityType.h"
#include "BookPaginationEntity.h"
#include "CFI.h"
#include "ChromeStateController.h"
#include "ContentLoaderView.h"
#include "ContentLoadingDocument.h"
#include "DocumentPaginationEntity.h"
#include "HighlightAnnotationDetailEntity.h"
#include "HighlightPaginationEntity.h"
#include "LocationProviding.h"
#include "OsAlertAction.h"
#include "OsAlertController.h"
#include "OsEvent.h"
#include "OsGestureRecognizer.h"
#include "OsMenu.h"
#include "OsPasteboard.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWebView.h"
#include "OsWindow.h"
#include "PageNumberProviding.h"
#include "Paginating.h"
#include "ReaderEngineSmallPieces.h"
#include "ReadingSettingsProviding.h"
#include "StylesheetProvider.h"

namespace {

// Turns the reader chrome on once, when the first document loaded.
class PresenterDocumentLoadCompletion : public DocumentLoadCompletionHandling {
public:
    explicit PresenterDocumentLoadCompletion(std::weak_ptr<ChromeStateController> chrome)
        : m_handler([chrome] {
            if (auto controller = chrome.lock())
                controller->setEnabled(true);
        })
    {
    }
    void oneDocumentLoadCompleted() override { m_handler.oneDocumentLoadCompleted(); }

private:
    DocumentLoadCompletionHandler m_handler;
};

constexpr char const* presenterEndOfBookDebugKey = "RDAllowEndOfBookDebugMenu";

bool presenterIsOutsideScheme(OsURL const& url)
{
    auto scheme = url.scheme();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

} // namespace

std::shared_ptr<BookContentPresenter> BookContentPresenter::create(Dependencies dependencies)
{
    std::shared_ptr<BookContentPresenter> presenter(new BookContentPresenter(std::move(dependencies)));
    presenter->initialize();
    return presenter;
}

BookContentPresenter::BookContentPresenter(Dependencies d)
    : m_router(std::move(d.router))
    , m_interactor(std::move(d.interactor))
    , m_bookEntity(std::move(d.bookEntity))
    , m_stylesheetProvider(std::move(d.stylesheetProvider))
    , m_currentLocationProvider(std::move(d.currentLocationProvider))
    , m_selectionHighlightController(std::move(d.selectionHighlightController))
    , m_annotationProvider(std::move(d.annotationProviderService))
    , m_paginationService(std::move(d.paginationService))
    , m_snapshotRequester(d.snapshotRequester ? std::move(d.snapshotRequester) : OsPassthroughSubject<SnapshotCompletion>::create())
    , m_accessoryAdornmentFactory(std::move(d.accessoryAdornmentFactory))
    , m_chromeStateController(std::move(d.chromeStateController))
    , m_searchTextPublisher(d.searchTextPublisher ? std::move(d.searchTextPublisher) : OsPassthroughSubject<std::string>::create())
    , m_pasteboard(d.pasteboard ? std::move(d.pasteboard) : OsPasteboard::generalPasteboard())
    , m_readingSettingsProvider(std::move(d.readingSettingsProvider))
    , m_contentHostEnvironmentProvider(std::move(d.contentHostEnvironmentProvider))
    , m_pageNumberProvider(std::move(d.pageNumberProvider))
    , m_revealSearchResultPublisher(
          d.revealSearchResultPublisher ? std::move(d.revealSearchResultPublisher) : OsPassthroughSubject<SearchResultType>::create())
    , m_queue(d.queue ? std::move(d.queue) : OsDispatchQueue::main())
    , m_documentLoadCompletionHandler(std::make_shared<PresenterDocumentLoadCompletion>(m_chromeStateController))
    , m_currentLocationController(std::move(d.currentLocationController))
    , m_contentCitationHandler(std::move(d.contentCitationHandler))
    , m_contentLoadingClass(std::move(d.contentLoadingClass))
{
}

BookContentPresenter::~BookContentPresenter() = default;

void BookContentPresenter::initialize()
{
    if (m_pageNumberProvider)
        m_pageNumberProvider->setCurrentConfiguration(m_interactor->contentLayoutProvider());

    BookContentLayoutController::Dependencies layout;
    layout.currentLocationProvider = m_currentLocationProvider;
    layout.currentLocationController = m_currentLocationController;
    layout.bookEntity = m_bookEntity;
    layout.contentHostEnvironmentProvider = m_contentHostEnvironmentProvider;
    layout.contentLayoutProvider = m_interactor->contentLayoutProvider();
    layout.loadCompletionHandler = m_documentLoadCompletionHandler;
    // The reload action holds the interactor, never the presenter.
    layout.reloadAction = [interactor = m_interactor] { interactor->forceRepaginate(); };
    layout.paginationProvider = m_paginationService;
    layout.pageNumberProvider = m_pageNumberProvider;
    layout.stylesheetProvider = m_stylesheetProvider;
    layout.contentLoadingClass = m_contentLoadingClass;
    m_contentLayoutController = BookContentLayoutController::create(std::move(layout));

    if (!m_accessoryAdornmentFactory.expired())
        contentAccessoryController();

    auto self = sharedAs<BookContentPresenter>();
    m_contentLayoutController->updateHandlers(std::weak_ptr<WebContentMessageHandler>(self), std::weak_ptr<ContentEventHandler>(self),
        std::weak_ptr<ContentNavigationEventHandler>(self), m_contentCitationHandler, std::weak_ptr<ContentAlertHandler>(self));

    std::weak_ptr<BookContentPresenter> weakSelf = self;
    m_cancellables.push_back(m_interactor->contentLayoutProviderPublisher().sink(
        [weakSelf](std::shared_ptr<BookContentLayoutProviding> const& provider) {
            auto self = weakSelf.lock();
            if (!self) {
                static OsLog const log("com.kestrane.Folira", "BookEPUB/BookContentPresenter");
                log.error("`BookContentPresenter` was `nil` when our `interactor.contentLayoutProviderPublisher` updated its values! "
                          "Things are probably going to appear very broken.");
                return;
            }
            if (self->m_stylesheetProvider)
                self->m_stylesheetProvider->update(provider);
            if (self->m_pageNumberProvider)
                self->m_pageNumberProvider->setCurrentConfiguration(provider);
            self->m_log.debug("Updating contentLayoutController #contentConfig:{}", provider ? provider->key() : std::string());
            self->m_contentLayoutController->setContentLayoutProvider(provider);
        }));
    m_cancellables.push_back(m_revealSearchResultPublisher->eraseToAnyPublisher().receiveOn(OsPublisherScheduler(m_queue)).sink(
        [weakSelf](SearchResultType const& result) {
            if (auto self = weakSelf.lock())
                self->m_interactor->move(result);
        }));
}

std::shared_ptr<BookContentAccessoryController> BookContentPresenter::contentAccessoryController()
{
    if (m_contentAccessoryController)
        return m_contentAccessoryController;
    auto factory = m_accessoryAdornmentFactory.lock();
    if (!factory) {
        m_log.fault("Invalid Lifecycle");
        std::abort();
    }
    auto self = sharedAs<BookContentPresenter>();
    m_contentAccessoryController = BookContentAccessoryController::create({ m_currentLocationProvider, m_contentLayoutController,
        m_paginationService, factory, std::weak_ptr<BookContentAccessoryAdornmentEventHandling>(self), m_selectionHighlightController });
    if (m_paginationService) {
        std::weak_ptr<BookContentPresenter> weakSelf = self;
        m_cancellables.push_back(m_paginationService->highlightsChangedPublisher()
                                     .receiveOn(OsPublisherScheduler(OsDispatchQueue::main()))
                                     .sink([weakSelf](AnnotationChange<HighlightAnnotationEntity> const& change) {
                                         if (auto self = weakSelf.lock())
                                             self->handleHighlightChange(change);
                                     }));
    }
    return m_contentAccessoryController;
}

std::shared_ptr<BookContentHighlightsControlling> BookContentPresenter::highlightsController(int64_t ordinal)
{
    if (m_accessoryAdornmentFactory.expired() && !m_contentAccessoryController)
        return nullptr;
    return contentAccessoryController()->highlightsController(ordinal);
}

void BookContentPresenter::registerPresentingViewController(std::weak_ptr<OsViewController> presenting,
    std::weak_ptr<ContentScrollContainerHosting> scrollContainerHost)
{
    m_presentingViewController = std::move(presenting);
    m_interactor->setScrollContainerHost(std::move(scrollContainerHost));
}

// MARK: Forwarding

void BookContentPresenter::contentViewDidSwipeLeft() { m_interactor->handleSwipeLeft(); }
void BookContentPresenter::contentViewDidSwipeRight() { m_interactor->handleSwipeRight(); }
void BookContentPresenter::accessibilityDidRequestPageIncrement() { m_interactor->rdaxHandleSwipeLeft(); }
void BookContentPresenter::accessibilityDidRequestPageDecrement() { m_interactor->rdaxHandleSwipeRight(); }
void BookContentPresenter::contentViewStartedDrag(OsPoint translation, OsPoint velocity) { m_interactor->handleDragStart(translation, velocity); }
void BookContentPresenter::contentViewUpdatedDrag(OsPoint translation, OsPoint velocity) { m_interactor->handleDragUpdate(translation, velocity); }
void BookContentPresenter::contentViewDidDrag(OsPoint translation, OsPoint velocity, bool success)
{
    m_interactor->handleDragEnd(translation, velocity, success);
}
OsPublisher<PageMovementState> BookContentPresenter::movementStatePublisher() const { return m_interactor->movementStatePublisher(); }
void BookContentPresenter::contentHandleTextInteractionDidSetIgnorePageTurn(ContentMessageMediator*, bool ignore)
{
    m_interactor->handleIgnorePageTurn(ignore);
}
bool BookContentPresenter::isEdgeTouch(OsPoint point) { return m_interactor->isEdgeTouch(point); }
bool BookContentPresenter::hasInteractiveContent(UIRelativePoint const& point, bool mediaOnly)
{
    return m_interactor->hasInteractiveContent(point, mediaOnly);
}
void BookContentPresenter::contentDidEnterFullscreen() { m_interactor->contentDidEnterFullscreen(); }
void BookContentPresenter::contentWillExitFullscreen() { m_interactor->contentWillExitFullscreen(); }
void BookContentPresenter::contentDidExitFullscreen() { m_interactor->contentDidExitFullscreen(); }
void BookContentPresenter::contentViewWillAddBookmark() { m_router->contentViewWillAddBookmark(); }
void BookContentPresenter::contentViewDidShowBookmarkAnimation() { m_router->contentViewDidShowBookmarkAnimation(); }

bool BookContentPresenter::contentViewIsBookmarked()
{
    return m_interactor->isBookmarked(m_currentLocationProvider->currentLocation());
}

void BookContentPresenter::addBookmark()
{
    m_interactor->addBookmark(m_currentLocationProvider->currentLocation(), m_currentLocationProvider->currentVisibleCFIRange().start);
    m_router->didChangeBookmark(true);
}

void BookContentPresenter::removeBookmark()
{
    m_interactor->removeBookmark(m_currentLocationProvider->currentLocation());
    m_router->didChangeBookmark(false);
}

// MARK: Taps

void BookContentPresenter::contentDidNotHandleTapAsClickAt(ContentMessageMediator* mediator, UIRelativePoint const& point,
    bool isWithinContent, ContentTouchType touchType)
{
    auto visible = m_contentLayoutController->currentVisibleContent();
    bool handled = false;
    if (auto presenting = m_presentingViewController.lock(); presenting && !m_accessoryAdornmentFactory.expired()) {
        auto accessories = contentAccessoryController();
        auto associated = m_contentLayoutController->contentLoaderAssociatedWith(point.base.get());
        if (associated && associated->ordinal()) {
            handled = accessories->handleTap(*associated->ordinal(), presenting, point, isWithinContent);
        } else {
            for (auto const& loader : visible.loaders) {
                if (!loader->ordinal())
                    continue;
                if (accessories->handleTap(*loader->ordinal(), presenting, point, isWithinContent)) {
                    handled = true;
                    break;
                }
            }
        }
    }
    auto containing = m_contentLayoutController->contentLoaderContaining(point);
    bool inLoader = false;
    bool interactive = false;
    if (containing) {
        if (handled)
            return;
        inLoader = true;
        interactive = m_interactor->hasInteractiveContent(point, false);
    } else if (isWithinContent) {
        if (m_interactor->currentSelection())
            scheduleSelectionClearing();
        return;
    } else {
        if (handled)
            return;
        interactive = m_interactor->hasInteractiveContent(point, false);
    }
    bool anyLoaded = false;
    for (auto const& loader : visible.loaders)
        anyLoaded = anyLoaded || loader->contentLoaded();
    if (!anyLoaded || interactive)
        return;
    bool fromMediator = mediator != nullptr;
    bool pass = false;
    if (touchType == OsTouchType::Pointer)
        pass = !fromMediator;
    else if (touchType == OsTouchType::Direct)
        pass = inLoader == fromMediator;
    else
        pass = !inLoader && !fromMediator;
    if (!pass)
        return;
    auto window = point.base ? point.base->window() : nullptr;
    if (!window) {
        m_log.error("Unable to delegate unhandled tap at {} to interactor because the view is not in any window. How did we get here?",
            point.description());
        return;
    }
    auto inWindow = point.base->convertPointToView(point.value, nullptr);
    m_interactor->handleTapIfNeeded(isWithinContent, inWindow);
}

void BookContentPresenter::scheduleSelectionClearing()
{
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    OsDispatchQueue::main()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->clearVisibleSelections();
        auto ordinal = self->m_currentLocationProvider->currentLocation().documentOrdinal();
        if (auto loader = self->m_contentLayoutController->contentLoader(ordinal))
            if (auto view = loader->contentView())
                view->closeTextEditingMenu();
    });
}

void BookContentPresenter::clearVisibleSelections()
{
    for (auto const& loader : m_contentLayoutController->currentVisibleContent().loaders) {
        if (auto view = loader->contentView())
            if (auto webView = view->webView())
                be_clearSelection(*webView);
    }
}

// MARK: Text interaction

bool BookContentPresenter::content(ContentMessageMediator*, OsGestureRecognizer& recognizer, OsTouch const& touch, OsWebView& webView)
{
    auto loader = m_contentLayoutController->contentLoaderAssociatedWith(&webView);
    if (!loader || !loader->ordinal())
        return true;
    if (recognizer.className() == "OsLongPressGestureRecognizer") {
        if (auto highlights = highlightsController(*loader->ordinal()); highlights && highlights->annotationUUIDIntersecting(touch))
            return false;
    }
    if (recognizer.state() != OsGestureRecognizerState::Possible)
        return false;
    auto point = touch.locationInView(&webView);
    auto bounds = webView.bounds();
    auto layoutMode = m_contentLayoutController->contentLayoutProvider()->layout();
    if (layoutMode == BEBookLayoutMode::horizontalScroll && (point.y < bounds.minY() - 20 || point.y > bounds.maxY() + 20))
        return false;
    if (layoutMode == BEBookLayoutMode::verticalScroll && (point.x < bounds.minX() - 20 || point.x > bounds.maxX() + 20))
        return false;
    // Whether the page has selectable text there is only known
    // asynchronously; the content of a loader counts as selectable text.
    return bounds.contains(point);
}

void BookContentPresenter::contentHandleTextInteractionDidUpdate(ContentMessageMediator*, int64_t ordinal, OsPoint point, OsWebView& webView)
{
    auto const& selection = m_interactor->currentSelection();
    if (!selection)
        return;
    m_isTextInteracting = true;
    auto cfi = selection->cfi;
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    be_rectsForCFI(webView, cfi, [weakSelf, cfi, ordinal, point](OsResult<std::vector<OsRect>> rects) {
        auto self = weakSelf.lock();
        if (!self || !self->m_isTextInteracting)
            return;
        if (!rects) {
            self->m_log.error("Error getting selection rect from interactive highlight with cfi: {}, error: {}", redactedCFI(cfi),
                rects.error().description());
            return;
        }
        if (auto highlights = self->highlightsController(ordinal))
            highlights->updateInteractiveHighlight(cfi, *rects, point);
    });
}

void BookContentPresenter::contentHandleTextInteractionDidEnd(ContentMessageMediator*, int64_t ordinal)
{
    if (auto highlights = highlightsController(ordinal); highlights && highlights->isShowingInteractiveHighlight())
        createHighlightFromSelection(ordinal, std::nullopt, {});
    m_isTextInteracting = false;
}

void BookContentPresenter::contentHandleTextInteractionDidFailOrCancel(ContentMessageMediator*, int64_t ordinal)
{
    if (auto highlights = highlightsController(ordinal))
        highlights->removeInteractiveHighlight();
    m_isTextInteracting = false;
}

void BookContentPresenter::createHighlightFromSelection(int64_t ordinal, std::optional<AnnotationStyle> style,
    std::function<void(std::optional<std::string>)> completion)
{
    auto answer = [completion](std::optional<std::string> identifier) {
        if (completion)
            completion(std::move(identifier));
    };
    auto const& selection = m_interactor->currentSelection();
    auto highlights = selection ? highlightsController(ordinal) : nullptr;
    if (!selection || !highlights)
        return answer(std::nullopt);
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    auto overlap = highlights->consolidateAnnotations(selection->cfi);
    if (std::holds_alternative<BookContentAccessoryAdornmentOverlap::None>(overlap.value)) {
        m_interactor->highlightCurrentSelection(style, [weakSelf, highlights, answer](std::optional<std::string> identifier) {
            highlights->removeInteractiveHighlight();
            if (auto self = weakSelf.lock())
                self->m_pendingHighlightUUID = identifier;
            answer(std::move(identifier));
        });
        return;
    }
    auto const& merge = std::get<BookContentAccessoryAdornmentOverlap::Overlap>(overlap.value);
    if (merge.overlapAnnotations.empty()) {
        highlights->removeInteractiveHighlight();
        return answer(std::nullopt);
    }
    std::vector<std::string> identifiers;
    for (auto const& annotation : merge.overlapAnnotations)
        identifiers.push_back(annotation->uniqueID());
    m_interactor->combineHighlights(identifiers, merge.combinedCFI, [weakSelf, style, answer](std::optional<std::string> identifier) {
        auto self = weakSelf.lock();
        if (self && style && identifier) {
            self->m_interactor->changeAnnotationStyle(*identifier, *style);
            self->m_pendingHighlightUUID = identifier;
        }
        answer(std::move(identifier));
    });
}

void BookContentPresenter::handleHighlightChange(AnnotationChange<HighlightAnnotationEntity> const& change)
{
    if (!m_pendingHighlightUUID)
        return;
    using Change = AnnotationChange<HighlightAnnotationEntity>;
    if (auto const* insert = std::get_if<Change::Insert>(&change.value)) {
        if (!insert->annotation || insert->annotation->uniqueID() != *m_pendingHighlightUUID)
            return;
        auto identifier = *m_pendingHighlightUUID;
        m_pendingHighlightUUID.reset();
        auto ordinal = insert->annotation->documentOrdinal();
        auto highlights = highlightsController(ordinal);
        if (highlights)
            highlights->removeInteractiveHighlight();
        if (TextEditingMenusFeature::isEnabled() || insert->annotation->hasNoteText())
            return;
        auto presenting = m_presentingViewController.lock();
        auto loader = m_contentLayoutController->contentLoader(ordinal);
        auto view = loader ? loader->contentView() : nullptr;
        auto webView = view ? view->webView() : nullptr;
        if (presenting && webView && highlights) {
            highlights->showHighlightMenu(identifier, webView, presenting);
            be_clearSelection(*webView);
        }
    } else if (auto const* update = std::get_if<Change::Update>(&change.value)) {
        if (update->uniqueID != *m_pendingHighlightUUID)
            return;
        m_pendingHighlightUUID.reset();
        if (auto highlights = highlightsController(update->documentOrdinal))
            highlights->removeInteractiveHighlight();
    } else if (auto const* removed = std::get_if<Change::Delete>(&change.value)) {
        if (removed->uniqueID == *m_pendingHighlightUUID)
            m_pendingHighlightUUID.reset();
    }
}

void BookContentPresenter::contentViewDidScroll(Location const& location, bool isLocationFulfillment)
{
    if (m_currentLocationProvider->hasConfigurationChangeResumeLocation())
        m_log.notice("{} - We are maintaining a location because of a configuration change but we're about to remove it!",
            OsPublic("contentViewDidScroll(toLocation:isLocationFulfillment:)"));
    for (auto const& loader : m_contentLayoutController->currentVisibleContent().loaders)
        if (auto view = loader->contentView())
            view->closeAllMenus();
    m_interactor->handleScroll(location, isLocationFulfillment);
}

// MARK: Messages

void BookContentPresenter::handleMessage(ContentMessage const& message)
{
    using M = ContentMessage;
    std::visit(
        [&](auto const& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, M::ReadAloud>) {
                // Book text stays out of plain output: a private debug line.
                m_log.debug("BookContentInteractor.ContentMessageHandler readAloud {}", message.description());
            } else if constexpr (std::is_same_v<T, M::MediaPlayback>) {
                m_log.debug("BookContentInteractor.ContentMessageHandler mediaPlayback {}", payload.playingCount);
            } else if constexpr (std::is_same_v<T, M::Selection>) {
                m_interactor->handleSelectionChange(payload);
            } else if constexpr (std::is_same_v<T, M::SelectionCleared>) {
                m_interactor->handleSelectionChange(std::nullopt);
            } else if constexpr (std::is_same_v<T, M::CFIUpdate>) {
                handleVisibleCFIUpdate(payload);
            } else if constexpr (std::is_same_v<T, M::ExpandedContent>) {
                handleExpandContent(payload);
            } else if constexpr (std::is_same_v<T, M::Footnote>) {
                handleFootnote(payload);
            } else if constexpr (std::is_same_v<T, M::TurnPage>) {
                if (payload.direction == M::Direction::next || payload.direction == M::Direction::nextChapter)
                    m_interactor->rdaxHandleSwipeLeft();
                else
                    m_interactor->rdaxHandleSwipeRight();
            } else if constexpr (std::is_same_v<T, M::PerformOperation>) {
                performOperation(payload.operation);
            } else if constexpr (std::is_same_v<T, M::ToggleBookmark>) {
                toggleBookmark();
            } else if constexpr (std::is_same_v<T, M::CheckOperation>) {
                checkOperation();
            }
        },
        message.value);
}

void BookContentPresenter::performOperation(ContentMessage::EditOperation operation)
{
    // A page may ask for any operation; only what the edit menu offers now is done.
    std::string action(EditOperationRawValue(operation));
    if (!canPerformActionWithSender(action, nullptr)) {
        m_log.info("Refused unavailable operation {}", OsPublic(action));
        return;
    }
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    OsDispatchQueue::main()->async([weakSelf, action] {
        auto self = weakSelf.lock();
        if (!self || !self->canPerformActionWithSender(action, nullptr))
            return;
        if (auto handler = self->handlerForAction(action))
            handler(nullptr);
    });
}

void BookContentPresenter::toggleBookmark()
{
    auto location = m_currentLocationProvider->currentLocation();
    if (m_interactor->isBookmarked(location)) {
        m_interactor->removeBookmark(location);
        m_router->didChangeBookmark(false);
    } else {
        addBookmark();
    }
}

void BookContentPresenter::handleVisibleCFIUpdate(ContentMessage::CFIUpdate const& update)
{
    m_representativePageText = update.repText;
    std::optional<DocumentRelativeRect> rect;
    if (auto spineIndex = cfiSpineIndex(update.range.start)) {
        auto pagination = m_paginationService ? m_paginationService->bookPaginationEntity() : nullptr;
        if (pagination && pagination->documentFor(*spineIndex)) {
            for (auto const& loader : m_contentLayoutController->currentVisibleContent().loaders) {
                auto document = loader->document();
                if (!document || document->ordinal() != *spineIndex)
                    continue;
                if (auto view = loader->contentView())
                    rect = view->convertContentRect(update.contentRect, DocumentEntityID(*spineIndex));
                break;
            }
        }
    }
    m_interactor->handleVisibleCFIUpdate(update, rect);
}

void BookContentPresenter::handleExpandContent(ContentMessage::ExpandedContent const& content)
{
    std::optional<OsRect> sourceRect;
    if (content.location && content.rects && content.rects->size() == 1) {
        if (auto spineIndex = cfiSpineIndex(*content.location))
            sourceRect = m_contentLayoutController->convertRectToWindow(content.rects->front(), *spineIndex);
    }
    if (content.url)
        m_router->showExpandedContent(*content.url, m_bookEntity);
    else if (content.usdzSource)
        m_router->showModelPreview(*content.usdzSource, content.title, content.documentURL, sourceRect);
    else if (content.src)
        m_router->showExpandedImage(*content.src, content.title, m_bookEntity, sourceRect);
    else if (content.html)
        m_router->showExpandedHTML(*content.html, content.title, content.size, content.zoomScale, content.documentURL, m_bookEntity, sourceRect);
}

void BookContentPresenter::handleFootnote(ContentMessage::Footnote const& footnote)
{
    std::optional<OsRect> sourceRect;
    if (footnote.location && footnote.rect) {
        if (auto spineIndex = cfiSpineIndex(*footnote.location))
            sourceRect = m_contentLayoutController->convertRectToWindow(*footnote.rect, *spineIndex);
    }
    double zoomScale = footnote.zoomScale ? *footnote.zoomScale : (m_readingSettingsProvider ? m_readingSettingsProvider->fontSize() : 1.0);
    m_router->showFootnote(footnote.documentURL, footnote.html, footnote.title, footnote.contentType, zoomScale, m_bookEntity, sourceRect);
}

std::vector<std::string> BookContentPresenter::availableOperationTitles() const
{
    std::vector<std::string> titles;
    for (auto operation : EditOperationAllCases()) {
        if (!canPerformActionWithSender(std::string(EditOperationRawValue(operation)), nullptr))
            continue;
        if (operation == ContentMessage::EditOperation::endOfBook)
            titles.push_back("Debug end of book experience");
        else if (operation != ContentMessage::EditOperation::bookmarkSelection)
            titles.push_back(EditOperationLocalizedTitle(operation, true));
    }
    return titles;
}

void BookContentPresenter::checkOperation()
{
    auto titles = availableOperationTitles();
    auto loader = m_contentLayoutController->contentLoader(m_currentLocationProvider->currentLocation().documentOrdinal());
    if (!loader)
        return;
    auto view = loader->contentView();
    auto webView = view ? view->webView() : nullptr;
    OsArray list;
    for (auto const& title : titles)
        list.push_back(title);
    ContentLoadingAccessibilityKeys keys { ContentLoadingAccessibilityKeys::Kind::operations, OsValue(list) };
    if (!webView) {
        m_log.info("Failed to get contentView as? OsWebView -- unable to value `{}`", keys.parameterKey());
        return;
    }
    be_updateAccessibilityValue(*webView, keys);
}

void BookContentPresenter::presentAlert(std::shared_ptr<OsAlertController> const& alert, std::function<void()> completion)
{
    m_router->present(alert, std::move(completion));
}

bool BookContentPresenter::handleInternalLoadRequest(OsURL const& url)
{
    if (m_bookEntity && m_bookEntity->urlReferencesTableOfContents(url)) {
        m_router->showTableOfContents(url, m_bookEntity);
    } else if (m_bookEntity && m_bookEntity->urlReferencesNonLinearDocument(url)) {
        m_router->showExpandedContent(url, m_bookEntity);
    } else if (!m_interactor->handleInternalLoadRequest(url)) {
        // A link into the book that leads nowhere stays in the book: it is
        // never handed to the outside as if it were a web address.
        m_log.error("Dropped a book link that resolves to no place in the book: {}", url.absoluteString());
    }
    return false;
}

void BookContentPresenter::handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated)
{
    if (!presenterIsOutsideScheme(externalURL)) {
        m_log.error("Refused to open a link of scheme {} outside the book", OsPublic(externalURL.scheme()));
        return;
    }
    m_router->handleExternalLoadRequest(externalURL, likelyUserInitiated);
}

void BookContentPresenter::handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion)
{
    m_router->handleUserRequestForFrameToLoadExternalURL(externalURL, std::move(completion));
}

void BookContentPresenter::contentFailedToLoadWithError(ContentMessageMediator*, std::optional<OsError> const&,
    std::function<void()> retryAction)
{
    // A web process that died never reports the end of its fullscreen
    // media, so a failed load also ends a hold on configuration changes.
    m_interactor->contentWillExitFullscreen();
    if (m_retryActions.empty()) {
        auto alert = OsAlertController::create(bookEPUBLocalizedString("Book Content Unavailable"),
            bookEPUBLocalizedString("There was a problem loading book content. Try closing and reopening the book or relaunching the app."),
            OsAlertControllerStyle::Alert);
        std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
        alert->addAction(OsAlertAction::create(bookEPUBLocalizedString("OK"), OsAlertActionStyle::Default, [weakSelf](auto const&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto retries = std::move(self->m_retryActions);
            self->m_retryActions.clear();
            for (auto const& retry : retries)
                if (retry)
                    retry();
        }));
        m_router->present(alert, {});
    }
    m_retryActions.push_back(std::move(retryAction));
}

void BookContentPresenter::reevaluateCurrentRules()
{
    auto item = m_bookEntity ? m_bookEntity->protocolCacheItem() : nullptr;
    if (!item) {
        m_log.error("Failed to get contentBlockingRules for bookEntity.cacheItem: {}", std::string("nil"));
        return;
    }
    // The item's rule is the one that follows from the book's approval of
    // outside content.
    auto rule = BEDocumentExternalLoadApprovalCache::sharedInstance()->contentBlockingRuleForBookID(m_bookEntity->assetID());
    if (m_paginationService)
        m_paginationService->forceRepagination(m_bookEntity->assetID());
    m_contentLayoutController->applyContentBlockingRules(rule);
}

// MARK: Edit commands

std::optional<std::string> BookContentPresenter::annotationUUID(std::shared_ptr<OsObject> const& sender)
{
    auto command = std::dynamic_pointer_cast<OsCommand>(sender);
    if (!command)
        return std::nullopt;
    auto const* text = command->propertyList().ifString();
    if (!text || text->empty())
        return std::nullopt;
    return *text;
}

bool BookContentPresenter::canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const
{
    bool hasSelection = m_interactor->hasSelection();
    std::optional<std::string> identifier;
    if (!hasSelection)
        identifier = annotationUUID(sender);
    bool hasID = identifier.has_value();
    if (action == "copy:" || action == "translateSelection:" || action == "shareSelection:")
        return hasSelection || hasID;
    if (action == "remove:")
        return hasID;
    if (action == "selectBookmarkedLink:")
        return m_interactor->currentSelection() && m_interactor->currentSelection()->containsAnchor;
    if (action == "highlightSelection:" || action == "annotateSelection:" || action == "bookmarkSelection:" || action == "searchSelection:")
        return hasSelection || hasID;
    if (action == "lookUpSelection:")
        return m_interactor->canLookUpCurrentSelection() || m_interactor->canLookupAnnotation(identifier.value_or(std::string()));
    if (action == "endOfBook:")
        return OsUserDefaults::standardUserDefaults()->boolForKey(presenterEndOfBookDebugKey);
    return false;
}

OsActionHandler BookContentPresenter::handlerForAction(OsSelector const& action) const
{
    std::weak_ptr<BookContentPresenter> weakSelf = std::const_pointer_cast<BookContentPresenter>(sharedAs<BookContentPresenter>());
    auto bind = [weakSelf](void (BookContentPresenter::*method)(std::shared_ptr<OsObject> const&)) -> OsActionHandler {
        return [weakSelf, method](std::shared_ptr<OsObject> const& sender) {
            if (auto self = weakSelf.lock())
                ((*self).*method)(sender);
        };
    };
    if (action == "copy:")
        return bind(&BookContentPresenter::copy);
    if (action == "remove:")
        return bind(&BookContentPresenter::remove);
    if (action == "annotateSelection:")
        return bind(&BookContentPresenter::annotateSelection);
    if (action == "highlightSelection:")
        return bind(&BookContentPresenter::highlightSelection);
    if (action == "searchSelection:")
        return bind(&BookContentPresenter::searchSelection);
    if (action == "shareSelection:")
        return bind(&BookContentPresenter::shareSelection);
    if (action == "selectBookmarkedLink:" || action == "bookmarkSelection:" || action == "endOfBook:")
        return [](std::shared_ptr<OsObject> const&) { };
    return OsResponder::handlerForAction(action);
}

bool BookContentPresenter::handlesAction(std::string const& action)
{
    return bool(handlerForAction(action));
}

void BookContentPresenter::copy(std::shared_ptr<OsObject> const& sender)
{
    std::optional<std::string> text;
    if (m_interactor->hasSelection()) {
        text = m_interactor->currentSelectionPasteboardText();
        if (!text)
            return;
    } else {
        auto identifier = annotationUUID(sender);
        if (!identifier) {
            m_log.error("attemped to copy without a current selection or a selected annotation");
            return;
        }
        text = m_interactor->selectedText(*identifier);
    }
    m_pasteboard->setDataForPasteboardType(*text, OsPasteboardTypePlainText);
}

void BookContentPresenter::remove(std::shared_ptr<OsObject> const& sender)
{
    auto identifier = annotationUUID(sender);
    if (!identifier) {
        m_log.error("attempted to remove without a selected annotation");
        return;
    }
    removeHighlightWithConfirmation(*identifier);
}

void BookContentPresenter::annotateSelection(std::shared_ptr<OsObject> const& sender)
{
    auto ordinal = m_currentLocationProvider->currentLocation().documentOrdinal();
    if (auto identifier = annotationUUID(sender)) {
        if (auto highlights = highlightsController(ordinal))
            highlights->showNoteEditor(*identifier);
        return;
    }
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    createHighlightFromSelection(ordinal, std::nullopt, [weakSelf, ordinal](std::optional<std::string> identifier) {
        if (!identifier)
            return;
        OsDispatchQueue::main()->async([weakSelf, ordinal, identifier] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (auto highlights = self->highlightsController(ordinal))
                highlights->showNoteEditor(*identifier);
            self->scheduleSelectionClearing();
        });
    });
}

void BookContentPresenter::highlightSelection(std::shared_ptr<OsObject> const&)
{
    createHighlightFromSelection(m_currentLocationProvider->currentLocation().documentOrdinal(), std::nullopt, {});
    clearVisibleSelections();
}

void BookContentPresenter::searchSelection(std::shared_ptr<OsObject> const& sender)
{
    std::optional<std::string> text;
    if (auto identifier = annotationUUID(sender))
        text = m_interactor->selectedText(*identifier);
    else if (auto const& selection = m_interactor->currentSelection())
        text = selection->selectionText;
    if (text)
        m_searchTextPublisher->send(*text);
}

std::optional<OsRect> BookContentPresenter::selectionRectInPresentingView() const
{
    auto const& selection = m_interactor->currentSelection();
    if (!selection || selection->rangeRects.empty())
        return std::nullopt;
    OsRect unionRect = OsRectNull;
    for (auto const& rect : selection->rangeRects)
        unionRect = unionRect.unionWith(rect);
    auto presenting = m_presentingViewController.lock();
    if (!presenting)
        return std::nullopt;
    auto target = presenting->view();
    std::optional<OsPoint> candidate;
    for (auto const& loader : m_contentLayoutController->currentVisibleContent().loaders) {
        auto contentView = loader->contentView();
        auto view = contentView ? contentView->view() : nullptr;
        if (!view)
            continue;
        auto converted = view->convertPointToView(unionRect.origin, target.get());
        if (target->frame().contains(converted))
            candidate = converted;
    }
    if (!candidate)
        return std::nullopt;
    return OsRect { *candidate, unionRect.size };
}

void BookContentPresenter::shareSelection(std::shared_ptr<OsObject> const&)
{
    auto activity = m_interactor->currentSelectionActivityViewController();
    auto rect = selectionRectInPresentingView();
    auto presenting = m_presentingViewController.lock();
    if (!activity || !rect || !presenting)
        return;
    m_queue->async([activity, presenting] { presenting->presentViewController(activity, true); });
}

// MARK: Highlight actions

void BookContentPresenter::showEditMenu(std::string const& cfi, int64_t ordinal)
{
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    m_contentLayoutController->selectText(cfi, ordinal, [weakSelf](OsResult<OsRect> result) {
        auto self = weakSelf.lock();
        if (self && !result)
            self->m_log.error("Failed to show edit menu for highlight: {}", result.error().description());
    });
}

void BookContentPresenter::showEditMenuForLocation(std::string const& cfiLocation)
{
    // The range's own document is named by the CFI's first step.
    auto manifestID = cfiManifestID(cfiLocation);
    auto document = manifestID && m_bookEntity ? m_bookEntity->documentWith(*manifestID) : nullptr;
    if (!document) {
        m_log.error("Failed to show edit menu: no document for the annotation's location");
        return;
    }
    showEditMenu(cfiLocation, document->ordinal());
}

bool BookContentPresenter::canLookup(HighlightPaginationEntity const& highlight) const
{
    return m_interactor->canLookupAnnotation(highlight.annotationUUID());
}

void BookContentPresenter::copy(HighlightPaginationEntity const& highlight)
{
    auto detail = m_annotationProvider ? m_annotationProvider->highlightAnnotationDetail(highlight.annotationUUID()) : nullptr;
    if (!detail) {
        m_log.error("No highlight detail for copy");
        return;
    }
    m_pasteboard->setDataForPasteboardType(detail->selectedText(), OsPasteboardTypePlainText);
}

void BookContentPresenter::search(HighlightPaginationEntity const& highlight)
{
    auto detail = m_annotationProvider ? m_annotationProvider->highlightAnnotationDetail(highlight.annotationUUID()) : nullptr;
    if (!detail) {
        m_log.error("No highlight detail for search");
        return;
    }
    m_searchTextPublisher->send(detail->selectedText());
}

void BookContentPresenter::share(HighlightPaginationEntity const& highlight, std::optional<UIRelativeRect> const& rectInView)
{
    auto activity = m_interactor->activityViewController(highlight.annotationUUID());
    if (!activity) {
        m_log.error("No activity view controller for share");
        return;
    }
    auto presenting = m_presentingViewController.lock();
    if (!presenting) {
        m_log.error("No presenting view controller for share");
        return;
    }
    if (!rectInView) {
        m_log.error("No highlight rect for share");
        return;
    }
    m_queue->async([activity, presenting] { presenting->presentViewController(activity, true); });
}

void BookContentPresenter::remove(HighlightPaginationEntity const& highlight)
{
    removeHighlightWithConfirmation(highlight.annotationUUID());
}

void BookContentPresenter::removeHighlightWithConfirmation(std::string const& annotationUUID)
{
    auto detail = m_annotationProvider ? m_annotationProvider->highlightAnnotationDetail(annotationUUID) : nullptr;
    if (!detail || !detail->hasNoteText()) {
        m_interactor->removeAnnotation(annotationUUID);
        return;
    }
    auto alert = OsAlertController::create(bookEPUBLocalizedString("Delete Highlight"),
        bookEPUBLocalizedString("The associated note will also be deleted."), OsAlertControllerStyle::Alert);
    alert->addAction(OsAlertAction::create(bookEPUBLocalizedString("Cancel"), OsAlertActionStyle::Cancel));
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    alert->addAction(OsAlertAction::create(bookEPUBLocalizedString("Delete"), OsAlertActionStyle::Destructive,
        [weakSelf, annotationUUID](auto const&) {
            if (auto self = weakSelf.lock())
                self->m_interactor->removeAnnotation(annotationUUID);
        }));
    if (auto presenting = m_presentingViewController.lock())
        presenting->presentViewController(alert, true);
}

void BookContentPresenter::createHighlightForSelection(AnnotationStyle style)
{
    if (!m_interactor->currentSelection())
        return;
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    createHighlightFromSelection(m_currentLocationProvider->currentLocation().documentOrdinal(), style, {});
    scheduleSelectionClearing();
}

void BookContentPresenter::createHighlightForSelectionWithCurrentTheme(std::function<void(std::optional<std::string>)> completion)
{
    if (!m_interactor->currentSelection()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    std::weak_ptr<BookContentPresenter> weakSelf = sharedAs<BookContentPresenter>();
    createHighlightFromSelection(m_currentLocationProvider->currentLocation().documentOrdinal(), std::nullopt,
        [weakSelf, completion](std::optional<std::string> identifier) {
            if (auto self = weakSelf.lock())
                self->scheduleSelectionClearing();
            if (completion)
                completion(std::move(identifier));
        });
}

void BookContentPresenter::setStyleOfExistingHighlight(std::string const& annotationUUID, AnnotationStyle style)
{
    m_interactor->changeAnnotationStyle(annotationUUID, style);
}
