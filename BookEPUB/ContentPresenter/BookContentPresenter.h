#pragma once

#include "AnnotationStyle.h"
#include "AnnotationChange.h"
#include "BookContent.h"
#include "BookContentAccessoryController.h"
#include "BookContentViewEventHandling.h"
#include "ContentMessage.h"
#include "ContentMessageHandlers.h"
#include "HighlightAnnotationEntity.h"
#include "Location.h"
#include "LocationControlling.h"
#include "ContentLoading.h"
#include "ExternalContentLoadEventHandler.h"
#include "OsAnyCancellable.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsPassthroughSubject.h"
#include "OsResponder.h"
#include "RepresentativePageTextProviding.h"
#include "SearchResultType.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnnotationProviding;
class BookContentHostEnvironmentProviding;
class BookContentInteracting;
class BookContentLayoutController;
class BookContentRouting;
class BookEntityType;
class ChromeStateController;
class DocumentLoadCompletionHandler;
class HighlightPaginationEntity;
class LocationControlling;
class LocationProviding;
class OsPasteboard;
class OsViewController;
class PageNumberProviding;
class Paginating;
class ReadingSettingsProviding;
class SelectionHighlighting;
class StylesheetProvider;

// The read-only face of the content presenter.
class BookContentPresenting {
public:
    virtual ~BookContentPresenting() = default;
    virtual std::shared_ptr<BookContentInteracting> interactor() const = 0;
    virtual std::shared_ptr<BookEntityType const> bookEntity() const = 0;
    virtual std::shared_ptr<LocationProviding> currentLocationProvider() const = 0;
    virtual std::shared_ptr<BookContentLayoutController> contentLayoutController() const = 0;
};

// The presenter of the content module: between the content view
// controller and the web views' messages on one side and the interactor
// and router on the other. Builds and owns the content layout controller.
// Main thread only.
class ContentScrollContainerHosting;

// Raw values of the touch types of a tap.
using ContentTouchType = OsTouchType;

