#include "BookContentLayoutController.h"

#include "BEContentBlockingRules.h"
#include "BookContentHostEnvironmentProviding.h"
#include "BookEntityType.h"
#include "BookPaginationEntity.h"
#include "CFI.h"
#include "ContentLoaderView.h"
#include "ContentLoaderViewReusePool.h"
#include "ContentLoadingDocument.h"
#include "ContentMessageMediator.h"
#include "DocumentEntityType.h"
#include "DocumentPaginationEntity.h"
#include "LocationControlling.h"
#include "LocationProviding.h"
#include "OsDispatch.h"
#include "OsView.h"
#include "OsWebView.h"
#include "PageNumberProviding.h"
#include "PageOrigin.h"
#include "PagePaginationEntity.h"
#include "Paginating.h"
#include "StylesheetProvider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

OsLog const& layoutOffsetLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "BookContentLayoutController.Offset");
    return log;
}

std::string layoutControllerLocationText(Location const& location)
{
    return redactedCFI(location.description());
}

std::string layoutControllerOrdinalsText(std::vector<std::optional<int64_t>> const& ordinals)
{
    std::string text = "[";
    for (size_t i = 0; i < ordinals.size(); ++i)
        text += (i ? ", " : "") + (ordinals[i] ? std::to_string(*ordinals[i]) : std::string("nil"));
    return text + "]";
}

std::vector<std::optional<int64_t>> layoutControllerOrdinals(std::vector<std::shared_ptr<ContentLoading>> const& loaders)
{
    std::vector<std::optional<int64_t>> ordinals;
    for (auto const& loader : loaders)
        ordinals.push_back(loader->ordinal());
    return ordinals;
}

// The progression extent of a size: width in paged and horizontal scroll,
// height in reserved and vertical scroll.
double layoutControllerExtent(OsSize size, BEBookLayoutMode layout)
{
    return (layout == BEBookLayoutMode::paged || layout == BEBookLayoutMode::horizontalScroll) ? size.width : size.height;
}

OsError snapshotError(BookContent::SnapshotError::Case kind)
{
    return BookContent::SnapshotError::of(kind).error();
}

OsError takeSnapshotError(BookContentLayoutController::TakeSnapshotErrorKind kind, std::string const& detail)
{
    return OsError("BookContentLayoutController.TakeSnapshotError", int64_t(kind), detail);
}

}

char const* nameOf(BookContentLayoutController::LayoutState state)
{
    switch (state) {
    case BookContentLayoutController::LayoutState::invalid:
        return "invalid";
    case BookContentLayoutController::LayoutState::aboutToChange:
        return "aboutToChange";
    case BookContentLayoutController::LayoutState::changing:
        return "changing";
    case BookContentLayoutController::LayoutState::done:
        return "done";
    }
    return "invalid";
}

char const* nameOf(BookContentLayoutController::InternalLayoutState state)
{
    switch (state) {
    case BookContentLayoutController::InternalLayoutState::aboutToChange:
        return "aboutToChange";
    case BookContentLayoutController::InternalLayoutState::beginPaginatingVisibleLoaders:
        return "beginPaginatingVisibleLoaders";
    case BookContentLayoutController::InternalLayoutState::finishedPaginatingVisibleLoaders:
        return "finishedPaginatingVisibleLoaders";
    case BookContentLayoutController::InternalLayoutState::requestedLocationFulfilled:
        return "requestedLocationFulfilled";
    case BookContentLayoutController::InternalLayoutState::navigatedToPageOffset:
        return "navigatedToPageOffset";
    }
    return "navigatedToPageOffset";
}

// ---- Construction

std::shared_ptr<BookContentLayoutController> BookContentLayoutController::create(Dependencies dependencies)
{
    auto controller = std::shared_ptr<BookContentLayoutController>(new BookContentLayoutController(std::move(dependencies)));
    controller->initialize();
    return controller;
}

BookContentLayoutController::BookContentLayoutController(Dependencies d)
    : m_currentLocationProvider(std::move(d.currentLocationProvider))
    , m_currentLocationController(std::move(d.currentLocationController))
    , m_paginationProvider(std::move(d.paginationProvider))
    , m_pageNumberProvider(std::move(d.pageNumberProvider))
    , m_loadCompletionHandler(std::move(d.loadCompletionHandler))
    , m_reloadAction(std::move(d.reloadAction))
    , m_currentVisibleContentSubject(OsCurrentValueSubject<PartialContent>::create({}))
    , m_contentLayoutProvider(std::move(d.contentLayoutProvider))
    , m_contentLoadingClass(d.contentLoadingClass ? std::move(d.contentLoadingClass) : ContentLoading::Factory(StandardContentLoading::make))
    , m_snapshotLoadingClass(
          d.snapshotLoadingClass ? std::move(d.snapshotLoadingClass) : ContentLoading::Factory(StandardContentLoading::makeSnapshotLoader))
    , m_contentHostEnvironmentProvider(std::move(d.contentHostEnvironmentProvider))
    , m_bookEntity(std::move(d.bookEntity))
    , m_stylesheetProvider(std::move(d.stylesheetProvider))
    , m_preloadConfiguration(d.configuration,
          d.currentContentLocation.value_or(isScroll(m_contentLayoutProvider->layout()) ? PreloadConfiguration::CurrentContentLocation::center
                                                                                        : PreloadConfiguration::CurrentContentLocation::leading))
    , m_contentMediator(std::make_shared<ContentMessageMediator>())
    , m_accessoryViewBoundsChangedSubject(OsPassthroughSubject<int64_t>::create())
    , m_layoutStateSubject(OsCurrentValueSubject<LayoutState>::create(LayoutState::invalid))
    , m_completionTimeout(d.completionTimeout)
{
    for (auto const& document : m_bookEntity->documents())
        m_validOrdinals.push_back(document->ordinal());
    std::sort(m_validOrdinals.begin(), m_validOrdinals.end());
    m_contentLoaderViewReusePool = ContentLoaderViewReusePool::create(m_bookEntity->collectionType(), m_paginationProvider,
        m_contentLayoutProvider, m_stylesheetProvider, BEContentBlockingRuleNone, m_reloadAction);
}

void BookContentLayoutController::initialize()
{
    ContentLoading::Services services { m_contentLayoutProvider, m_contentMediator, m_paginationProvider, m_stylesheetProvider,
        m_contentLoaderViewReusePool };
    for (int64_t i = 0; i < m_preloadConfiguration.totalControllerCount(); ++i)
        m_contentLoaders.push_back(m_contentLoadingClass(services));
    rebuildAccessorySubscriptions();
}

BookContentLayoutController::~BookContentLayoutController()
{
    for (auto const& cancellable : m_cancellables)
        cancellable.cancel();
    for (auto const& cancellable : m_accessoryViewBoundsChangedSubscriptions)
        cancellable.cancel();
}

void BookContentLayoutController::rebuildAccessorySubscriptions()
{
    for (auto const& cancellable : m_accessoryViewBoundsChangedSubscriptions)
        cancellable.cancel();
    m_accessoryViewBoundsChangedSubscriptions.clear();
    std::weak_ptr<OsPassthroughSubject<int64_t>> subject = m_accessoryViewBoundsChangedSubject;
    for (auto const& loader : m_contentLoaders) {
        std::weak_ptr<ContentLoading> weakLoader = loader;
        m_accessoryViewBoundsChangedSubscriptions.push_back(loader->accessoryViewBoundsChangedPublisher().sink([weakLoader, subject](OsVoid) {
            auto strongLoader = weakLoader.lock();
            auto strongSubject = subject.lock();
            if (!strongLoader || !strongSubject)
                return;
            if (auto ordinal = strongLoader->ordinal())
                strongSubject->send(*ordinal);
        }));
    }
}

OsPublisher<OsVoid> BookContentLayoutController::accessoryViewBoundsChangedPublisher(int64_t ordinal) const
{
    return accessoryViewBoundsChangedPublisher().filter([ordinal](int64_t value) { return value == ordinal; }).map([](int64_t) {
        return OsVoid {};
    });
}

void BookContentLayoutController::updateHandlers(std::weak_ptr<WebContentMessageHandler> webMessageHandler,
    std::weak_ptr<ContentEventHandler> eventHandler, std::weak_ptr<ContentNavigationEventHandler> navigationEventHandler,
    std::weak_ptr<ContentCitationHandler> citationHandler, std::weak_ptr<ContentAlertHandler> alertHandler)
{
    m_contentMediator->updateHandlers(std::move(webMessageHandler), std::move(eventHandler), std::move(navigationEventHandler),
        std::move(citationHandler), std::move(alertHandler));
}

