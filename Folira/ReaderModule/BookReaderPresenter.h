#pragma once

#include "ActionMenuHandler.h"
#include "BookReaderEventHandling.h"
#include "BookContentAccessoryController.h"
#include "BookContentRouter.h"
#include "BookReaderInteractor.h"
#include "BookReaderOverlay.h"
#include "BookReaderSnapshotHandler.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsPassthroughSubject.h"
#include "OsScopedNotificationObserver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnnotationProviding;
class AssetActivityItemProviding;
class BookProviding;
class BookReaderHostEnvironment;
class BookReaderLayoutController;
class BookReaderRouter;
class BookReaderSnapshotThrottler;
class BookReaderStateManager;
class BookReaderViewModel;
class ChromeStateController;
class ChromeStyle;
class EngagementManager;
class ExternalContentLoadEventHandler;
class LocationProviding;
class PLAnnotation;
class PLAnnotationProvider;
class REActionMenuState;
class ReadingSettingsProviding;
class StylesheetProvider;
struct BookThemeEntity;
struct HistorySnapshot;

// The presenter of one open reader: turns commands, taps and the content
// module's requests into changes of the view model, calls on the interactor
// and the router, and info-bar messages; feeds the view model with the theme
// colours, the history labels and the physical-page settings. Main thread.
class BookReaderPresenter : public OsObject,
                            public BookReaderEventHandling,
                            public BookReaderInteractorDelegate,
                            public BookContentRouterRequestHandler,
                            public BookContentAccessoryAdornmentFactory,
                            public ActionMenuHandler,
                            public BookReaderSnapshotHandlingDelegate {
public:
    struct Dependencies {
        std::shared_ptr<BookReaderRouter> router;
        std::shared_ptr<BookReaderInteractor> interactor;
        std::shared_ptr<LocationProviding> currentLocationProvider;
        std::shared_ptr<BookReaderHostEnvironment> hostEnvironmentProvider;
        std::shared_ptr<BookReaderLayoutController> bookReaderLayoutController;
        std::shared_ptr<BookProviding> bookProviderService;
        std::weak_ptr<AnnotationProviding> annotationProviderService;
        std::weak_ptr<PLAnnotationProvider> annotationProvider;
        std::weak_ptr<AssetActivityItemProviding> assetActivityItemProvider;
        std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider;
        std::shared_ptr<ChromeStyle> chromeStyle;
        std::shared_ptr<StylesheetProvider> stylesheetProvider;
        std::shared_ptr<BookReaderSnapshotThrottler> snapshotThrottler;
        std::weak_ptr<ChromeStateController> chromeStateController;
        std::shared_ptr<BookReaderStateManager> stateManager;
        std::shared_ptr<EngagementManager> engagementManager;
        std::shared_ptr<OsPassthroughSubject<std::string>> searchTextPublisher;
    };
    static std::shared_ptr<BookReaderPresenter> create(Dependencies);
    ~BookReaderPresenter() override;

    static constexpr char const* achievementNotification = "Folira.ReadingGoals.achievementNotification";

    std::shared_ptr<BookReaderViewModel> viewModel() const { return m_viewModel.lock(); }
    void attachViewModel(std::weak_ptr<BookReaderViewModel>);
    std::shared_ptr<BookReaderRouter> const& router() const { return m_router; }
    std::shared_ptr<BookReaderInteractor> const& interactor() const { return m_interactor; }
    std::shared_ptr<BookReaderStateManager> const& stateManager() const { return m_stateManager; }
    std::shared_ptr<BookReaderLayoutController> const& bookReaderLayoutController() const { return m_bookReaderLayoutController; }
    std::shared_ptr<BookReaderSnapshotThrottler> const& snapshotThrottler() const { return m_snapshotThrottler; }
    std::shared_ptr<BookProviding> const& bookProviderService() const { return m_bookProviderService; }
    std::shared_ptr<AnnotationProviding> annotationProviderService() const { return m_annotationProviderService.lock(); }
    std::shared_ptr<ChromeStyle> const& chromeStyle() const { return m_chromeStyle; }
    std::shared_ptr<EngagementManager> const& engagementManager() const { return m_engagementManager; }
    std::shared_ptr<OsPassthroughSubject<std::string>> const& searchTextPublisher() const { return m_searchTextPublisher; }
    std::shared_ptr<ExternalContentLoadEventHandler> externalContentLoadEventHandler() const { return m_externalContentLoadEventHandler.lock(); }
    void setExternalContentLoadEventHandler(std::weak_ptr<ExternalContentLoadEventHandler> handler) { m_externalContentLoadEventHandler = std::move(handler); }
    std::optional<OsRect> expandedContentFrame() const { return m_expandedContentFrame; }

    // Commands.
    void showLibrary() override;
    void showSearchFocussingSearchField(bool focus) override;
    void showTableOfContents() override;
    void showBookmarks() override;
    void shareBook() override;
    void showSettings() override;
    void toggleBookmarkAndDismissActionMenu() override;
    void updateSampleHeaderHeight(double height) override;
    bool rdaxCanChapterScrubGoingForward(bool forward) override;
    void rdaxChapterScrubGoingForward(bool forward) override;
    void stopForcingHistoryVisible();
    void shareAnnotation(PLAnnotation const&);
    void openLocation(std::shared_ptr<RDLocation> const&);
    // Moves the reader to an href of the book. The contents document opens
    // the contents sheet and a document outside the reading order is shown
    // apart (both answer false); otherwise the reader moves there (true).
    OsResult<bool> moveToHref(std::string const& href);

    // Moves to an href of the book: the contents document opens the
    // contents, a document outside the reading order opens as expanded
    // content, anything else moves the page (its error is answered).
    OsStatus navigateToHref(std::string const& href);
    // A link followed inside a footnote or expanded content: the move, then
    // the viewer goes.
    void navigateToURL(OsURL const&);
    // Asks the reader whether the book may load content from the network;
    // the completion runs once with the answer.
    void requestOnlineContent(std::function<void(bool)> completion);
    // The expanded content on screen, if any.
    std::shared_ptr<OsViewController> const& expandedContent() const { return m_expandedContent; }

    // BookReaderEventHandling
    void handleTapAtX(double x) override;
    void handleRootActionButtonTap() override;
    void presentSheet(BookReaderOverlay::Sheet const&) override;

    // BookReaderInteractorDelegate
    void bookmarkToggled(bool added) override;
    void layoutDidChange() override;
    void usePhysicalPagesChanged(bool) override;

    // The rules the subscriptions run; public for the tests.
    void applyTheme(BookThemeEntity const&);
    void updateHistory(HistorySnapshot const&);
    void chromeVisibilityChanged(bool hidden);

    // BookContentRouterRequestHandler: the content module's requests.
    void present(std::shared_ptr<OsViewController> const&, std::function<void()> completion) override;
    void presentAdaptively(std::shared_ptr<OsViewController> const&, std::function<void()> completion) override;
    void showTableOfContents(OsURL const& url, std::shared_ptr<BookEntityType const> const& bookEntity) override;
    void showFootnote(std::optional<OsURL> const& documentURL, std::optional<std::string> const& html, std::optional<std::string> const& title,
        std::optional<std::string> const& contentType, double zoomScale, std::shared_ptr<BookEntityType const> const& bookEntity,
        std::optional<OsRect> sourceRect) override;
    void showExpandedContent(OsURL const& url, std::shared_ptr<BookEntityType const> const& bookEntity) override;
    void showModelPreview(std::string const& usdzSource, std::optional<std::string> const& title, std::optional<OsURL> const& documentURL,
        std::optional<OsRect> sourceRect) override;
    void showExpandedImage(std::string const& src, std::optional<std::string> const& title, std::shared_ptr<BookEntityType const> const& bookEntity,
        std::optional<OsRect> sourceRect) override;
    void showExpandedHTML(std::string const& html, std::optional<std::string> const& title, OsSize size, double zoomScale,
        std::optional<OsURL> const& documentURL, std::shared_ptr<BookEntityType const> const& bookEntity, std::optional<OsRect> sourceRect) override;
    void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) override;
    void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) override;
    void didChangeBookmark(bool added) override { bookmarkToggled(added); }
    // The action menu's bookmark stays hidden while the page shows its own
    // bookmark animation.
    void contentViewWillAddBookmark() override;
    void contentViewDidShowBookmarkAnimation() override;
    void presentTranslation(std::string const& text, std::shared_ptr<OsView> const& sourceView, OsRect sourceRect, std::function<void()> onClose) override;

    // BookContentAccessoryAdornmentFactory: the annotation adornments come
    // from the annotation module; without its services there are none.
    std::shared_ptr<BookContentHighlightAdornmentControlling> makeHighlightsController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const&,
        BookContentAdornmentState const&) override;
    std::shared_ptr<BookContentAccessoryAdornmentControlling> makeNotesController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const&,
        BookContentAdornmentState const&) override;
    std::shared_ptr<BookContentAccessoryAdornmentControlling> makeAccessibilityController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, BookContentAdornmentState const&, std::shared_ptr<PageNumberProviding> const&,
        std::shared_ptr<BookContentAccessoryAccessibilityHandling> const&) override;

    std::string className() const override { return "Folira.BookReaderPresenter"; }