class BookContentPresenter : public OsResponder,
                             public BookContentPresenting,
                             public RepresentativePageTextProviding,
                             public ContentEventHandler,
                             public WebContentMessageHandler,
                             public ContentAlertHandler,
                             public ContentNavigationEventHandler,
                             public BookContentAccessoryAdornmentEventHandling,
                             public BookContentViewEventHandling,
                             public ExternalContentLoadEventHandler {
public:
    using SnapshotCompletion = std::function<void(OsResult<BookContent::Snapshot>)>;

    struct Dependencies {
        std::shared_ptr<BookContentInteracting> interactor;
        std::shared_ptr<BookContentRouting> router;
        std::shared_ptr<ChromeStateController> chromeStateController;
        std::shared_ptr<BookEntityType const> bookEntity;
        std::shared_ptr<BookContentHostEnvironmentProviding> contentHostEnvironmentProvider;
        std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider;
        std::shared_ptr<StylesheetProvider> stylesheetProvider;
        std::shared_ptr<LocationProviding> currentLocationProvider;
        std::shared_ptr<LocationControlling> currentLocationController;
        std::shared_ptr<SelectionHighlighting> selectionHighlightController;
        std::shared_ptr<AnnotationProviding> annotationProviderService;
        std::shared_ptr<Paginating> paginationService;
        std::weak_ptr<BookContentAccessoryAdornmentFactory> accessoryAdornmentFactory;
        std::shared_ptr<OsPassthroughSubject<std::string>> searchTextPublisher;
        std::weak_ptr<ContentCitationHandler> contentCitationHandler;
        std::shared_ptr<OsPasteboard> pasteboard; // the general pasteboard when absent
        std::shared_ptr<PageNumberProviding> pageNumberProvider;
        std::shared_ptr<OsPassthroughSubject<SnapshotCompletion>> snapshotRequester;
        std::shared_ptr<OsPassthroughSubject<SearchResultType>> revealSearchResultPublisher;
        OsDispatchQueueRef queue; // the main queue when absent
        // The loaders the layout controller makes; its own when absent.
        ContentLoading::Factory contentLoadingClass;
    };
    static std::shared_ptr<BookContentPresenter> create(Dependencies);
    ~BookContentPresenter() override;

    // BookContentPresenting
    std::shared_ptr<BookContentInteracting> interactor() const override { return m_interactor; }
    std::shared_ptr<BookEntityType const> bookEntity() const override { return m_bookEntity; }
    std::shared_ptr<LocationProviding> currentLocationProvider() const override { return m_currentLocationProvider; }
    std::shared_ptr<BookContentLayoutController> contentLayoutController() const override { return m_contentLayoutController; }
    std::shared_ptr<OsPassthroughSubject<SnapshotCompletion>> const& snapshotRequester() const { return m_snapshotRequester; }
    std::shared_ptr<BookContentRouting> const& router() const { return m_router; }
    std::shared_ptr<BookContentAccessoryController> contentAccessoryController();
    std::shared_ptr<OsViewController> presentingViewController() const { return m_presentingViewController.lock(); }
    std::optional<std::string> const& pendingHighlightUUID() const { return m_pendingHighlightUUID; }
    bool isTextInteracting() const { return m_isTextInteracting; }
    size_t pendingRetryCount() const { return m_retryActions.size(); }

    // RepresentativePageTextProviding
    std::optional<std::string> representativePageText() const override { return m_representativePageText; }

    // What the message mediator relays.
    void content(ContentMessageMediator* mediator, ViewRelativePoint const& point, bool isWithinContent, OsTouchType touchType) override
    {
        contentDidNotHandleTapAsClickAt(mediator, point, isWithinContent, touchType);
    }
    bool content(ContentMessageMediator*, OsGestureRecognizer&, OsTouch const&, OsWebView&) override;
    void contentHandleTextInteractionDidEnd(ContentMessageMediator*, int64_t ordinal) override;
    void contentHandleTextInteractionDidFailOrCancel(ContentMessageMediator*, int64_t ordinal) override;
    void contentHandleTextInteractionDidUpdate(ContentMessageMediator*, int64_t ordinal, OsPoint, OsWebView&) override;
    void contentHandleTextInteractionDidSetIgnorePageTurn(ContentMessageMediator*, bool) override;
    void content(ContentMessageMediator* mediator, std::optional<OsError> const& error, std::function<void()> retryAction) override
    {
        contentFailedToLoadWithError(mediator, error, std::move(retryAction));
    }
    void buildMenu(std::vector<OsWebContextMenuItem>&, OsWebView&, OsPoint) override { }
    void contentDidEnterFullscreen() override;
    void contentWillExitFullscreen() override;
    void contentDidExitFullscreen() override;

    // What the content view controller reports.
    void registerPresentingViewController(std::weak_ptr<OsViewController>, std::weak_ptr<ContentScrollContainerHosting>);
    void contentDidNotHandleTapAsClickAt(ContentMessageMediator*, UIRelativePoint const&, bool isWithinContent, ContentTouchType);
    void contentFailedToLoadWithError(ContentMessageMediator*, std::optional<OsError> const&, std::function<void()> retryAction);
    void contentViewDidScroll(Location const& toLocation, bool isLocationFulfillment);
    void contentViewDidSwipeLeft();
    void contentViewDidSwipeRight();
    void accessibilityDidRequestPageIncrement();
    void accessibilityDidRequestPageDecrement();
    void contentViewStartedDrag(OsPoint translation, OsPoint velocity);
    void contentViewUpdatedDrag(OsPoint translation, OsPoint velocity);
    void contentViewDidDrag(OsPoint translation, OsPoint velocity, bool success);
    OsPublisher<PageMovementState> movementStatePublisher() const;
    void contentViewWillAddBookmark();
    void contentViewDidShowBookmarkAnimation();
    bool contentViewIsBookmarked();
    void addBookmark();
    void removeBookmark();
    bool isEdgeTouch(OsPoint);
    bool hasInteractiveContent(UIRelativePoint const&, bool mediaOnly);
    bool handlesAction(std::string const& action);
    void setUpMenu() { }

    // WebContentMessageHandler, ContentAlertHandler, ContentNavigationEventHandler
    void content(ContentMessageMediator&, ContentMessage const& message) override { handleMessage(message); }
    void content(ContentMessageMediator&, std::shared_ptr<OsAlertController> const& alert, std::function<void()> completion) override
    {
        presentAlert(alert, std::move(completion));
    }
    void handleMessage(ContentMessage const&);
    void presentAlert(std::shared_ptr<OsAlertController> const&, std::function<void()> completion);
    bool handleInternalLoadRequest(OsURL const&) override;
    void handleInternalLoadRequestForNewWindow(OsURL const& url) override { handleInternalLoadRequest(url); }
    void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) override;
    void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) override;

    // ExternalContentLoadEventHandler
    void reevaluateCurrentRules() override;
    void externalApprovalCacheDidChange() override { reevaluateCurrentRules(); }

    // Edit commands and their availability. A sender that is a command
    // whose property list is a non-empty text names an existing highlight.
    bool canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const override;
    OsActionHandler handlerForAction(OsSelector const& action) const override;
    static std::optional<std::string> annotationUUID(std::shared_ptr<OsObject> const& sender);
    // The list the page gets for its accessibility actions.
    std::vector<std::string> availableOperationTitles() const;
    void copy(std::shared_ptr<OsObject> const& sender);
    void remove(std::shared_ptr<OsObject> const& sender);
    void annotateSelection(std::shared_ptr<OsObject> const& sender);
    void highlightSelection(std::shared_ptr<OsObject> const& sender);
    void searchSelection(std::shared_ptr<OsObject> const& sender);
    void shareSelection(std::shared_ptr<OsObject> const& sender);
    void clearVisibleSelections();

    // Highlight actions.
    void showEditMenu(std::string const& cfi, int64_t ordinal);
    void showEditMenuForLocation(std::string const& cfiLocation) override;
    bool canCopy(HighlightPaginationEntity const&) const override { return true; }
    bool canTranslate(HighlightPaginationEntity const&) const override { return true; }
    bool canShareHighlight() const override { return true; }
    bool canLookup(HighlightPaginationEntity const&) const override;
    void copy(HighlightPaginationEntity const&) override;
    void search(HighlightPaginationEntity const&) override;
    void share(HighlightPaginationEntity const& highlight) override { share(highlight, std::nullopt); }
    void share(HighlightPaginationEntity const&, std::optional<UIRelativeRect> const& rectInView);
    void remove(HighlightPaginationEntity const&) override;
    void removeHighlightWithConfirmation(std::string const& annotationUUID);

    // The highlight menu's colour chooser.
    void createHighlightForSelection(AnnotationStyle);
    void createHighlightForSelectionWithCurrentTheme(std::function<void(std::optional<std::string>)> completion);
    void setStyleOfExistingHighlight(std::string const& annotationUUID, AnnotationStyle);

    // A highlight of the current selection in a document; style none is the
    // default style. The completion runs once (with none when nothing was made).
    void createHighlightFromSelection(int64_t ordinal, std::optional<AnnotationStyle>, std::function<void(std::optional<std::string>)> completion);
    void scheduleSelectionClearing();