// ---- Look-ups and conversions

std::shared_ptr<ContentLoading> BookContentLayoutController::contentLoader(int64_t ordinal) const
{
    for (auto const& loader : currentVisibleContent().loaders)
        if (loader->ordinal() == ordinal)
            return loader;
    return nullptr;
}

std::shared_ptr<ContentLoading> BookContentLayoutController::contentLoaderAssociatedWith(OsView const* view) const
{
    for (auto const& loader : currentVisibleContent().loaders) {
        auto contentView = loader->contentView();
        if (contentView && contentView->view().get() == view)
            return loader;
    }
    return nullptr;
}

std::shared_ptr<ContentLoading> BookContentLayoutController::contentLoaderContaining(UIRelativePoint const& point) const
{
    for (auto const& loader : currentVisibleContent().loaders) {
        auto contentView = loader->contentView();
        auto view = contentView ? contentView->view() : nullptr;
        if (!view)
            continue;
        OsPoint converted = point.base ? point.base->convertPointToView(point.value, view.get()) : point.value;
        if (view->bounds().contains(converted))
            return loader;
    }
    return nullptr;
}

std::shared_ptr<ContentLoading> BookContentLayoutController::contentLoaderWithVisibleAccessory(UIRelativePoint const& point) const
{
    for (auto const& loader : currentVisibleContent().loaders)
        if (loader->hasAccessory(point))
            return loader;
    return nullptr;
}

std::optional<UIRelativePoint> BookContentLayoutController::convertToUI(DocumentRelativePoint const& point) const
{
    for (auto const& loader : currentVisibleContent().loaders) {
        auto document = loader->document();
        if (document && document->documentEntityID() == point.base)
            return loader->convertToUI(point);
    }
    ContentLayoutControllerLogger().error("{} Unable to find loader for point: {}", "convertToUI(_:)", point.description());
    return std::nullopt;
}

std::optional<UIRelativeRect> BookContentLayoutController::convertToUI(DocumentRelativeRect const& rect) const
{
    for (auto const& loader : currentVisibleContent().loaders) {
        auto document = loader->document();
        if (document && document->documentEntityID() == rect.base)
            return loader->convertToUI(rect);
    }
    ContentLayoutControllerLogger().error("{} Unable to find loader for rect: {}", "convertToUI(_:)", rect.description());
    return std::nullopt;
}

std::optional<DocumentRelativePoint> BookContentLayoutController::convertToDocument(UIRelativePoint const& point) const
{
    if (auto loader = contentLoaderContaining(point))
        return loader->convertToDocument(point);
    ContentLayoutControllerLogger().error("{} Unable to find loader for point: {}", "convertToDocument(_:)", point.value);
    return std::nullopt;
}

std::optional<OsRect> BookContentLayoutController::convertRectToWindow(OsRect rect, int64_t fromOrdinal) const
{
    auto loader = contentLoader(fromOrdinal);
    auto contentView = loader ? loader->contentView() : nullptr;
    auto webView = contentView ? contentView->webView() : nullptr;
    if (webView && webView->window()) {
        auto inView = webView->convertRectFromContent(rect);
        return webView->convertRectToView(inView, nullptr);
    }
    // Handing back the unconverted rectangle as a window rectangle would
    // place things at the wrong spot; callers handle none.
    ContentLayoutControllerLogger().error("Content for ordinal {} is not a web view in a window; unable to convert rect {}", fromOrdinal, rect);
    return std::nullopt;
}

bool BookContentLayoutController::adjustContentForFirstPageVisbility() const
{
    auto location = m_currentLocationProvider->currentLocation();
    auto const& documents = m_bookEntity->documents();
    return location.pageOffset() == 0 && m_contentLayoutProvider->columnCount() > 1 && !documents.empty()
        && documents.front()->ordinal() == location.documentOrdinal();
}

std::shared_ptr<ContentLoading> BookContentLayoutController::locationSnapshotLoader(int64_t) const
{
    return nullptr;
}

void BookContentLayoutController::selectText(std::string const& cfi, int64_t ordinal, std::function<void(OsResult<OsRect>)> completion)
{
    if (auto loader = contentLoader(ordinal))
        return loader->selectText(cfi, std::move(completion));
    completion(OsResult<OsRect>(ContentLoadingSelectionErrorMake(ContentLoading::SelectionError::noVisibleContent)));
}

ContentLoadingCompletion BookContentLayoutController::guarded(ContentLoadingCompletion completion, std::string const& what)
{
    auto pending = std::make_shared<ContentLoadingCompletion>(std::move(completion));
    double timeout = m_completionTimeout;
    OsDispatchQueue::main()->after(OsSeconds(timeout), [pending, what, timeout] {
        if (!*pending)
            return;
        auto run = std::move(*pending);
        *pending = nullptr;
        ContentLayoutControllerLogger().error("{} did not complete within {} s; counting it as failed", what, timeout);
        run(ContentLoadingError::preconditionFailure);
    });
    return [pending](ContentLoadingOutcome outcome) {
        if (!*pending)
            return;
        auto run = std::move(*pending);
        *pending = nullptr;
        run(outcome);
    };
}

void BookContentLayoutController::applyContentBlockingRules(BEContentBlockingRule rule)
{
    m_contentLoaderViewReusePool->update(rule);
    // One web view after another; each waits for the previous completion
    // (or its time-out), then the visible loaders reload once.
    auto loaders = std::make_shared<std::vector<std::shared_ptr<ContentLoading>>>(m_contentLoaders);
    auto step = std::make_shared<std::function<void(size_t)>>();
    std::weak_ptr<BookContentLayoutController> weakSelf = weak_from_this();
    *step = [weakSelf, loaders, rule, step](size_t index) {
        auto self = weakSelf.lock();
        if (!self) {
            *step = nullptr;
            return;
        }
        for (; index < loaders->size(); ++index) {
            auto contentView = (*loaders)[index]->contentView();
            if (!contentView)
                continue;
            auto webView = contentView->webView();
            if (!webView)
                continue;
            auto next = self->guarded(
                [step, index](ContentLoadingOutcome outcome) {
                    if (std::holds_alternative<ContentLoadingError>(outcome))
                        ContentLayoutControllerLogger().error("Failed to apply content blocking rules: {}", "timed out");
                    if (*step)
                        (*step)(index + 1);
                },
                "Applying content blocking rules");
            BEContentBlockingRules::sharedInstance()->applyContentBlockingRule(rule, *webView, [next](bool, std::optional<OsError> error) {
                if (error)
                    ContentLayoutControllerLogger().error("Failed to apply content blocking rules: {}", error->description());
                next(ContentLoadingResult::loaded);
            });
            return;
        }
        self->reloadAndPaginateVisibleLoaders(self->m_contentLayoutProvider);
        *step = nullptr;
    };
    (*step)(0);
}

void BookContentLayoutController::registerBackgroundHostView(std::shared_ptr<OsView> const& view)
{
    m_contentLoaderViewReusePool->registerBackgroundHostView(view);
    // A view placed in a window again replaces the subscriptions instead of
    // adding a second set that would handle every event twice.
    for (auto const& cancellable : m_cancellables)
        cancellable.cancel();
    m_cancellables.clear();
    std::weak_ptr<BookContentLayoutController> weakSelf = weak_from_this();
    auto host = m_contentHostEnvironmentProvider.lock();
    if (host) {
        if (auto foreground = host->applicationForegroundStatePublisher()) {
            m_cancellables.push_back(foreground->removeDuplicates().sink([weakSelf](BookContentApplicationForegroundState state) {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                for (auto const& loader : self->m_contentLoaders)
                    loader->applicationForegroundStateDidChange(state);
                if (state == BookContentApplicationForegroundState::foreground)
                    self->updateVisibleContent(self->updatedVisibleContent(self->m_currentLocationProvider->currentLocation(), {}, true));
            }));
        }
    }
    m_cancellables.push_back(m_currentLocationProvider->currentLocationPublisher().sink([weakSelf](Location const& location) {
        if (auto self = weakSelf.lock())
            self->handleCurrentLocationUpdate(location);
    }));
    if (m_stylesheetProvider) {
        m_cancellables.push_back(
            m_stylesheetProvider->stylesheetSetPublisher().sink([weakSelf](std::shared_ptr<BEWebViewFactoryStylesheetSet> const& set) {
                OsDispatchQueue::main()->async([weakSelf, set] {
                    auto self = weakSelf.lock();
                    if (!self)
                        return;
                    auto theme = self->m_stylesheetProvider->currentTheme();
                    for (auto const& loader : self->m_contentLoaders)
                        loader->apply(set, theme);
                    for (auto const& loader : self->m_snapshotContent.loaders)
                        loader->apply(set, theme);
                });
            }));
    }
    if (host) {
        if (auto bounds = host->hostViewBoundsPublisher()) {
            m_cancellables.push_back(bounds->sink([weakSelf](OsRect rect) {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                ContentLayoutControllerLogger().info("#updateVisibleContent call from contentHostEnvironmentProvider.publisher");
                self->updateVisibleContent(self->updatedVisibleContent(std::nullopt, rect.size, false));
            }));
        }
    }
}

