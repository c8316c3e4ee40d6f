#pragma once

#include "BEContentBlockingRule.h"
#include "BookContent.h"
#include "BookContentLayoutProviding.h"
#include "ContentLoading.h"
#include "Location.h"
#include "OsAnyCancellable.h"
#include "OsCurrentValueSubject.h"
#include "OsPassthroughSubject.h"
#include "PreloadConfiguration.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BookContentHostEnvironmentProviding;
class BookEntityType;
class ContentAlertHandler;
class ContentCitationHandler;
class ContentEventHandler;
class ContentLoaderViewReusePool;
class ContentMessageMediator;
class ContentNavigationEventHandler;
class DocumentPaginationEntity;
class LocationControlling;
class LocationProviding;
class OsView;
class PageNumberProviding;
class Paginating;
class StylesheetProvider;
class WebContentMessageHandler;

// The loaders of one open book and how they are arranged: which documents
// are loaded, which are visible, where each visible one is positioned, and
// the state of the current layout change. Main thread only.
class BookContentLayoutController : public std::enable_shared_from_this<BookContentLayoutController> {
public:
    enum class LayoutState : uint8_t { invalid, aboutToChange, changing, done };
    enum class InternalLayoutState : uint8_t {
        aboutToChange,
        beginPaginatingVisibleLoaders,
        finishedPaginatingVisibleLoaders,
        requestedLocationFulfilled,
        navigatedToPageOffset,
    };
    // What is on screen, and the loaders of the content before and after it.
    struct PartialContent {
        std::vector<std::shared_ptr<ContentLoading>> loaders;
        std::shared_ptr<ContentLoading> previousLoader;
        std::shared_ptr<ContentLoading> nextLoader;
    };

    struct Dependencies {
        std::shared_ptr<LocationProviding> currentLocationProvider;
        std::shared_ptr<LocationControlling> currentLocationController;
        std::shared_ptr<BookEntityType const> bookEntity;
        std::weak_ptr<BookContentHostEnvironmentProviding> contentHostEnvironmentProvider;
        std::shared_ptr<BookContentLayoutProviding> contentLayoutProvider;
        std::weak_ptr<DocumentLoadCompletionHandling> loadCompletionHandler;
        std::function<void()> reloadAction;
        std::shared_ptr<Paginating> paginationProvider;
        std::shared_ptr<PageNumberProviding> pageNumberProvider;
        std::shared_ptr<StylesheetProvider> stylesheetProvider;
        PreloadConfiguration::PreloadStrategy configuration { PreloadConfiguration::PreloadStrategy::conservative };
        std::optional<PreloadConfiguration::CurrentContentLocation> currentContentLocation;
        ContentLoading::Factory contentLoadingClass;
        ContentLoading::Factory snapshotLoadingClass;
        // How long a reload or a content-blocking application may take before
        // it counts as failed (a web process that died never answers).
        double completionTimeout { 10 };
    };

    static std::shared_ptr<BookContentLayoutController> create(Dependencies);
    virtual ~BookContentLayoutController();

    PartialContent currentVisibleContent() const { return m_currentVisibleContentSubject->value(); }
    OsPublisher<PartialContent> currentVisibleContentPublisher() const { return m_currentVisibleContentSubject->eraseToAnyPublisher(); }
    LayoutState layoutState() const { return m_layoutState; }
    InternalLayoutState internalState() const { return m_internalState; }
    OsPublisher<LayoutState> layoutStatePublisher() const { return m_layoutStateSubject->eraseToAnyPublisher(); }

    std::function<void()> const& reloadAction() const { return m_reloadAction; }
    void setReloadAction(std::function<void()> action) { m_reloadAction = std::move(action); }
    std::shared_ptr<BookContentLayoutProviding> const& contentLayoutProvider() const { return m_contentLayoutProvider; }
    // Starts a layout change.
    void setContentLayoutProvider(std::shared_ptr<BookContentLayoutProviding>);
    std::shared_ptr<DocumentLoadCompletionHandling> loadCompletionHandler() const { return m_loadCompletionHandler.lock(); }
    void setLoadCompletionHandler(std::weak_ptr<DocumentLoadCompletionHandling> handler) { m_loadCompletionHandler = std::move(handler); }
    PartialContent const& snapshotContent() const { return m_snapshotContent; }
    void setSnapshotContent(PartialContent content) { m_snapshotContent = std::move(content); }

    std::vector<std::shared_ptr<ContentLoading>> const& contentLoaders() const { return m_contentLoaders; }
    // Sorts around the current document and prepares dropped loaders for reuse.
    void setContentLoaders(std::vector<std::shared_ptr<ContentLoading>>);

