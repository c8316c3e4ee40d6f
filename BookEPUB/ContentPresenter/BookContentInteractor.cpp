#include "BookContentInteractor.h"

#include "AnnotationProviding.h"
#include "AssetActivityItemProviding.h"
#include "BookContentHostEnvironmentProviding.h"
#include "BookContentLayoutController.h"
#include "BookContentLayoutProviding.h"
#include "BookEntity.h"
#include "BookLayoutModeManaging.h"
#include "BookPaginationEntity.h"
#include "BookProviding.h"
#include "ChromeStateController.h"
#include "ContentLayoutProvider.h"
#include "ContentSizeCategoryProviding.h"
#include "DebugOptions.h"
#include "DocumentPaginationEntity.h"
#include "ExpandableContentPaginationEntity.h"
#include "ExternalContentLoadEventHandler.h"
#include "FundraExtensions.h"
#include "HighlightAnnotationDetailEntity.h"
#include "LocationProviding.h"
#include "MediaElementPaginationEntity.h"
#include "OsAccessibilitySettings.h"
#include "OsDispatch.h"
#include "OsItemProvider.h"
#include "OsPublisherScheduler.h"
#include "OsRunLoop.h"
#include "OsUserDefaults.h"
#include "Paginating.h"
#include "ReadingSettingsProviding.h"
#include "SearchResultType.h"
#include "BookContentSelectionHighlightController.h"
#include "SelectionInfo.h"

#include <chrono>
#include <cmath>

namespace {

std::string interactorOrdinalList(std::vector<int64_t> const& ordinals)
{
    std::string text = "[";
    for (size_t i = 0; i < ordinals.size(); ++i)
        text += (i ? ", " : "") + std::to_string(ordinals[i]);
    return text + "]";
}

std::string interactorConfigurationKey(std::shared_ptr<BookContentLayoutProviding> const& configuration)
{
    return configuration ? configuration->key() : std::string("{none}");
}

} // namespace

char const* const BookContentInteractor::userDidFirstSwipeToClose = "RDUserDidFirstSwipeToClose";

char const* BookContentInteractor::externalLoadApprovalCacheDidReset()
{
    static char const* const key = "_HXWWebRepExternalLoadApprovalCacheClear";
    return key;
}

std::string BookContentInteractor::ConfigurationStorage::description() const
{
    return std::string("<ConfigurationStorage>") + "\n    - contentIsFullScreen: " + (contentIsFullScreen ? "true" : "false")
        + "\n    - initialConfiguration: " + interactorConfigurationKey(initialConfiguration)
        + "\n    - finalConfiguration: " + interactorConfigurationKey(finalConfiguration);
}

std::shared_ptr<BookContentInteractor> BookContentInteractor::create(Dependencies dependencies)
{
    std::shared_ptr<BookContentInteractor> interactor(new BookContentInteractor(std::move(dependencies)));
    interactor->initialize();
    return interactor;
}

BookContentInteractor::BookContentInteractor(Dependencies dependencies)
    : m_pageTurnController(std::move(dependencies.pageTurnController))
    , m_dataManager(std::move(dependencies.dataManager))
    , m_chromeStateController(std::move(dependencies.chromeStateController))
    , m_currentLocationProvider(std::move(dependencies.currentLocationProvider))
    , m_assetActivityItemProvider(std::move(dependencies.assetActivityItemProvider))
    , m_layoutModeProvider(std::move(dependencies.layoutModeProvider))
    , m_contentSizeCategoryProvider(std::move(dependencies.contentSizeCategoryProvider))
    , m_selectionHighlightController(std::move(dependencies.selectionHighlightController))
    , m_annotationProviderService(std::move(dependencies.annotationProviderService))
    , m_infoBarMessenger(std::move(dependencies.infoBarMessenger))
    , m_contentHostEnvironmentProvider(std::move(dependencies.contentHostEnvironmentProvider))
    , m_currentLocationController(std::move(dependencies.currentLocationController))
    , m_onlyPaginateLiveContent(OsUserDefaults::standardUserDefaults()->boolForKey(onlyPaginateLiveContentKey))
    , m_contentLayoutProvider(std::move(dependencies.initialContentLayoutProvider))
    , m_contentLayoutProviderSubject(OsPassthroughSubject<std::shared_ptr<BookContentLayoutProviding>>::create())
    , m_centerTapTimestamp(OsDate::distantPast())
    , m_readingSettingsProvider(std::move(dependencies.readingSettingsProvider))
{
    m_centerTapAreaLength = m_contentLayoutProvider && m_contentLayoutProvider->layoutEnvironment().isCompactWidth ? 150 : 200;
}