// ---- Layout states

void BookContentLayoutController::requestTransition(InternalLayoutState requested)
{
    auto& log = ContentLayoutControllerLogger();
    auto current = m_internalState;
    if (requested != current)
        log.notice("#layoutState #loadingStatus requesting transition to:{} from:{}", nameOf(requested), nameOf(current));
    auto setPublic = [&](LayoutState state) {
        m_layoutState = state;
        m_layoutStateSubject->send(state);
    };
    auto setInternal = [&](InternalLayoutState state) {
        m_internalState = state;
        log.debug("#requestedLoc: Transitioned internalState to: {}.  ", nameOf(state));
    };
    switch (requested) {
    case InternalLayoutState::aboutToChange:
        setPublic(LayoutState::aboutToChange);
        setInternal(requested);
        return;
    case InternalLayoutState::beginPaginatingVisibleLoaders:
        setPublic(LayoutState::changing);
        setInternal(requested);
        return;
    case InternalLayoutState::finishedPaginatingVisibleLoaders:
        setInternal(requested);
        return;
    case InternalLayoutState::requestedLocationFulfilled:
        if (current == InternalLayoutState::finishedPaginatingVisibleLoaders)
            setInternal(requested);
        else if (current != InternalLayoutState::navigatedToPageOffset)
            log.error("#requestedLoc: Unable to transition to {} currently in {}", nameOf(requested), nameOf(current));
        return;
    case InternalLayoutState::navigatedToPageOffset:
        if (current == InternalLayoutState::requestedLocationFulfilled || current == InternalLayoutState::finishedPaginatingVisibleLoaders) {
            if (current == InternalLayoutState::finishedPaginatingVisibleLoaders)
                log.error("#requestedLoc: Transitioned from {} to {} unexpectedly.", nameOf(current), nameOf(requested));
            setPublic(LayoutState::done);
            setInternal(requested);
            log.info("Transitioned to .done");
        } else if (current != InternalLayoutState::navigatedToPageOffset) {
            log.error("#requestedLoc: Unable to transition to {} currently in {}", nameOf(requested), nameOf(current));
        }
        return;
    }
}

void BookContentLayoutController::setContentLayoutProvider(std::shared_ptr<BookContentLayoutProviding> provider)
{
    m_contentLayoutProvider = std::move(provider);
    layoutProviderDidChange();
}

bool BookContentLayoutController::reloadAndPaginateVisibleLoaders(std::shared_ptr<BookContentLayoutProviding> const& provider)
{
    auto& log = ContentLayoutControllerLogger();
    requestTransition(InternalLayoutState::aboutToChange);
    auto group = OsDispatchGroup::create();
    auto shouldContinue = std::make_shared<bool>(true);
    uint64_t generation = ++m_layoutChangeGeneration;
    requestTransition(InternalLayoutState::beginPaginatingVisibleLoaders);
    std::weak_ptr<BookContentLayoutController> weakSelf = weak_from_this();
    for (auto const& loader : currentVisibleContent().loaders) {
        auto ordinal = loader->ordinal();
        if (!ordinal)
            continue;
        auto const& documents = m_bookEntity->documents();
        auto found = std::find_if(documents.begin(), documents.end(), [&](auto const& d) { return d->ordinal() == *ordinal; });
        if (found == documents.end() || !*shouldContinue)
            continue;
        int64_t documentOrdinal = (*found)->ordinal();
        group->enter();
        log.debug("reloadAndPaginateVisibleLoaders: loaderID:{} ordinal:{} with #contentConfig:{}", loader->loaderID().uuidString(),
            documentOrdinal, provider->key());
        loader->reloadDocument(provider,
            guarded(
                [weakSelf, shouldContinue, group, documentOrdinal](ContentLoadingOutcome outcome) {
                    if (auto error = std::get_if<ContentLoadingError>(&outcome)) {
                        if (*error == ContentLoadingError::staleResults)
                            *shouldContinue = false;
                        else if (weakSelf.lock())
                            ContentLayoutControllerLogger().error("Reload loader ordinal:{} error", documentOrdinal);
                    }
                    group->leave();
                },
                "Reloading ordinal " + std::to_string(documentOrdinal)));
    }
    group->notify(OsDispatchQueue::main(), [weakSelf, shouldContinue, generation] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // A newer change has begun: its own notification ends it.
        if (generation != self->m_layoutChangeGeneration)
            return;
        self->requestTransition(InternalLayoutState::finishedPaginatingVisibleLoaders);
        if (!*shouldContinue)
            return;
        auto& log = ContentLayoutControllerLogger();
        log.info("#updateVisibleContent call from reloadAndPaginateVisibleLoaders currentLocation:{}",
            layoutControllerLocationText(self->m_currentLocationProvider->currentLocation()));
        self->updateVisibleContent(self->updatedVisibleContent(std::nullopt, {}, true));
        if (self->m_currentLocationProvider->currentLocation().hasRequestedLocation()) {
            log.debug("#layoutState - skipping transition to navigatedToPageOffset since we have a requested location");
        } else {
            log.debug("#layoutState - transitioning to navigatedToPageOffset since we do not have a requested location");
            self->requestTransition(InternalLayoutState::navigatedToPageOffset);
        }
    });
    return *shouldContinue;
}

void BookContentLayoutController::layoutProviderDidChange()
{
    auto provider = m_contentLayoutProvider;
    auto layout = provider->layout();
    if (!isKnown(layout)) {
        std::fprintf(stderr, "unsupported layout\n");
        std::abort();
    }
    m_preloadConfiguration.currentContentLocation
        = isScroll(layout) ? PreloadConfiguration::CurrentContentLocation::center : PreloadConfiguration::CurrentContentLocation::leading;
    m_contentLoaderViewReusePool->setLayoutProvider(provider);
    m_cfiRetried.clear();
    if (!reloadAndPaginateVisibleLoaders(provider))
        return;
    auto group = OsDispatchGroup::create();
    auto othersSucceeded = std::make_shared<bool>(true);
    auto visible = currentVisibleContent().loaders;
    auto isVisible = [&](std::shared_ptr<ContentLoading> const& loader) {
        return std::any_of(visible.begin(), visible.end(), [&](auto const& v) { return v->loaderID() == loader->loaderID(); });
    };
    std::vector<std::shared_ptr<ContentLoading>> others;
    for (auto const& loader : m_contentLoaders)
        if (!isVisible(loader))
            others.push_back(loader);
    for (auto const& loader : m_snapshotContent.loaders)
        if (!isVisible(loader))
            others.push_back(loader);
    for (auto const& loader : others) {
        group->enter();
        loader->reloadDocument(provider, guarded(
                                             [othersSucceeded, group](ContentLoadingOutcome outcome) {
                                                 if (std::holds_alternative<ContentLoadingError>(outcome))
                                                     *othersSucceeded = false;
                                                 group->leave();
                                             },
                                             "Reloading a preloaded loader"));
    }
    m_requestedLocationInFlight.reset();
    std::weak_ptr<BookContentLayoutController> weakSelf = weak_from_this();
    uint64_t generation = m_layoutChangeGeneration;
    group->notify(OsDispatchQueue::main(), [weakSelf, othersSucceeded, generation] {
        auto self = weakSelf.lock();
        if (!self) {
            ContentLayoutLogger().error("Missing self in group notify.");
            return;
        }
        if (!*othersSucceeded || generation != self->m_layoutChangeGeneration)
            return;
        ContentLayoutControllerLogger().info("#updateVisibleContent call from contentLayoutProvider.didSet");
        self->updateVisibleContent(self->updatedVisibleContent(std::nullopt, {}, true));
    });
}