    std::vector<int64_t> const& validOrdinals() const { return m_validOrdinals; }
    PreloadConfiguration const& preloadConfiguration() const { return m_preloadConfiguration; }
    std::shared_ptr<ContentMessageMediator> const& contentMediator() const { return m_contentMediator; }
    std::shared_ptr<ContentLoaderViewReusePool> const& contentLoaderViewReusePool() const { return m_contentLoaderViewReusePool; }
    std::shared_ptr<LocationProviding> const& currentLocationProvider() const { return m_currentLocationProvider; }
    std::shared_ptr<Paginating> const& paginationProvider() const { return m_paginationProvider; }
    std::shared_ptr<PageNumberProviding> const& pageNumberProvider() const { return m_pageNumberProvider; }
    std::optional<Location> const& requestedLocationInFlight() const { return m_requestedLocationInFlight; }

    OsPublisher<int64_t> accessoryViewBoundsChangedPublisher() const { return m_accessoryViewBoundsChangedSubject->eraseToAnyPublisher(); }
    OsPublisher<OsVoid> accessoryViewBoundsChangedPublisher(int64_t ordinal) const;

    void updateHandlers(std::weak_ptr<WebContentMessageHandler>, std::weak_ptr<ContentEventHandler>,
        std::weak_ptr<ContentNavigationEventHandler>, std::weak_ptr<ContentCitationHandler>, std::weak_ptr<ContentAlertHandler>);

    // Look-ups among the visible loaders only.
    std::shared_ptr<ContentLoading> contentLoader(int64_t ordinal) const;
    std::shared_ptr<ContentLoading> contentLoaderAssociatedWith(OsView const*) const;
    std::shared_ptr<ContentLoading> contentLoaderContaining(UIRelativePoint const&) const;
    std::shared_ptr<ContentLoading> contentLoaderWithVisibleAccessory(UIRelativePoint const&) const;

    std::optional<UIRelativePoint> convertToUI(DocumentRelativePoint const&) const;
    std::optional<UIRelativeRect> convertToUI(DocumentRelativeRect const&) const;
    std::optional<DocumentRelativePoint> convertToDocument(UIRelativePoint const&) const;
    // A rectangle of a document's web content in window coordinates; none
    // when the document is not visible in a web view placed in a window.
    std::optional<OsRect> convertRectToWindow(OsRect, int64_t fromOrdinal) const;

    // Hands the view to the reuse pool and subscribes (anew) to the current
    // location, the foreground state, the stylesheets and the host bounds.
    void registerBackgroundHostView(std::shared_ptr<OsView> const&);
    bool adjustContentForFirstPageVisbility() const;
    virtual std::shared_ptr<ContentLoading> locationSnapshotLoader(int64_t ordinal) const;
    void selectText(std::string const& cfi, int64_t ordinal, std::function<void(OsResult<OsRect>)> completion);
    void applyContentBlockingRules(BEContentBlockingRule);

    // Snapshots.
    enum class TakeSnapshotErrorKind { missingContentOffset, moveFailed };
    struct Request {
        std::shared_ptr<ContentLoading> loader;
        std::shared_ptr<DocumentPaginationEntity> document;
        PageLocation location;
        std::string requestID;
    };
    struct RequestType {
        enum class Kind { location, single, twoPage } kind;
        Request request; // location and single; the leading side of twoPage
        std::optional<Request> trailing;
    };
    using SnapshotsCompletion = std::function<void(OsResult<BookContent::SpreadSnapshots>)>;
    void createSnapshotImage(PageLocation, std::function<void(OsResult<OsImage>)> completion);
    OsResult<Request> makeSnapshotRequest(std::shared_ptr<ContentLoading> const& snapshotLoader,
        std::shared_ptr<ContentLoading> const& visibleLoader, PageLocation location) const;
    void generateSnapshots(RequestType, SnapshotsCompletion);
    // The pictures of the current spread: two columns take both visible
    // pages; one column pairs the current page with the one beside it by the
    // parity of its page number (1 with 2, 3 with 4, across documents too).
    // Each answers its completion once.
    void createSpreadSnapshots(SnapshotsCompletion);
    void createTwoColumnSpreadSnapshots(SnapshotsCompletion);
    void createOneColumnSpreadSnapshots(bool currentPageIsEven, SnapshotsCompletion);

    // Computes what is visible for a location and a size (not published).
    PartialContent updatedVisibleContent(std::optional<Location>, OsSize, bool useLayoutProviderSize);
    void updateVisibleContent(PartialContent);