BookContentInteractor::~BookContentInteractor()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    for (auto const& observation : { m_approvalCacheDidChangeObservation, m_userDidFirstSwipeToCloseObservation, m_isBothMarginsAdvancePageObservation })
        if (observation)
            defaults->removeObserver(observation);
}

void BookContentInteractor::initialize()
{
    m_log.debug("Initialized with configuration: {} #contentConfig", interactorConfigurationKey(m_contentLayoutProvider));
    if (auto controller = m_currentLocationController.lock())
        controller->subscribeToContentLayoutProviders(contentLayoutProviderPublisher());
    subscribeToConfigurationChanges();
    observeDefaults();
}

// MARK: Content configuration

OsPublisher<std::shared_ptr<BookContentLayoutProviding>> BookContentInteractor::contentLayoutProviderPublisher() const
{
    return m_contentLayoutProviderSubject->eraseToAnyPublisher();
}

void BookContentInteractor::setContentLayoutProvider(std::shared_ptr<BookContentLayoutProviding> provider)
{
    m_contentLayoutProvider = std::move(provider);
    m_contentLayoutProviderSubject->send(m_contentLayoutProvider);
}

BEBookLayoutMode BookContentInteractor::layout() const
{
    return m_contentLayoutProvider ? m_contentLayoutProvider->layout() : BEBookLayoutMode::paged;
}

std::shared_ptr<BookContentHostEnvironmentProviding> BookContentInteractor::contentHostEnvironmentProvider() const
{
    return m_contentHostEnvironmentProvider.lock();
}

void BookContentInteractor::subscribeToConfigurationChanges()
{
    auto host = m_contentHostEnvironmentProvider.lock();
    auto settings = m_readingSettingsProvider.lock();
    if (!host || !settings) {
        m_log.error("Unable to capture references to `contentHostEnvironmentProvider` and `readingSettingsProvider`. Subscriptions not setup!");
        return;
    }
    auto bookProvider = m_dataManager->bookProviderService();
    std::shared_ptr<BookEntityType const> book = bookProvider ? bookProvider->bookEntity() : nullptr;
    if (!book) {
        m_log.error("Unable to capture references to `contentHostEnvironmentProvider` and `readingSettingsProvider`. Subscriptions not setup!");
        return;
    }
    auto environment = OsCombineLatest(host->contentRectPublisher().map([](OsRect const& rect) { return rect.size; }),
        m_layoutModeProvider->layoutModePublisher(), host->currentLayoutEnvironmentPublisher(),
        m_contentSizeCategoryProvider->contentSizeCategoryStream());
    auto settingsValues = OsCombineLatest(environment, settings->fontSizePublisher().map([](float size) { return double(size); }),
        settings->currentThemePublisher());
    auto configurations = settingsValues.throttle(std::chrono::milliseconds(50), OsPublisherScheduler(OsRunLoop::main()), true)
        .map([book](auto const& values) -> std::shared_ptr<BookContentLayoutProviding> {
            auto const& [environmentValues, fontSize, theme] = values;
            auto const& [size, layout, layoutEnvironment, category] = environmentValues;
            return std::make_shared<ContentLayoutProvider>(*book, size, layout, layoutEnvironment, category, fontSize, theme);
        });
    std::weak_ptr<BookContentInteractor> weakSelf = weak_from_this();
    m_cancellables.push_back(configurations.sink([weakSelf](std::shared_ptr<BookContentLayoutProviding> const& configuration) {
        if (auto self = weakSelf.lock())
            self->handleConfigurationUpdate(configuration);
    }));
}