BookContentLayoutController::PartialContent BookContentLayoutController::updatedVisibleContent(std::optional<Location> given, OsSize size,
    bool useLayoutProviderSize)
{
    auto& log = ContentLayoutControllerLogger();
    Location location = given ? *given : m_currentLocationProvider->currentLocation();
    if (given) {
        if (given->requestedCFI() && given->requestedCFI()->location.empty())
            log.error("Requested CFI was empty!");
        log.info("updatedVisibleContent using provided currentLocation:{}", layoutControllerLocationText(location));
    } else {
        log.info("updatedVisibleContent using currentLocationProvider.currentLocation:{}", layoutControllerLocationText(location));
    }
    OsSize viewport = useLayoutProviderSize ? m_contentLayoutProvider->availableSize() : size;
    preloadContent(location.documentOrdinal(), m_validOrdinals);
    auto content = partialContent(location, viewport);
    updateContentOffsets(content.loaders, location);
    log.debug("Updated visible content for location: {} & size: {} - {}: ordinals {}", layoutControllerLocationText(location), viewport,
        int64_t(content.loaders.size()), layoutControllerOrdinalsText(layoutControllerOrdinals(content.loaders)));
    return content;
}

void BookContentLayoutController::updateVisibleContent(PartialContent content)
{
    size_t oldCount = m_currentVisibleContentSubject->value().loaders.size();
    size_t newCount = content.loaders.size();
    m_currentVisibleContentSubject->send(content);
    if (oldCount != newCount) {
        auto location = m_currentLocationProvider->currentLocation();
        layoutOffsetLogger().info("#updateVisibleContent Visible Loader Count changed from {} to {} -- adjusting offsets for location:{}",
            int64_t(oldCount), int64_t(newCount), layoutControllerLocationText(location));
        updateContentOffsets(content.loaders, location);
    }
}

void BookContentLayoutController::handleCurrentLocationUpdate(Location const& location)
{
    auto& log = ContentLayoutControllerLogger();
    if (m_internalState == InternalLayoutState::aboutToChange || m_internalState == InternalLayoutState::beginPaginatingVisibleLoaders) {
        log.info("Ignoring #layoutState #currentLocation update:{} as we are currently in {}.", layoutControllerLocationText(location),
            nameOf(m_layoutState));
        return;
    }
    auto before = layoutControllerOrdinals(currentVisibleContent().loaders);
    log.info("#updateVisibleContent call from currentLocationProvider.currentLocationPublisher with location:{}",
        layoutControllerLocationText(location));
    auto content = updatedVisibleContent(location, {}, true);
    auto after = layoutControllerOrdinals(content.loaders);
    if (std::find(after.begin(), after.end(), std::optional<int64_t>(location.documentOrdinal())) == after.end())
        log.error("Our new ordinals {} does not contain our current location ordinal {}", layoutControllerOrdinalsText(after),
            location.documentOrdinal());
    if (after != before)
        updateVisibleContent(std::move(content));
}

// ---- Visible loader set and content offsets

std::vector<int64_t> BookContentLayoutController::preloadContent(int64_t ordinal, std::vector<int64_t> const& validOrdinals)
{
    auto& log = ContentLayoutControllerLogger();
    if (validOrdinals.empty()) {
        log.error("No current Valid Ordinals!");
        return {};
    }
    auto found = std::find(validOrdinals.begin(), validOrdinals.end(), ordinal);
    if (found == validOrdinals.end()) {
        log.error("Failed to get documentIndex for ordinal: {} in validOrdinals: {}", ordinal,
            layoutControllerOrdinalsText(std::vector<std::optional<int64_t>>(validOrdinals.begin(), validOrdinals.end())));
        return {};
    }
    int64_t index = found - validOrdinals.begin();
    log.debug("preloading content for document ordinal {} index {}", ordinal, index);
    int64_t visible = int64_t(currentVisibleContent().loaders.size());
    int64_t after = 0;
    int64_t before = 0;
    if (m_preloadConfiguration.currentContentLocation == PreloadConfiguration::CurrentContentLocation::leading) {
        after = std::max<int64_t>(visible - 1, 0);
    } else {
        after = visible / 2;
        before = visible / 2;
    }
    int64_t start = index - before - m_preloadConfiguration.previousContentToLoad;
    int64_t end = index + after + m_preloadConfiguration.nextContentToLoad;
    int64_t last = int64_t(validOrdinals.size()) - 1;
    int64_t lower = std::min(std::max<int64_t>(start, 0), last);
    int64_t upper = std::min(std::max<int64_t>(end, 0), last);
    std::vector<int64_t> wanted(validOrdinals.begin() + lower, validOrdinals.begin() + upper + 1);
    loadDocuments(wanted);
    return wanted;
}

void BookContentLayoutController::adjustContentControllers(int64_t count, bool force)
{
    if (!force && m_preloadConfiguration.totalControllerCount() == int64_t(m_contentLoaders.size())) {
        ContentLayoutControllerLogger().debug("no need to adjust Content Controllers, we already have the needed amount");
        return;
    }
    if (int64_t(m_contentLoaders.size()) > count) {
        setContentLoaders(std::vector<std::shared_ptr<ContentLoading>>(m_contentLoaders.begin(), m_contentLoaders.begin() + count));
        return;
    }
    auto loaders = m_contentLoaders;
    ContentLoading::Services services { m_contentLayoutProvider, m_contentMediator, m_paginationProvider, m_stylesheetProvider,
        m_contentLoaderViewReusePool };
    while (int64_t(loaders.size()) < count)
        loaders.push_back(m_contentLoadingClass(services));
    setContentLoaders(std::move(loaders));
}

void BookContentLayoutController::setContentLoaders(std::vector<std::shared_ptr<ContentLoading>> loaders)
{
    auto ordinal = m_currentLocationProvider->currentLocation().documentOrdinal();
    auto sorted = m_preloadConfiguration.sorted(std::move(loaders), ordinal);
    for (auto const& old : m_contentLoaders) {
        bool kept = std::any_of(sorted.begin(), sorted.end(), [&](auto const& loader) { return loader->loaderID() == old->loaderID(); });
        if (!kept)
            old->prepareForReuse();
    }
    m_contentLoaders = std::move(sorted);
    rebuildAccessorySubscriptions();
}

BookContentLayoutController::PartialContent BookContentLayoutController::partialContent(Location const& location, OsSize size)
{
    auto layout = m_contentLayoutProvider->layout();
    if (isScroll(layout))
        return scrollPartialContent(location, m_contentLayoutProvider->contentSize(), size);
    int64_t ordinal = location.documentOrdinal();
    int64_t columns = std::max<int64_t>(m_contentLayoutProvider->columnCount(), 1);
    auto book = m_paginationProvider ? m_paginationProvider->bookPaginationEntity() : nullptr;
    auto document = book ? book->documentFor(ordinal) : nullptr;
    int64_t count = columns;
    if (document) {
        int64_t remaining = document->pageCount() - location.pageOffset();
        count = adjustContentForFirstPageVisbility() ? 1 : std::min(std::max<int64_t>(columns - remaining, 0) + 1, columns);
    }
    auto spread = m_currentLocationProvider->currentSpread();
    ContentLayoutControllerLogger().debug("Current #spread {} at time of calculating numberOfControllersNeeded:{}",
        spread ? spread->description() : std::string("nil"), count);
    return partialContent(count, ordinal);
}

BookContentLayoutController::PartialContent BookContentLayoutController::scrollPartialContent(Location const& location, OsSize pageSize,
    OsSize viewportSize)
{
    int64_t ordinal = location.documentOrdinal();
    auto book = m_paginationProvider ? m_paginationProvider->bookPaginationEntity() : nullptr;
    auto locationDocument = book ? book->documentFor(ordinal) : nullptr;
    OsSize covered = pageSize;
    auto const& visible = currentVisibleContent().loaders;
    if (!visible.empty()) {
        covered = {};
        int64_t currentPage = m_currentLocationProvider->currentLocation().pageOffset();
        for (auto const& loader : visible) {
            auto document = loader->document();
            if (!document)
                continue;
            int64_t pages = document->pageCount();
            if (locationDocument && locationDocument->pageCount() > pages)
                pages = locationDocument->pageCount();
            double factor = 1;
            if (document->ordinal() == ordinal)
                factor = double(pages - currentPage);
            else if (document->ordinal() > ordinal)
                factor = double(pages);
            covered.width += factor * pageSize.width;
            covered.height += factor * pageSize.height;
        }
    }
    auto candidates = m_preloadConfiguration.sorted(m_contentLoaders, ordinal);
    int64_t count = numberOfControllersNeeded(m_contentLayoutProvider->layout(), candidates, viewportSize, pageSize, covered);
    auto spread = m_currentLocationProvider->currentSpread();
    ContentLayoutControllerLogger().debug("Current #spread {} at time of calculating numberOfControllersNeeded:{}",
        spread ? spread->description() : std::string("nil"), count);
    return partialContent(count, ordinal);
}