private:
    explicit BookContentPresenter(Dependencies);
    void initialize();
    void handleHighlightChange(AnnotationChange<HighlightAnnotationEntity> const&);
    void handleVisibleCFIUpdate(ContentMessage::CFIUpdate const&);
    void handleExpandContent(ContentMessage::ExpandedContent const&);
    void handleFootnote(ContentMessage::Footnote const&);
    void checkOperation();
    void performOperation(ContentMessage::EditOperation);
    void toggleBookmark();
    std::optional<OsRect> selectionRectInPresentingView() const;
    std::shared_ptr<BookContentHighlightsControlling> highlightsController(int64_t ordinal);

    std::shared_ptr<BookContentRouting> m_router;
    std::shared_ptr<BookContentInteracting> m_interactor;
    std::shared_ptr<BookEntityType const> m_bookEntity;
    std::shared_ptr<StylesheetProvider> m_stylesheetProvider;
    std::shared_ptr<LocationProviding> m_currentLocationProvider;
    std::shared_ptr<SelectionHighlighting> m_selectionHighlightController;
    std::shared_ptr<AnnotationProviding> m_annotationProvider;
    std::shared_ptr<Paginating> m_paginationService;
    std::shared_ptr<BookContentLayoutController> m_contentLayoutController;
    std::shared_ptr<BookContentAccessoryController> m_contentAccessoryController;
    std::shared_ptr<OsPassthroughSubject<SnapshotCompletion>> m_snapshotRequester;
    std::weak_ptr<OsViewController> m_presentingViewController;
    std::weak_ptr<BookContentAccessoryAdornmentFactory> m_accessoryAdornmentFactory;
    std::shared_ptr<ChromeStateController> m_chromeStateController;
    std::shared_ptr<OsPassthroughSubject<std::string>> m_searchTextPublisher;
    std::shared_ptr<OsPasteboard> m_pasteboard;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<BookContentHostEnvironmentProviding> m_contentHostEnvironmentProvider;
    std::shared_ptr<PageNumberProviding> m_pageNumberProvider;
    std::shared_ptr<OsPassthroughSubject<SearchResultType>> m_revealSearchResultPublisher;
    OsDispatchQueueRef m_queue;
    std::shared_ptr<DocumentLoadCompletionHandling> m_documentLoadCompletionHandler;
    std::shared_ptr<LocationControlling> m_currentLocationController;
    std::weak_ptr<ContentCitationHandler> m_contentCitationHandler;
    ContentLoading::Factory m_contentLoadingClass;
    bool m_isTextInteracting { false };
    std::optional<std::string> m_pendingHighlightUUID;
    std::optional<std::string> m_representativePageText;
    std::vector<std::function<void()>> m_retryActions;
    std::vector<OsAnyCancellable> m_cancellables;
    OsLog m_log { "com.kestrane.Folira", "BookEPUB/BookContentPresenter" };
};