void BookContentInteractor::handleConfigurationUpdate(std::shared_ptr<BookContentLayoutProviding> configuration)
{
    if (m_configurationStorage.contentIsFullScreen) {
        m_log.info("Content is currently playing fullscreen -- blocking repagination & configuration update with {}",
            interactorConfigurationKey(configuration));
        if (!m_configurationStorage.initialConfiguration)
            m_configurationStorage.initialConfiguration = m_contentLayoutProvider;
        m_configurationStorage.finalConfiguration = std::move(configuration);
        return;
    }
    auto currentKey = interactorConfigurationKey(m_contentLayoutProvider);
    if (configuration && configuration->key() == currentKey) {
        m_log.debug("Already configured for #contentConfig:{}", currentKey);
        return;
    }
    m_log.info("Updating from ({}) to #contentConfig:({})", currentKey, interactorConfigurationKey(configuration));
    applyConfiguration(configuration, false);
}

void BookContentInteractor::applyConfiguration(std::shared_ptr<BookContentLayoutProviding> const& configuration, bool forced)
{
    auto paginationService = m_dataManager->paginationService();
    if (paginationService) {
        if (forced)
            paginationService->forceRepaginate();
        else
            paginationService->update(configuration);
    }
    std::vector<int64_t> ordinals;
    if (!m_onlyPaginateLiveContent) {
        if (auto bookProvider = m_dataManager->bookProviderService()) {
            if (auto book = bookProvider->bookEntity()) {
                for (auto const& document : book->documents())
                    ordinals.push_back(document->ordinal());
            }
        }
    }
    setContentLayoutProvider(configuration);
    auto list = interactorOrdinalList(ordinals);
    m_log.debug("Requesting background pagination for #contentConfig ordinals: {}", list);
    if (!paginationService)
        return;
    std::weak_ptr<BookContentInteractor> weakSelf = weak_from_this();
    paginationService->paginate(ordinals, [weakSelf, list] {
        if (auto self = weakSelf.lock())
            self->m_log.debug("Background pagination for #contentConfig ordinals: {} complete.", list);
    });
}

void BookContentInteractor::forceRepaginate()
{
    auto location = m_currentLocationProvider->currentLocation();
    auto paginationService = m_dataManager->paginationService();
    int64_t documentCount = 0;
    std::string queue;
    if (paginationService) {
        if (auto pagination = paginationService->bookPaginationEntity())
            documentCount = static_cast<int64_t>(pagination->documents().size());
        queue = paginationService->currentQueueDescription();
    }
    m_log.fault("User forced repagination: ordinal {}/{} -- {}", OsPublic(location.documentOrdinal()), OsPublic(documentCount),
        OsPublic(queue));
    applyConfiguration(m_contentLayoutProvider, true);
}

void BookContentInteractor::contentDidEnterFullscreen()
{
    m_configurationStorage.contentIsFullScreen = true;
}

void BookContentInteractor::contentWillExitFullscreen()
{
    auto initial = m_configurationStorage.initialConfiguration;
    auto final = m_configurationStorage.finalConfiguration;
    m_configurationStorage = ConfigurationStorage {};
    if (initial && final && initial->key() != final->key())
        handleConfigurationUpdate(final);
}

void BookContentInteractor::observeDefaults()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    std::weak_ptr<BookContentInteractor> weakSelf = weak_from_this();
    m_userDidFirstSwipeToCloseObservation = defaults->addObserver(userDidFirstSwipeToClose, true,
        [weakSelf](std::string const&, OsValue const& value, OsValue const&) {
            if (auto self = weakSelf.lock())
                self->m_userDidFirstSwipeToClose = value.boolValue();
        });
    m_isBothMarginsAdvancePageObservation = defaults->addObserver(leftTapTurnToNextKey, true,
        [weakSelf](std::string const&, OsValue const& value, OsValue const&) {
            if (auto self = weakSelf.lock())
                self->m_isBothMarginsAdvancePage = value.boolValue();
        });
    m_approvalCacheDidChangeObservation = defaults->addObserver(externalLoadApprovalCacheDidReset(), false,
        [weakSelf](std::string const&, OsValue const&, OsValue const&) {
            OsDispatchQueue::main()->async([weakSelf] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                if (auto handler = self->m_externalLoadEventHandler.lock())
                    handler->externalApprovalCacheDidChange();
            });
        });
}