int64_t BookContentLayoutController::numberOfControllersNeeded(BEBookLayoutMode layout,
    std::vector<std::shared_ptr<ContentLoading>> const& loaders, OsSize viewportSize, OsSize pageSize, OsSize coveredSize) const
{
    double viewport = layoutControllerExtent(viewportSize, layout);
    double page = layoutControllerExtent(pageSize, layout);
    double covered = layoutControllerExtent(coveredSize, layout);
    int64_t count = 0;
    size_t first = 0;
    if (!(coveredSize.width == 0 && coveredSize.height == 0)) {
        count = 1;
        first = 1;
    }
    // A page extent that is zero or not finite cannot fill anything: the
    // loops below would never end or divide by it.
    if (!(covered < viewport) || !(page > 0) || !std::isfinite(page) || !std::isfinite(viewport))
        return count + 2;
    for (size_t i = first; i < loaders.size() && viewport > covered; ++i) {
        auto const& loader = loaders[i];
        double extent = page;
        auto contentView = loader->contentView();
        if (loader->contentLoaded() && contentView) {
            if (auto estimated = contentView->be_estimatedContentSize()) {
                double value = layoutControllerExtent(*estimated, layout);
                if (std::isfinite(value) && value >= 0)
                    extent = value;
            }
        }
        covered += extent;
        ++count;
    }
    if (covered == 0)
        count = 0;
    while (covered < viewport) {
        covered += page;
        ++count;
    }
    count += std::max<int64_t>(int64_t(std::trunc(2 * viewport / page)), 2);
    return count;
}

BookContentLayoutController::PartialContent BookContentLayoutController::partialContent(int64_t count, int64_t ordinal)
{
    m_preloadConfiguration.visibleContentCount = count;
    std::vector<std::shared_ptr<ContentLoading>> candidates;
    for (auto const& loader : m_contentLoaders)
        if (loader->document())
            candidates.push_back(loader);
    auto sorted = m_preloadConfiguration.sorted(candidates, ordinal);
    size_t visibleCount = std::min(sorted.size(), size_t(std::max<int64_t>(count, 0)));
    std::vector<std::shared_ptr<ContentLoading>> visible(sorted.begin(), sorted.begin() + visibleCount);
    std::sort(visible.begin(), visible.end(), [](auto const& a, auto const& b) { return a->document()->ordinal() < b->document()->ordinal(); });
    PartialContent content;
    content.loaders = visible;
    if (!visible.empty()) {
        int64_t lowest = visible.front()->document()->ordinal();
        int64_t highest = visible.back()->document()->ordinal();
        for (size_t i = visibleCount; i < sorted.size(); ++i) {
            int64_t other = sorted[i]->document()->ordinal();
            if (other > highest && (!content.nextLoader || other < content.nextLoader->document()->ordinal()))
                content.nextLoader = sorted[i];
            if (other < lowest && (!content.previousLoader || other > content.previousLoader->document()->ordinal()))
                content.previousLoader = sorted[i];
        }
    } else {
        ContentLayoutControllerLogger().error("Requested loaders empty for number of controllers: {} around ordinal: {}", count, ordinal);
    }
    return content;
}

void BookContentLayoutController::updateContentOffsets(std::vector<std::shared_ptr<ContentLoading>> const& loaders, Location const& location)
{
    auto& log = layoutOffsetLogger();
    auto book = m_paginationProvider ? m_paginationProvider->bookPaginationEntity() : nullptr;
    std::vector<PageLocation> spreadLocations;
    if (book) {
        auto spread = book->spreadContaining(location.pageLocation());
        if (!spread)
            spread = book->adjustedSpreadContaining(location.pageLocation());
        for (auto const& column : spread->columns)
            if (auto pageLocation = column.location())
                spreadLocations.push_back(*pageLocation);
    }
    auto layout = m_contentLayoutProvider->layout();
    for (auto const& loader : loaders) {
        log.info("BookContentLayoutController.updateContentOffsetFor to currentLocation:{} Loader view: {}", layoutControllerLocationText(location),
            loader->ordinal() ? std::to_string(*loader->ordinal()) : std::string("nil"));
        if (!loader->contentView()) {
            log.error("Failed to get {} as a `ContentLoaderView`", "contentView");
            continue;
        }
        auto document = loader->document();
        if (!document) {
            log.error("Loader {} did not have a document!", loader->loaderID().uuidString());
            continue;
        }
        auto paginated = book ? book->documentFor(document->ordinal()) : nullptr;
        if (!paginated) {
            log.error("Failed to get associated paginated document for ordinal {}", document->ordinal());
            continue;
        }
        if (!paginated->paginationComplete()) {
            log.error("Document ordinal {} is not paginated yet!  We are not going to adjust our document offset.", document->ordinal());
            continue;
        }
        bool isLocationDocument = document->ordinal() == location.documentOrdinal();
        if (location.hasRequestedLocation() && isLocationDocument && loader->hostsWebContent()) {
            if (loader->contentLoaded())
                handleRequestedLocation(location, paginated, loader);
            else
                log.info("BookContentLayoutController.updateContentOffsetFor Skipping request to currentLocation:{}. loader.contentLoaded = false",
                    layoutControllerLocationText(location));
            continue;
        }
        if (layout == BEBookLayoutMode::paged) {
            auto origin = pageOrigin(spreadLocations, *paginated);
            if (!origin) {
                log.error("BookContentLayoutController.updateContentOffsets\n    updating to location:{}\n    ** UNABLE TO DETERMINE CONTENT OFFSET "
                          "**\n    documentOrdinal:{}\n    for:{}",
                    layoutControllerLocationText(location), paginated->ordinal(), m_bookEntity->sessionID());
            } else {
                log.info("BookContentLayoutController.updateContentOffsets\n    updating to location:{}\n    moving to offset:{}\n    "
                         "documentOrdinal:{}\n    for:{}",
                    layoutControllerLocationText(location), origin->value.x, paginated->ordinal(), m_bookEntity->sessionID());
                loader->move(*origin, [](bool moved) {
                    if (!moved)
                        layoutOffsetLogger().error("Movement failed!");
                });
            }
            if (isLocationDocument)
                requestTransition(InternalLayoutState::navigatedToPageOffset);
        } else if (!location.isRequestedPageChange() && isLocationDocument) {
            requestTransition(InternalLayoutState::navigatedToPageOffset);
        }
    }
}

// ---- Document loading

void BookContentLayoutController::loadDocuments(std::vector<int64_t> const& wanted)
{
    auto& log = ContentLayoutControllerLogger();
    auto wantedText = layoutControllerOrdinalsText(std::vector<std::optional<int64_t>>(wanted.begin(), wanted.end()));
    log.debug("loading documents in range {}", wantedText);
    log.debug("Adjusting contentControllers for `{}` -- currently `{}`", int64_t(wanted.size()), int64_t(m_contentLoaders.size()));
    adjustContentControllers(int64_t(wanted.size()), false);
    std::vector<int64_t> kept;
    std::vector<std::shared_ptr<ContentLoading>> reusable;
    for (auto const& loader : m_contentLoaders) {
        auto document = loader->document();
        if (document && std::find(wanted.begin(), wanted.end(), document->ordinal()) != wanted.end()) {
            log.debug("Content Loader is already configured for document ordinal {}", document->ordinal());
            kept.push_back(document->ordinal());
        } else {
            log.debug("Loader for ordinal {} is available for reuse", loader->ordinal() ? std::to_string(*loader->ordinal()) : std::string("nil"));
            reusable.push_back(loader);
        }
    }
    std::vector<int64_t> toLoad;
    for (auto ordinal : wanted)
        if (std::find(kept.begin(), kept.end(), ordinal) == kept.end())
            toLoad.push_back(ordinal);
    std::vector<std::shared_ptr<DocumentEntityType>> documents;
    for (auto const& document : m_bookEntity->documents())
        if (std::find(toLoad.begin(), toLoad.end(), document->ordinal()) != toLoad.end())
            documents.push_back(document);
    auto toLoadText = layoutControllerOrdinalsText(std::vector<std::optional<int64_t>>(toLoad.begin(), toLoad.end()));
    log.debug("Requesting load for ordinals: {}", toLoadText);
    if (documents.empty()) {
        if (!toLoad.empty())
            log.error("Mismatch between documents to load - documentsToLoad: {} ordinalsToLoad: {}", "[]", toLoadText);
        log.debug("No ordinals or documents to load");
        return;
    }
    if (reusable.size() < documents.size())
        log.error("Attempting to load an additional {} ({} total documents) when we only have {} loaders available ({} total loaders) for "
                  "loading new content.",
            int64_t(documents.size()), int64_t(wanted.size()), int64_t(reusable.size()), int64_t(m_contentLoaders.size()));
    auto book = m_paginationProvider ? m_paginationProvider->bookPaginationEntity() : nullptr;
    std::weak_ptr<BookContentLayoutController> weakSelf = weak_from_this();
    for (size_t i = 0; i < reusable.size(); ++i) {
        if (i >= documents.size()) {
            log.info("ContentLayoutController.loadDocuments -- We have more loadersToReuse than needed. Loader index: {} is not needed when we "
                     "calculated {} items available to be reused",
                int64_t(i), int64_t(reusable.size()));
            continue;
        }
        auto const& loader = reusable[i];
        auto const& document = documents[i];
        auto paginated = book ? book->documentFor(document->ordinal()) : nullptr;
        int64_t pageCount = paginated ? paginated->pageCount() : 0;
        auto loading = std::make_shared<ContentLoaderDocument>(*m_bookEntity, document, pageCount);
        loader->load(loading, m_contentLayoutProvider, m_stylesheetProvider ? m_stylesheetProvider->stylesheetSet() : nullptr,
            m_stylesheetProvider ? m_stylesheetProvider->styleManager() : nullptr,
            [weakSelf, loading](ContentLoadingOutcome outcome) {
                if (auto self = weakSelf.lock())
                    self->documentLoadCompleted(outcome, loading);
            });
        loader->cancellables().push_back(loader->contentLoadedPublisher().sink([weakSelf](bool loaded) {
            if (auto self = weakSelf.lock())
                self->contentLoadedHandler(loaded);
        }));
    }
}