    // A document rectangle moved to reveal the context before it.
    static DocumentRelativeRect revealing(DocumentRelativeRect, double surroundingContext, BEBookLayoutMode);
    // The page offset a rectangle falls on; 0 (with a log) when the page
    // size or the origin cannot give a finite page number.
    static int64_t estimatedPageOffset(DocumentRelativeRect const&, OsSize pageSize, BEBookLayoutMode);

protected:
    explicit BookContentLayoutController(Dependencies);
    void initialize();

private:
    struct CFIFailureRetry;
    void requestTransition(InternalLayoutState);
    bool reloadAndPaginateVisibleLoaders(std::shared_ptr<BookContentLayoutProviding> const&);
    void layoutProviderDidChange();
    void handleCurrentLocationUpdate(Location const&);
    void rebuildAccessorySubscriptions();
    // A completion that runs once: with the result, or as a failure after the time-out.
    ContentLoadingCompletion guarded(ContentLoadingCompletion, std::string const& what);

    std::vector<int64_t> preloadContent(int64_t ordinal, std::vector<int64_t> const& validOrdinals);
    void adjustContentControllers(int64_t count, bool force);
    PartialContent partialContent(Location const&, OsSize);
    PartialContent scrollPartialContent(Location const&, OsSize pageSize, OsSize viewportSize);
    int64_t numberOfControllersNeeded(BEBookLayoutMode, std::vector<std::shared_ptr<ContentLoading>> const&, OsSize viewportSize,
        OsSize pageSize, OsSize coveredSize) const;
    PartialContent partialContent(int64_t numberOfControllers, int64_t aroundOrdinal);
    void updateContentOffsets(std::vector<std::shared_ptr<ContentLoading>> const&, Location const&);

    void loadDocuments(std::vector<int64_t> const&);
    void documentLoadCompleted(ContentLoadingOutcome const&, std::shared_ptr<ContentLoadingDocument const> const&);
    void contentLoadedHandler(bool);

    void handleRequestedLocation(Location const&, std::shared_ptr<DocumentPaginationEntity> const&, std::shared_ptr<ContentLoading> const&);
    void handleCFIResult(OsResult<OsRect> const&, Location const&, std::shared_ptr<DocumentPaginationEntity> const&,
        std::shared_ptr<ContentLoading> const&, Location::CFIRequest const&, BEBookLayoutMode);
    void fulfillRequestedLocation(DocumentRelativeRect const&, std::shared_ptr<DocumentPaginationEntity> const&);
    void fulfillRequestedLocation(int64_t pageOffset, std::shared_ptr<DocumentPaginationEntity> const&, std::optional<DocumentRelativeRect>);
    void takeOneSnapshot(Request const&, std::function<void(OsResult<std::pair<OsImage, PageLocation>>)>);

    std::shared_ptr<LocationProviding> m_currentLocationProvider;
    std::shared_ptr<LocationControlling> m_currentLocationController;
    std::shared_ptr<Paginating> m_paginationProvider;
    std::shared_ptr<PageNumberProviding> m_pageNumberProvider;
    std::weak_ptr<DocumentLoadCompletionHandling> m_loadCompletionHandler;
    std::function<void()> m_reloadAction;
    std::shared_ptr<OsCurrentValueSubject<PartialContent>> m_currentVisibleContentSubject;
    std::shared_ptr<BookContentLayoutProviding> m_contentLayoutProvider;
    PartialContent m_snapshotContent;
    ContentLoading::Factory m_contentLoadingClass;
    ContentLoading::Factory m_snapshotLoadingClass;
    std::weak_ptr<BookContentHostEnvironmentProviding> m_contentHostEnvironmentProvider;
    std::vector<int64_t> m_validOrdinals;
    std::shared_ptr<BookEntityType const> m_bookEntity;
    std::shared_ptr<StylesheetProvider> m_stylesheetProvider;
    std::shared_ptr<ContentLoaderViewReusePool> m_contentLoaderViewReusePool;
    PreloadConfiguration m_preloadConfiguration;
    std::shared_ptr<ContentMessageMediator> m_contentMediator;
    std::vector<std::shared_ptr<ContentLoading>> m_contentLoaders;
    std::optional<Location> m_requestedLocationInFlight;
    // Locations whose CFI look-up failed with a code other than 5 once.
    std::vector<Location> m_cfiRetried;
    std::vector<OsAnyCancellable> m_accessoryViewBoundsChangedSubscriptions;
    std::shared_ptr<OsPassthroughSubject<int64_t>> m_accessoryViewBoundsChangedSubject;
    std::vector<OsAnyCancellable> m_cancellables;
    InternalLayoutState m_internalState { InternalLayoutState::navigatedToPageOffset };
    LayoutState m_layoutState { LayoutState::invalid };
    std::shared_ptr<OsCurrentValueSubject<LayoutState>> m_layoutStateSubject;
    double m_completionTimeout;
    // Bumped by every layout change, so that a late group notification of an
    // older change cannot act for a newer one.
    uint64_t m_layoutChangeGeneration { 0 };
};

char const* nameOf(BookContentLayoutController::LayoutState);
char const* nameOf(BookContentLayoutController::InternalLayoutState);