// MARK: Selection, bookmarks and annotations

void BookContentInteractor::setCurrentSelection(std::optional<ContentMessage::Selection> selection)
{
    bool had = m_currentSelection.has_value();
    bool has = selection.has_value();
    if (!had && has)
        m_ignoreNextPageTurn = true;
    else if (!has)
        m_ignoreNextPageTurn = false;
    m_currentSelection = std::move(selection);
}

std::optional<std::vector<OsRect>> BookContentInteractor::currentSelectionRects() const
{
    if (!m_currentSelection)
        return std::nullopt;
    return m_currentSelection->rangeRects;
}

std::optional<OsRect> BookContentInteractor::currentSelectionRect() const
{
    if (!m_currentSelection || m_currentSelection->rangeRects.empty())
        return std::nullopt;
    return m_currentSelection->rangeRects.front();
}

std::optional<std::vector<int64_t>> BookContentInteractor::currentSelectionPageOffsets() const
{
    if (!m_currentSelection)
        return std::nullopt;
    auto paginationService = m_dataManager->paginationService();
    auto pagination = paginationService ? paginationService->bookPaginationEntity() : nullptr;
    auto document = pagination ? pagination->documentFor(m_currentSelection->ordinal) : nullptr;
    if (!document)
        return std::nullopt;
    return document->pageOffsetsFor(m_currentSelection->rangeRects);
}

bool BookContentInteractor::canLookUpText(std::string const& text)
{
    auto count = stringWords(text).size();
    return count >= 1 && count <= 3;
}

bool BookContentInteractor::canLookUpCurrentSelection() const
{
    return m_currentSelection && canLookUpText(m_currentSelection->selectionText);
}

bool BookContentInteractor::areCitationsAllowed() const
{
    auto bookProvider = m_dataManager->bookProviderService();
    return bookProvider && bookProvider->areCitationsAllowed();
}

std::optional<std::string> BookContentInteractor::currentSelectionPasteboardText()
{
    if (!m_currentSelection || !m_assetActivityItemProvider)
        return std::nullopt;
    m_assetActivityItemProvider->prepareExcerpt(m_currentSelection->cfi, areCitationsAllowed(), m_currentSelection->selectionText, std::nullopt);
    return m_assetActivityItemProvider->pasteboardString();
}

std::shared_ptr<OsViewController> BookContentInteractor::currentSelectionActivityViewController()
{
    if (!m_currentSelection || !m_assetActivityItemProvider)
        return nullptr;
    m_assetActivityItemProvider->prepareExcerpt(m_currentSelection->cfi, areCitationsAllowed(), m_currentSelection->selectionText, std::nullopt);
    return m_assetActivityItemProvider->activityViewController();
}

std::shared_ptr<OsViewController> BookContentInteractor::activityViewController(std::string const& annotationUUID)
{
    auto provider = m_annotationProviderService.lock();
    auto detail = provider ? provider->highlightAnnotationDetail(annotationUUID) : nullptr;
    if (!detail || !m_assetActivityItemProvider) {
        m_log.error("No highlight detail to get activityViewController");
        return nullptr;
    }
    m_assetActivityItemProvider->prepareExcerpt(detail->location(), areCitationsAllowed(), detail->selectedText(), detail->noteText());
    return m_assetActivityItemProvider->activityViewController();
}

std::string BookContentInteractor::selectedText(std::string const& annotationUUID) const
{
    auto provider = m_annotationProviderService.lock();
    auto detail = provider ? provider->highlightAnnotationDetail(annotationUUID) : nullptr;
    return detail ? detail->selectedText() : std::string();
}

bool BookContentInteractor::canLookupAnnotation(std::string const& annotationUUID) const
{
    return canLookUpText(selectedText(annotationUUID));
}