void BookContentLayoutController::documentLoadCompleted(ContentLoadingOutcome const& outcome,
    std::shared_ptr<ContentLoadingDocument const> const& document)
{
    auto& log = ContentLayoutControllerLogger();
    if (auto result = std::get_if<ContentLoadingResult>(&outcome))
        log.info("Successful load of document {} result:{}", document->shortDescription(),
            *result == ContentLoadingResult::loaded ? "loaded" : "skipped");
    else
        log.error("Error loading document {} error:{}", document->shortDescription(), ContentLoadingErrorName(std::get<ContentLoadingError>(outcome)));
}

void BookContentLayoutController::contentLoadedHandler(bool loaded)
{
    if (!loaded)
        return;
    if (auto handler = m_loadCompletionHandler.lock())
        handler->oneDocumentLoadCompleted();
    auto& log = ContentLayoutControllerLogger();
    if (m_internalState == InternalLayoutState::aboutToChange || m_internalState == InternalLayoutState::beginPaginatingVisibleLoaders) {
        log.info("#layoutState Ignoring contentLoaded visible content update in state: {}", nameOf(m_internalState));
        return;
    }
    log.info("#updateVisibleContent call from loader.contentLoadedPublisher.");
    updateVisibleContent(updatedVisibleContent(m_currentLocationProvider->currentLocation(), {}, true));
}

// ---- Requested locations

DocumentRelativeRect BookContentLayoutController::revealing(DocumentRelativeRect rect, double context, BEBookLayoutMode layout)
{
    switch (layout) {
    case BEBookLayoutMode::reserved:
    case BEBookLayoutMode::paged:
        return rect;
    case BEBookLayoutMode::verticalScroll: {
        double y = rect.value.origin.y - context;
        rect.value.origin.y = y > 0 ? y : 0;
        return rect;
    }
    case BEBookLayoutMode::horizontalScroll: {
        double x = rect.value.origin.x + context;
        rect.value.origin.x = x > 0 ? x : 0;
        return rect;
    }
    }
    // Any other raw value lays out as paged.
    return rect;
}

int64_t BookContentLayoutController::estimatedPageOffset(DocumentRelativeRect const& rect, OsSize pageSize, BEBookLayoutMode layout)
{
    bool vertical = layout == BEBookLayoutMode::verticalScroll;
    double position = vertical ? rect.value.origin.y : rect.value.origin.x;
    double length = vertical ? pageSize.height : pageSize.width;
    double page = std::floor(position / length);
    // A zero or non-finite page length or origin gives no page number; a
    // result beyond any real book would overflow the conversion.
    if (!std::isfinite(page) || !(length > 0) || std::fabs(page) > 1e12) {
        ContentLayoutControllerLogger().error("#requestedLoc Unable to estimate a page offset for {} with page size {} -- using 0",
            rect.description(), pageSize);
        return 0;
    }
    return int64_t(page);
}

void BookContentLayoutController::handleRequestedLocation(Location const& location, std::shared_ptr<DocumentPaginationEntity> const& document,
    std::shared_ptr<ContentLoading> const& loader)
{
    auto& log = ContentLayoutControllerLogger();
    std::string cfiText = location.requestedCFI() ? redactedCFI(location.requestedCFI()->location) : std::string("nil");
    auto url = loader->webContentURL();
    if (!url) {
        log.info("webView.url nil, skipping #requestedLoc:{}", cfiText);
        return;
    }
    if (m_requestedLocationInFlight && *m_requestedLocationInFlight == location) {
        log.info("Skipping handleRequestedLocation to #requestedLoc:{} requestedLocationInFlight: {}", cfiText,
            layoutControllerLocationText(*m_requestedLocationInFlight));
        return;
    }
    log.info("Capturing #requestedLoc inFlight as {}", layoutControllerLocationText(location));
    m_requestedLocationInFlight = location;
    log.notice("handleRequestedLocation to #requestedLoc requestedCFI:{} documentOrdinal:{} for:{} webView.url:{}", cfiText,
        document->ordinal(), m_bookEntity->sessionID(), *url);
    auto layout = m_contentLayoutProvider->layout();

    if (auto cfi = location.requestedCFI(); cfi && !cfi->location.empty()) {
        auto self = shared_from_this();
        auto request = *cfi;
        loader->firstRect(cfi->location, [self, location, document, loader, request, layout](OsResult<OsRect> result) {
            self->handleCFIResult(result, location, document, loader, request, layout);
        });
        return;
    }
    if (auto anchor = location.requestedAnchor()) {
        auto const& anchors = document->anchorEntitiesByName();
        // An exact name first; only then the first name (in sorted order)
        // that contains the fragment, so "note" never lands on "footnote-3"
        // while a "note" exists.
        auto found = anchors.find(anchor->location);
        if (found == anchors.end())
            found = std::find_if(anchors.begin(), anchors.end(),
                [&](auto const& entry) { return entry.first.find(anchor->location) != std::string::npos; });
        if (found != anchors.end() && found->second) {
            fulfillRequestedLocation(revealing(found->second->rect(), anchor->surroundingContext, layout), document);
        } else {
            log.error("#requestedLoc anchor '{}' was not found in current document {}", anchor->location, document->ordinal());
            fulfillRequestedLocation(0, document, std::nullopt);
        }
        return;
    }
    if (location.isRequestedPageChange()) {
        if (isScroll(layout)) {
            log.debug("#requestedLoc Requested page change received for {} when in scroll mode -- this will be handled by "
                      "`BookContentViewController`",
                layoutControllerLocationText(location));
            return;
        }
        if (location.pageOffset() < document->pageCount()) {
            fulfillRequestedLocation(location.pageOffset(), document, std::nullopt);
            return;
        }
        log.error("#requestedLoc Unable to fulfill page offset {} we only have {} pages for ordinal {}.", location.pageOffset(),
            document->pageCount(), document->ordinal());
        auto const& pages = document->pages();
        if (!pages.empty() && pages.back()) {
            log.info("#requestedLoc Moving to last page {}", pages.back()->pageOffset());
            fulfillRequestedLocation(pages.back()->pageOffset(), document, std::nullopt);
        } else {
            log.error("#requestedLoc We couldn't get a last page from our paginatedDocument.pages. Moving to `.zero`");
            fulfillRequestedLocation(0, document, std::nullopt);
        }
        return;
    }
    log.error("#requestedLoc: We should make sure that {} is visible in our current document {}!",
        location.requestedCFI() ? location.requestedCFI()->location : std::string(), document->ordinal());
    fulfillRequestedLocation(0, document, std::nullopt);
}