private:
    explicit BookReaderPresenter(Dependencies);
    void subscribe();
    void dismissActionMenu(bool halfSheet);
    void setOverlay(std::optional<BookReaderOverlay>);
    bool annotationServicesMissing() const;
    bool isDark() const;
    void setBookmarkSuppressed(bool);
    // Replaces the expanded content on screen with the given viewer.
    void presentExpandedContent(std::shared_ptr<OsViewController> const&, std::optional<OsRect> sourceRect, std::function<void()> completion);
    bool actionMenuShowsBookmark(REActionMenuState const&) const;
    std::optional<std::string> pagesRemainingInChapterText() const;
    std::shared_ptr<BookEntity> bookEntity() const;

    OsLog m_logger { "com.kestrane.Folira", "BookReaderPresenter" };
    std::weak_ptr<BookReaderViewModel> m_viewModel;
    std::weak_ptr<ExternalContentLoadEventHandler> m_externalContentLoadEventHandler;
    std::shared_ptr<BookReaderRouter> m_router;
    std::shared_ptr<BookReaderInteractor> m_interactor;
    std::shared_ptr<BookReaderStateManager> m_stateManager;
    std::shared_ptr<EngagementManager> m_engagementManager;
    std::shared_ptr<LocationProviding> m_currentLocationProvider;
    std::shared_ptr<BookReaderSnapshotThrottler> m_snapshotThrottler;
    std::shared_ptr<BookReaderLayoutController> m_bookReaderLayoutController;
    std::shared_ptr<BookProviding> m_bookProviderService;
    std::weak_ptr<AnnotationProviding> m_annotationProviderService;
    std::weak_ptr<PLAnnotationProvider> m_annotationProvider;
    std::weak_ptr<AssetActivityItemProviding> m_assetActivityItemProvider;
    std::shared_ptr<BookReaderHostEnvironment> m_hostEnvironmentProvider;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<ChromeStyle> m_chromeStyle;
    std::shared_ptr<StylesheetProvider> m_stylesheetProvider;
    std::shared_ptr<OsPassthroughSubject<std::string>> m_searchTextPublisher;
    std::vector<OsAnyCancellable> m_subscribers;
    std::optional<OsRect> m_expandedContentFrame;
    std::shared_ptr<OsViewController> m_expandedContent;
    std::weak_ptr<ChromeStateController> m_chromeStateController;
    OsScopedNotificationObserver m_achievementObserver;
    // Bumped by each history change; a delayed stop of an older one does nothing.
    uint64_t m_historyGeneration { 0 };
};