void BookContentInteractor::addBookmark(Location const& location, std::string const& cfi)
{
    auto provider = m_annotationProviderService.lock();
    if (!provider) {
        m_log.error("Failed to bookmark. Missing annotation provider service");
        return;
    }
    auto paginationService = m_dataManager->paginationService();
    auto pagination = paginationService ? paginationService->bookPaginationEntity() : nullptr;
    if (!pagination || !pagination->spreadContaining(location.pageLocation())) {
        m_log.error("Failed to bookmark. Location unavailable.");
        return;
    }
    if (isBookmarked(location)) {
        m_log.info("Did not bookmark - location already contains bookmarks: {}", location.description());
        return;
    }
    provider->bookmark(cfi, location.documentOrdinal(), static_cast<uint64_t>(std::max<int64_t>(0, location.pageOffset())),
        AnnotationEventType::doubleTapOnPage);
}

void BookContentInteractor::removeBookmark(Location const& location)
{
    auto provider = m_annotationProviderService.lock();
    if (!provider) {
        m_log.error("Failed to remove bookmark. Missing annotation provider service");
        return;
    }
    auto paginationService = m_dataManager->paginationService();
    auto pagination = paginationService ? paginationService->bookPaginationEntity() : nullptr;
    if (!pagination || !pagination->spreadContaining(location.pageLocation())) {
        m_log.error("Failed to remove bookmark. Location unavailable.");
        return;
    }
    auto bookmarks = pagination->bookmarksFor(location);
    if (bookmarks.empty()) {
        m_log.info("Did not remove bookmark - no bookmarks at location: {}", location.description());
        return;
    }
    std::vector<std::string> identifiers;
    for (auto const& bookmark : bookmarks)
        identifiers.push_back(bookmark->uniqueIdentifier());
    provider->deleteAnnotationsWithUUIDs(identifiers);
}

bool BookContentInteractor::isBookmarked(Location const& location) const
{
    auto paginationService = m_dataManager->paginationService();
    auto pagination = paginationService ? paginationService->bookPaginationEntity() : nullptr;
    return pagination && !pagination->bookmarksFor(location).empty();
}