void BookContentLayoutController::handleCFIResult(OsResult<OsRect> const& result, Location const& location,
    std::shared_ptr<DocumentPaginationEntity> const& document, std::shared_ptr<ContentLoading> const& loader,
    Location::CFIRequest const& request, BEBookLayoutMode layout)
{
    auto& log = ContentLayoutControllerLogger();
    std::string cfiText = redactedCFI(request.location);
    if (result) {
        auto adjusted = revealing(loader->adjustToDocumentCoordinateSpace(*result), request.surroundingContext, layout);
        fulfillRequestedLocation(adjusted, document);
        log.notice("CFI should be visible: #requestedLoc:{}, adjustedRect:{}, webRect:{}", cfiText, adjusted.description(), *result);
        return;
    }
    auto const& error = result.error();
    log.error("Failed to get rect for #requestedLoc CFI: {} - {}. Will retry if content was not loaded", cfiText,
        error.localizedDescription());
    auto fallBack = [&] {
        log.debug("Attempted to get rect for {} which should be run in ordinal {} and was run in {}", cfiText,
            cfiSpineIndex(request.location).value_or(-1), document->ordinal());
        fulfillRequestedLocation(0, document, std::nullopt);
        m_requestedLocationInFlight.reset();
    };
    if (error.code() == 5) {
        log.error("We received an unsupported JS Type. We probably got `null` for our requested rect. Bailing on attempting to restore location");
        fallBack();
        return;
    }
    m_requestedLocationInFlight.reset();
    log.error("#requestedLoc Unknown JS Error: {}.", error.description());
    // Nothing else would schedule another attempt, and a location that
    // keeps its request blocks every later move: retry once at once, then
    // give up on the CFI as for an unusable result.
    if (std::find(m_cfiRetried.begin(), m_cfiRetried.end(), location) == m_cfiRetried.end()) {
        m_cfiRetried.push_back(location);
        handleRequestedLocation(location, document, loader);
        return;
    }
    std::erase(m_cfiRetried, location);
    fallBack();
}

void BookContentLayoutController::fulfillRequestedLocation(DocumentRelativeRect const& rect, std::shared_ptr<DocumentPaginationEntity> const& document)
{
    auto& log = ContentLayoutControllerLogger();
    log.notice("#requestedLoc Found:{}", rect.description());
    requestTransition(InternalLayoutState::requestedLocationFulfilled);
    int64_t pageOffset = 0;
    if (auto page = document->pageContaining(rect)) {
        pageOffset = page->pageOffset();
    } else {
        log.error("Unable to find paginatedPage for #requestedLoc rect:{}", rect.description());
        pageOffset = estimatedPageOffset(rect, document->pageSize(), m_contentLayoutProvider->layout());
        log.notice("#requestedLoc Fulfilling requested location with estimated page offset: {}", pageOffset);
    }
    m_currentLocationController->requestedLocationFulfilled(document->ordinal(), pageOffset, false, rect);
    m_requestedLocationInFlight.reset();
}

void BookContentLayoutController::fulfillRequestedLocation(int64_t pageOffset, std::shared_ptr<DocumentPaginationEntity> const& document,
    std::optional<DocumentRelativeRect> rect)
{
    requestTransition(InternalLayoutState::requestedLocationFulfilled);
    if (auto page = document->pageForPageOffset(pageOffset)) {
        m_currentLocationController->requestedLocationFulfilled(document->ordinal(), page->pageOffset(), false, rect);
    } else {
        ContentLayoutControllerLogger().error("Unable to find page for #requestedLoc pageOffset{} in ordinal:{} pageCount:{}", pageOffset,
            document->ordinal(), document->pageCount());
        m_currentLocationController->requestedLocationFulfilled(document->ordinal(), 0, true, rect);
    }
    m_requestedLocationInFlight.reset();
}

// ---- Page and spread snapshots

OsResult<BookContentLayoutController::Request> BookContentLayoutController::makeSnapshotRequest(
    std::shared_ptr<ContentLoading> const& snapshotLoader, std::shared_ptr<ContentLoading> const& visibleLoader, PageLocation location) const
{
    using Case = BookContent::SnapshotError::Case;
    if (!snapshotLoader->contentLoaded())
        return snapshotError(Case::contentNotLoaded);
    auto visibleView = visibleLoader->contentView();
    if (!visibleView)
        return snapshotError(Case::missingCurrentDocument);
    auto document = snapshotLoader->document();
    if (!document)
        return snapshotError(Case::missingCurrentDocument);
    auto book = m_paginationProvider ? m_paginationProvider->bookPaginationEntity() : nullptr;
    auto paginated = book ? book->documentFor(document->ordinal()) : nullptr;
    if (!paginated)
        return snapshotError(Case::missingCurrentDocument);
    if (auto snapshotView = snapshotLoader->contentView()) {
        auto size = visibleView->view()->frame().size;
        snapshotView->view()->setFrame({ { 0, 0 }, size });
    }
    return Request { snapshotLoader, paginated, location, OsUUID::random().uuidString() };
}

void BookContentLayoutController::takeOneSnapshot(Request const& request,
    std::function<void(OsResult<std::pair<OsImage, PageLocation>>)> completion)
{
    using Result = OsResult<std::pair<OsImage, PageLocation>>;
    auto location = request.location;
    if (!request.document->paginationComplete())
        return completion(Result(takeSnapshotError(TakeSnapshotErrorKind::missingContentOffset, location.description())));
    auto origin = pageOrigin({ location }, *request.document);
    if (!origin)
        return completion(Result(takeSnapshotError(TakeSnapshotErrorKind::missingContentOffset, location.description())));
    auto& log = ContentLayoutControllerLogger();
    log.debug("Moving for request {} Snapshot of {}, loader {}) to {}", request.requestID, location.description(),
        request.loader->loaderID().uuidString(), origin->value.x);
    auto loader = request.loader;
    auto requestID = request.requestID;
    loader->move(*origin, [loader, origin, location, requestID, completion = std::move(completion)](bool moved) mutable {
        if (!moved)
            return completion(Result(takeSnapshotError(TakeSnapshotErrorKind::moveFailed, origin->description())));
        ContentLayoutControllerLogger().debug("Ready for request {} Snapshot of location {})", requestID, location.description());
        loader->takeSnapshot([location, completion = std::move(completion)](OsResult<OsImage> image) {
            if (!image)
                return completion(Result(image.error()));
            completion(std::make_pair(*image, location));
        });
    });
}

void BookContentLayoutController::generateSnapshots(RequestType type, SnapshotsCompletion completion)
{
    using Snapshots = BookContent::SpreadSnapshots;
    using Failure = BookContent::SnapshotError;
    auto& log = ContentLayoutControllerLogger();
    auto pageImage = [](std::pair<OsImage, PageLocation> const& pair) {
        return BookContent::PageImage { std::make_shared<OsImage>(pair.first), pair.second };
    };
    auto self = shared_from_this();
    switch (type.kind) {
    case RequestType::Kind::location:
    case RequestType::Kind::single: {
        bool isLocation = type.kind == RequestType::Kind::location;
        if (isLocation)
            log.debug("Generate location snapshot for: {})", type.request.location.description());
        else
            log.debug("Generate single snapshot for: {}", type.request.location.description());
        takeOneSnapshot(type.request, [self, isLocation, pageImage, completion](OsResult<std::pair<OsImage, PageLocation>> result) {
            if (!result)
                return completion(Failure::snapshotFailed({ result.error() }).error());
            if (isLocation)
                completion(Snapshots { Snapshots::Location { pageImage(*result) } });
            else
                completion(Snapshots { Snapshots::Combined { pageImage(*result) } });
        });
        return;
    }
    case RequestType::Kind::twoPage:
        break;
    }
    auto leading = type.request;
    auto trailing = type.trailing.value_or(type.request);
    log.debug("Generate snapshots for First: {}, Second: {}", leading.location.description(), trailing.location.description());
    if (leading.location == trailing.location) {
        log.error("Cannot snapshot a twoPage spread with the same location on both sides");
        return completion(snapshotError(Failure::Case::corruptSpread));
    }
    if (leading.loader == trailing.loader) {
        takeOneSnapshot(leading, [self, trailing, pageImage, completion](OsResult<std::pair<OsImage, PageLocation>> first) {
            if (!first)
                return completion(Failure::snapshotFailed({ first.error() }).error());
            self->takeOneSnapshot(trailing, [first = *first, pageImage, completion](OsResult<std::pair<OsImage, PageLocation>> second) {
                if (!second)
                    return completion(Failure::snapshotFailed({ second.error() }).error());
                completion(Snapshots { Snapshots::TwoPages { pageImage(first), pageImage(*second) } });
            });
        });
        return;
    }
    struct Join {
        std::optional<std::pair<OsImage, PageLocation>> leading;
        std::optional<std::pair<OsImage, PageLocation>> trailing;
        std::vector<OsError> errors;
    };
    auto join = std::make_shared<Join>();
    auto group = OsDispatchGroup::create();
    group->enter();
    takeOneSnapshot(leading, [join, group](OsResult<std::pair<OsImage, PageLocation>> result) {
        if (result)
            join->leading = *result;
        else
            join->errors.push_back(result.error());
        group->leave();
    });
    group->enter();
    takeOneSnapshot(trailing, [join, group](OsResult<std::pair<OsImage, PageLocation>> result) {
        if (result)
            join->trailing = *result;
        else
            join->errors.push_back(result.error());
        group->leave();
    });
    group->notify(OsDispatchQueue::main(), [join, pageImage, completion] {
        if (join->leading && join->trailing)
            completion(Snapshots { Snapshots::TwoPages { pageImage(*join->leading), pageImage(*join->trailing) } });
        else
            completion(Failure::snapshotFailed(join->errors).error());
    });
}

void BookContentLayoutController::createSnapshotImage(PageLocation location, std::function<void(OsResult<OsImage>)> completion)
{
    using Failure = BookContent::SnapshotError;
    std::weak_ptr<BookContentLayoutController> weakSelf = weak_from_this();
    auto finish = [weakSelf, completion = std::move(completion)](OsResult<OsImage> result) {
        if (weakSelf.lock())
            completion(std::move(result));
    };
    auto loader = locationSnapshotLoader(location.documentOrdinal);
    if (!loader || currentVisibleContent().loaders.empty())
        return finish(snapshotError(Failure::Case::contentCorrupted));
    auto proceed = [weakSelf, loader, location, finish] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto request = self->makeSnapshotRequest(loader, loader, location);
        if (!request)
            return finish(request.error());
        self->generateSnapshots({ RequestType::Kind::location, *request, std::nullopt },
            [finish](OsResult<BookContent::SpreadSnapshots> result) {
                if (!result)
                    return finish(result.error());
                if (auto single = std::get_if<BookContent::SpreadSnapshots::Location>(&result->value))
                    return finish(*single->snapshot.image);
                ContentLayoutControllerLogger().error("received unexpected snapshot type: {}", "not a location snapshot");
                finish(snapshotError(Failure::Case::unknown));
            });
    };
    if (loader->contentLoaded())
        return proceed();
    // Waits for the loader, but never forever: a loader that does not load
    // within the time-out ends the request with contentNotLoaded.
    auto pending = std::make_shared<std::function<void(bool)>>();
    auto subscription = std::make_shared<OsAnyCancellable>();
    *pending = [pending, subscription, proceed, finish](bool loaded) {
        if (!*pending)
            return;
        subscription->cancel();
        auto keep = std::move(*pending);
        *pending = nullptr;
        if (loaded)
            proceed();
        else
            finish(snapshotError(Failure::Case::contentNotLoaded));
    };
    *subscription = loader->contentLoadedPublisher().sink([pending](bool loaded) {
        if (loaded && *pending)
            (*pending)(true);
    });
    OsDispatchQueue::main()->after(OsSeconds(m_completionTimeout), [pending] {
        if (*pending)
            (*pending)(false);
    });
}

void BookContentLayoutController::createSpreadSnapshots(SnapshotsCompletion completion)
{
    int64_t columns = m_contentLayoutProvider->columnCount();
    if (columns == 2)
        return createTwoColumnSpreadSnapshots(std::move(completion));
    if (columns == 1) {
        int64_t number = m_pageNumberProvider ? m_pageNumberProvider->pageNumber(m_currentLocationProvider->currentLocation()) : 1;
        return createOneColumnSpreadSnapshots(number % 2 == 0, std::move(completion));
    }
    completion(BookContent::SnapshotError::unsupportedColumnCount(columns).error());
}

void BookContentLayoutController::createTwoColumnSpreadSnapshots(SnapshotsCompletion completion)
{
    using Case = BookContent::SnapshotError::Case;
    auto& log = ContentLayoutControllerLogger();
    auto visible = currentVisibleContent().loaders;
    auto const& snapshots = m_snapshotContent.loaders;
    if (visible.size() != snapshots.size())
        return completion(snapshotError(Case::contentCorrupted));
    if (visible.empty())
        return completion(snapshotError(Case::missingCurrentDocument));
    auto spread = m_currentLocationProvider->currentSpread();
    if (!spread) {
        log.error("No current spread");
        return completion(snapshotError(Case::corruptSpread));
    }
    auto first = spread->firstLocation();
    auto last = spread->lastLocation();
    if (!first || !last) {
        log.error("Missing first or last location in current spread: {}", OsPrivate(spread->description()));
        return completion(snapshotError(Case::corruptSpread));
    }
    if (*first == *last) {
        log.error("location after current location is same?! First: {}\nSecond: {}", OsPrivate(first->description()),
            OsPrivate(last->description()));
        return completion(snapshotError(Case::corruptSpread));
    }
    if (visible.size() < 2 || snapshots.size() < 2) {
        // The whole spread lies in one loader.
        auto single = makeSnapshotRequest(snapshots[0], visible[0], *first);
        if (!single)
            return completion(single.error());
        return generateSnapshots({ RequestType::Kind::single, *single, std::nullopt }, std::move(completion));
    }
    log.info("Requesting 2up snapshot for location {} and {}", OsPrivate(first->description()), OsPrivate(last->description()));
    auto leading = makeSnapshotRequest(snapshots[0], visible[0], *first);
    if (!leading)
        return completion(leading.error());
    auto trailing = makeSnapshotRequest(snapshots[1], visible[1], *last);
    if (!trailing)
        return completion(trailing.error());
    generateSnapshots({ RequestType::Kind::twoPage, *leading, *trailing }, std::move(completion));
}

void BookContentLayoutController::createOneColumnSpreadSnapshots(bool currentPageIsEven, SnapshotsCompletion completion)
{
    using Case = BookContent::SnapshotError::Case;
    auto const& snapshots = m_snapshotContent.loaders;
    if (snapshots.empty())
        return completion(snapshotError(Case::missingCurrentDocument));
    auto loader = snapshots.front();
    if (!loader->contentLoaded())
        return completion(snapshotError(Case::contentNotLoaded));
    auto book = m_paginationProvider ? m_paginationProvider->bookPaginationEntity() : nullptr;
    auto document = loader->document();
    if (!document)
        return completion(snapshotError(Case::missingCurrentDocument));
    auto paginated = book ? book->documentFor(document->ordinal()) : nullptr;
    if (!paginated)
        return completion(snapshotError(Case::missingCurrentDocument));
    auto content = currentVisibleContent();
    auto current = m_currentLocationProvider->currentLocation();
    int64_t ordinal = current.documentOrdinal();
    int64_t page = current.pageOffset();
    // A neighbour on screen: it must know its document, that document must
    // be paginated, and its content must be loaded.
    auto neighbour = [&](std::shared_ptr<ContentLoading> const& other, Case missing) -> OsResult<std::shared_ptr<DocumentPaginationEntity>> {
        auto otherOrdinal = other ? other->ordinal() : std::nullopt;
        auto found = otherOrdinal ? book->documentFor(*otherOrdinal) : nullptr;
        if (!found)
            return snapshotError(missing);
        if (!other->contentLoaded())
            return snapshotError(Case::contentNotLoaded);
        return found;
    };
    auto request = [&](std::shared_ptr<ContentLoading> const& snapshotLoader, std::shared_ptr<DocumentPaginationEntity> const& entity,
                       PageLocation location) { return Request { snapshotLoader, entity, location, OsUUID::random().uuidString() }; };
    Request leading;
    Request trailing;
    if (!currentPageIsEven) {
        // The current page leads.
        leading = request(loader, paginated, PageLocation(ordinal, page));
        if (paginated->pageCount() - page - 1 != 0) {
            trailing = request(loader, paginated, PageLocation(ordinal, page + 1));
        } else {
            auto next = neighbour(content.nextLoader, Case::missingNextDocument);
            if (!next)
                return completion(next.error());
            trailing = request(content.nextLoader, *next, PageLocation((*next)->ordinal(), 0));
        }
    } else {
        // The current page trails.
        trailing = request(loader, paginated, PageLocation(ordinal, page));
        if (page != 0) {
            leading = request(loader, paginated, PageLocation(ordinal, page - 1));
        } else {
            auto previous = neighbour(content.previousLoader, Case::missingPreviousDocument);
            if (!previous)
                return completion(previous.error());
            leading = request(content.previousLoader, *previous, PageLocation((*previous)->ordinal(), std::max<int64_t>((*previous)->pageCount() - 1, 0)));
        }
    }
    generateSnapshots({ RequestType::Kind::twoPage, leading, trailing }, std::move(completion));
}