void BookContentInteractor::highlightCurrentSelection(std::optional<AnnotationStyle> style,
    std::function<void(std::optional<std::string>)> completion)
{
    auto provider = m_annotationProviderService.lock();
    if (!m_currentSelection || !provider) {
        m_log.error("Unable to get selection or representativeText for highlight");
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto chosen = style.value_or(provider->currentHighlightStyle());
    std::weak_ptr<AnnotationProviding> weakProvider = provider;
    provider->highlight(m_currentSelection->cfi, m_currentSelection->selectionText, m_currentSelection->contextText, chosen,
        [weakProvider, chosen, completion = std::move(completion)](std::optional<std::string> identifier) {
            if (auto provider = weakProvider.lock())
                provider->updateDefaultHighlight(chosen);
            if (completion)
                completion(std::move(identifier));
        });
}

void BookContentInteractor::combineHighlights(std::vector<std::string> const& annotationUUIDs, std::string const& cfiLocation,
    std::function<void(std::optional<std::string>)> completion)
{
    auto provider = m_annotationProviderService.lock();
    if (!provider) {
        m_log.error("Unable to combine highlights. AnnotationProviderService missing.");
        // Answered all the same, so that a caller waiting for the result is never left waiting.
        if (completion)
            completion(std::nullopt);
        return;
    }
    provider->merge(annotationUUIDs, cfiLocation, std::move(completion));
}

void BookContentInteractor::removeAnnotation(std::string const& annotationUUID)
{
    auto provider = m_annotationProviderService.lock();
    if (!provider) {
        m_log.error("Unable to remove annotation. AnnotationProviderService missing.");
        return;
    }
    provider->deleteAnnotationsWithUUIDs({ annotationUUID });
}

void BookContentInteractor::changeAnnotationStyle(std::string const& annotationUUID, AnnotationStyle style)
{
    auto provider = m_annotationProviderService.lock();
    if (!provider) {
        m_log.error("Unable to change highlight style. AnnotationProviderService missing.");
        return;
    }
    auto change = [provider, annotationUUID, style] {
        provider->changeAnnotationStyle(annotationUUID, style);
        provider->updateDefaultHighlight(style);
    };
    dispatchAsyncOnMainIfNeeded(change);
}

std::string BookContentInteractor::content(ContentMessageMediator&, std::string const&)
{
    return currentSelectionPasteboardText().value_or(std::string());
}

std::vector<BEDragItem> BookContentInteractor::adjustedItemProviders(std::vector<BEDragItem> const&, std::string const& excerpt)
{
    // The page's own drag items hold neither images nor links here: what
    // goes out is the excerpt as plain text, or nothing.
    if (excerpt.empty())
        return {};
    return { BEDragItem { excerpt, std::string() } };
}

std::vector<std::shared_ptr<OsItemProvider>> BookContentInteractor::adjustedItemProviders(
    std::vector<std::shared_ptr<OsItemProvider>> const& withCitation, std::string const& withExcerptString)
{
    auto result = OsItemProvider::create();
    if (!withExcerptString.empty()) {
        result->registerDataRepresentation(OsTypeIdentifierUTF8PlainText, [excerpt = withExcerptString](OsItemProvider::DataLoadCompletion completion) {
            completion(excerpt, std::nullopt);
        });
    }
    for (auto const& provider : withCitation) {
        if (!provider || provider->hasItemConformingToTypeIdentifier(OsTypeIdentifierImage))
            continue;
        for (auto const& type : provider->registeredTypeIdentifiers()) {
            if (type != OsTypeIdentifierURL)
                continue;
            std::weak_ptr<OsItemProvider> weakProvider = provider;
            result->registerDataRepresentation(type, [provider, type](OsItemProvider::DataLoadCompletion completion) {
                if (provider->loadDataRepresentation(type, completion))
                    return;
                // A link offered as a URL object rather than as data.
                provider->loadURLObject([completion](std::optional<OsURL> url, std::optional<OsError> error) {
                    if (url)
                        return completion(url->absoluteString(), std::nullopt);
                    completion(std::nullopt, error ? error : std::optional<OsError>(OsError("OsItemProvider", 1, "no link to load")));
                });
            });
        }
    }
    if (result->registeredTypeIdentifiers().empty())
        return {};
    return { result };
}

// MARK: Page turns, taps and navigation

bool BookContentInteractor::isRightToLeft() const
{
    auto bookProvider = m_dataManager->bookProviderService();
    auto book = bookProvider ? bookProvider->bookEntity() : nullptr;
    return book && book->pageProgressionDirection() == PageProgressDirection::rightToLeft;
}

bool BookContentInteractor::isScrollLayout() const
{
    return isScroll(layout());
}

bool BookContentInteractor::isCloseBookInteracting() const
{
    auto host = m_contentHostEnvironmentProvider.lock();
    return host && host->closeBookInteracting();
}

bool BookContentInteractor::swipePageTurnsEnabled() const
{
    auto settings = m_readingSettingsProvider.lock();
    auto style = settings ? settings->pageTurnStyle() : PageTurnStyle::slide;
    if (!OsAccessibilitySettings::isReduceMotionEnabled() && style == PageTurnStyle::slide)
        return false;
    if (isScrollLayout())
        return false;
    if (isCloseBookInteracting())
        return false;
    return true;
}

void BookContentInteractor::handleSwipeLeft()
{
    if (m_ignoreNextPageTurn) {
        m_ignoreNextPageTurn = false;
        m_log.debug("Intentionally ignore page swipe left");
        return;
    }
    if (m_ignoreAllPageTurns) {
        m_log.debug("Intentionally ignore page swipe left");
        return;
    }
    if (!swipePageTurnsEnabled())
        return;
    m_pageTurnController->turn(isRightToLeft() ? LocationMovement::spreadBackward : LocationMovement::spreadForward, true);
}

void BookContentInteractor::handleSwipeRight()
{
    if (m_ignoreNextPageTurn) {
        m_ignoreNextPageTurn = false;
        m_log.debug("Intentionally ignore page swipe right");
        return;
    }
    if (m_ignoreAllPageTurns) {
        m_log.debug("Intentionally ignore page swipe right");
        return;
    }
    if (!swipePageTurnsEnabled())
        return;
    m_pageTurnController->turn(isRightToLeft() ? LocationMovement::spreadForward : LocationMovement::spreadBackward, true);
}

void BookContentInteractor::rdaxHandleSwipeLeft()
{
    m_pageTurnController->turn(isRightToLeft() ? LocationMovement::spreadBackward : LocationMovement::spreadForward, false);
}

void BookContentInteractor::rdaxHandleSwipeRight()
{
    m_pageTurnController->turn(isRightToLeft() ? LocationMovement::spreadForward : LocationMovement::spreadBackward, false);
}

void BookContentInteractor::handleDragStart(OsPoint translation, OsPoint velocity)
{
    if (m_ignoreNextPageTurn) {
        m_ignoreNextPageTurn = false;
        m_log.debug("Intentionally ignore page drag start");
        return;
    }
    if (m_ignoreAllPageTurns) {
        m_log.debug("Intentionally ignore page drag start");
        return;
    }
    if (isScrollLayout() || isCloseBookInteracting())
        return;
    m_pageTurnController->beginDrag(translation, velocity);
}

void BookContentInteractor::handleDragUpdate(OsPoint translation, OsPoint velocity)
{
    if (isScrollLayout() || isCloseBookInteracting())
        return;
    m_pageTurnController->updateDrag(translation, velocity);
}

void BookContentInteractor::handleDragEnd(OsPoint translation, OsPoint velocity, bool success)
{
    m_pageTurnController->endDrag(translation, velocity, success && !isScrollLayout() && !isCloseBookInteracting());
}

OsPublisher<PageMovementState> BookContentInteractor::movementStatePublisher() const
{
    return m_pageTurnController->movementStatePublisher();
}

void BookContentInteractor::setScrollContainerHost(std::weak_ptr<ContentScrollContainerHosting> host)
{
    m_pageTurnController->setScrollContainerHost(std::move(host));
}

bool BookContentInteractor::isEdgeTouch(OsPoint point) const
{
    double gutter = m_contentLayoutProvider ? m_contentLayoutProvider->gutterWidth() : 0;
    double width = m_contentLayoutProvider ? m_contentLayoutProvider->availableSize().width : 0;
    return point.x < Constants::edgeMargin + gutter || point.x > width - gutter - Constants::edgeMargin;
}

BookContentInteractor::EdgeTapLocation BookContentInteractor::edgeTapLocation(bool isRightToLeft, double x, double width, double gutterWidth,
    double margin) const
{
    return ::edgeTapLocation(isRightToLeft, x, width, gutterWidth, margin, DebugOptions::tapTogglesChrome());
}

std::optional<LocationMovement> BookContentInteractor::pageTurnMovement(double x) const
{
    double gutter = m_contentLayoutProvider ? m_contentLayoutProvider->gutterWidth() : 0;
    double width = m_contentLayoutProvider ? m_contentLayoutProvider->availableSize().width : 0;
    switch (edgeTapLocation(isRightToLeft(), x, width, gutter, Constants::edgeMargin)) {
    case EdgeTapLocation::none:
        return std::nullopt;
    case EdgeTapLocation::trailing:
        return LocationMovement::spreadForward;
    case EdgeTapLocation::leading: {
        auto settings = m_readingSettingsProvider.lock();
        return settings && settings->bothMarginsAdvance() ? LocationMovement::spreadForward : LocationMovement::spreadBackward;
    }
    }
    return std::nullopt;
}

void BookContentInteractor::handleTapIfNeeded(bool fromContent, OsPoint point)
{
    if (!isScrollLayout() && !isCloseBookInteracting()) {
        if (auto movement = pageTurnMovement(point.x)) {
            auto settings = m_readingSettingsProvider.lock();
            if (settings && settings->pageTurnStyle() == PageTurnStyle::curl)
                return;
            m_pageTurnController->turn(*movement, true);
            return;
        }
    }
    double gutter = m_contentLayoutProvider ? m_contentLayoutProvider->gutterWidth() : 0;
    double width = m_contentLayoutProvider ? m_contentLayoutProvider->availableSize().width : 0;
    bool toggles = false;
    if (isScrollLayout() && (point.x < gutter || point.x > width - gutter))
        toggles = true;
    else
        toggles = fromContent && DebugOptions::tapTogglesChrome();
    if (toggles)
        m_chromeStateController->toggle();
}

bool BookContentInteractor::hasInteractiveContent(UIRelativePoint const& point, bool mediaOnly) const
{
    auto layoutController = m_dataManager->layoutController();
    auto loader = layoutController ? layoutController->contentLoaderContaining(point) : nullptr;
    if (!loader) {
        m_log.error("Failed to get content loader for tap point: {}", point.description());
        return false;
    }
    auto documentPoint = loader->convertToDocument(point);
    if (!documentPoint) {
        m_log.error("Failed to get document point for tap point: {}", point.description());
        return false;
    }
    auto paginationService = m_dataManager->paginationService();
    auto pagination = paginationService ? paginationService->bookPaginationEntity() : nullptr;
    auto document = pagination ? pagination->documentWith(documentPoint->base) : nullptr;
    if (!document) {
        m_log.error("Failed to get document for document point: {}", documentPoint->description());
        return false;
    }
    bool mediaHit = false;
    for (auto const& [name, entity] : document->mediaEntitiesByName())
        if (entity && entity->boundingRect().contains(*documentPoint))
            mediaHit = true;
    bool expandableHit = false;
    for (auto const& [name, entity] : document->expandableEntitiesByName())
        if (entity && entity->boundingRect().contains(*documentPoint))
            expandableHit = true;
    if (expandableHit)
        return !mediaOnly || mediaHit;
    return mediaHit;
}

void BookContentInteractor::handleScroll(Location const& location, bool isLocationFulfillment)
{
    auto controller = m_currentLocationController.lock();
    if (!controller)
        return;
    auto current = m_currentLocationProvider->currentLocation();
    double distance = 0;
    if (location.locationOffset() && current.locationOffset()) {
        auto a = location.locationOffset()->value;
        auto b = current.locationOffset()->value;
        distance = std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
    }
    bool report = location.pageLocation() != current.pageLocation() || (current.isRequestedPageChange() && !location.isRequestedPageChange())
        || distance > 100;
    if (report)
        controller->updateLocation(location.pageLocation(), location.locationOffset(), isLocationFulfillment);
}

void BookContentInteractor::handleVisibleCFIUpdate(ContentMessage::CFIUpdate const& update, std::optional<DocumentRelativeRect> const& rect)
{
    if (auto controller = m_currentLocationController.lock())
        controller->handleVisibleCFIUpdate(ContentMessage { update }, rect);
}

void BookContentInteractor::move(SearchResultType const& target)
{
    auto controller = m_currentLocationController.lock();
    if (!controller)
        return;
    std::visit(
        [&](auto const& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::shared_ptr<BESearchResult>>) {
                if (!value)
                    return;
                // The hit is marked before the move so that the highlight is
                // already there when its page appears; the controller drops it
                // once the reader shows another page.
                auto location = value->location();
                auto cfi = location ? location->cfiString() : std::nullopt;
                auto rects = location ? location->selectionRects() : std::nullopt;
                auto highlighter = m_selectionHighlightController.lock();
                if (cfi && rects && highlighter)
                    highlighter->add(SelectionInfo(*cfi, value->ordinal(), value->pageOffset(), rects,
                        SelectionInfo::PresentationLifecycle::transient, SelectionInfoIdentifiersRawValue(SelectionInfo::Identifiers::search)));
                controller->moveToSearchResult(*value);
            } else if constexpr (std::is_same_v<T, SearchResultType::PageNumber>) {
                controller->moveToPageNumber(value.number);
            } else if constexpr (std::is_same_v<T, SearchResultType::Href>) {
                (void)controller->moveToHref(value.href);
            } else {
                controller->moveTo(value.cfi);
            }
        },
        target.value);
}

bool BookContentInteractor::handleInternalLoadRequest(OsURL const& url)
{
    auto controller = m_currentLocationController.lock();
    if (!controller)
        return false;
    auto href = pathQueryAndFragmentWithoutLeadingSlash(url);
    if (!controller->moveToHref(href)) {
        m_log.error("Interactor failed to move to href: {}", href);
        return false;
    }
    return true;
}
