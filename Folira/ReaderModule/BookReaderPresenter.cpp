#include "BookReaderPresenter.h"

#include "BookContentHostEnvironmentProviding.h"
#include "BookEntity.h"
#include "BookEPUBLocalizedString.h"
#include "BookProviding.h"
#include "BookReaderExternalLinks.h"
#include "BookReaderLayoutController.h"
#include "BookReaderRouting.h"
#include "BookReaderStateManager.h"
#include "BookReaderViewModel.h"
#include "BookThemeEntity.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "CurrentLocationController.h"
#include "CurrentLocationProvider.h"
#include "DebugOptions.h"
#include "ExternalContentLoadEventHandler.h"
#include "HistorySnapshot.h"
#include "InfoBarModule.h"
#include "LocationProviding.h"
#include "LuminanceAnalyzing.h"
#include "OsAccessibilitySettings.h"
#include "OsDispatch.h"
#include "OsDeclView.h"
#include "OsNotificationCenter.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "PageMovementController.h"
#include "PageNumberProviding.h"
#include "ReadingSettingsProviding.h"
#include "ActionMenuState.h"
#include "AssetActivityItemProviding.h"
#include "ExpandedContentModuleFactory.h"
#include "FundraExtensions.h"
#include "OsAlertAction.h"
#include "OsAlertController.h"
#include "OsBundle.h"
#include "PLAnnotation.h"
#include "REActionMenuState.h"

std::shared_ptr<BookReaderPresenter> BookReaderPresenter::create(Dependencies dependencies)
{
    auto presenter = std::shared_ptr<BookReaderPresenter>(new BookReaderPresenter(std::move(dependencies)));
    presenter->subscribe();
    return presenter;
}

BookReaderPresenter::BookReaderPresenter(Dependencies d)
    : m_router(std::move(d.router))
    , m_interactor(std::move(d.interactor))
    , m_stateManager(std::move(d.stateManager))
    , m_engagementManager(std::move(d.engagementManager))
    , m_currentLocationProvider(std::move(d.currentLocationProvider))
    , m_snapshotThrottler(std::move(d.snapshotThrottler))
    , m_bookReaderLayoutController(std::move(d.bookReaderLayoutController))
    , m_bookProviderService(std::move(d.bookProviderService))
    , m_annotationProviderService(d.annotationProviderService)
    , m_annotationProvider(d.annotationProvider)
    , m_assetActivityItemProvider(d.assetActivityItemProvider)
    , m_hostEnvironmentProvider(std::move(d.hostEnvironmentProvider))
    , m_readingSettingsProvider(std::move(d.readingSettingsProvider))
    , m_chromeStyle(std::move(d.chromeStyle))
    , m_stylesheetProvider(std::move(d.stylesheetProvider))
    , m_searchTextPublisher(std::move(d.searchTextPublisher))
    , m_chromeStateController(d.chromeStateController)
{
    if (m_bookReaderLayoutController) {
        auto book = bookEntity();
        m_bookReaderLayoutController->setShouldShowSampleHeader(book && book->sample());
    }
}

BookReaderPresenter::~BookReaderPresenter() = default;

std::shared_ptr<BookEntity> BookReaderPresenter::bookEntity() const
{
    return m_bookProviderService ? m_bookProviderService->bookEntity() : nullptr;
}

void BookReaderPresenter::subscribe()
{
    auto self = sharedAs<BookReaderPresenter>();
    std::weak_ptr<BookReaderPresenter> weak = self;
    if (m_interactor)
        m_interactor->setDelegate(std::static_pointer_cast<BookReaderInteractorDelegate>(self));
    auto main = OsDispatchQueue::main();
    if (m_readingSettingsProvider) {
        m_subscribers.push_back(m_readingSettingsProvider->currentThemePublisher().receiveOn(main).sink([weak](BookThemeEntity const& theme) {
            if (auto presenter = weak.lock()) {
                presenter->m_expandedContentFrame.reset();
                presenter->applyTheme(theme);
            }
        }));
    }
    if (m_bookReaderLayoutController) {
        m_subscribers.push_back(m_bookReaderLayoutController->contentRectPublisher().receiveOn(main).sink([weak](OsRect const&) {
            auto presenter = weak.lock();
            if (!presenter)
                return;
            presenter->m_expandedContentFrame.reset();
            if (auto model = presenter->viewModel()) {
                model->updateInfoBarMargins();
                model->sendObjectWillChange();
            }
        }));
    }
    auto provider = std::dynamic_pointer_cast<CurrentLocationProvider>(m_currentLocationProvider);
    auto pages = m_interactor ? m_interactor->pageNumberProvider() : nullptr;
    if (provider && pages) {
        m_subscribers.push_back(provider->currentHistoryPublisher()
                .combineLatest(pages->usePhysicalPages()->eraseToAnyPublisher())
                .receiveOn(main)
                .sink([weak](std::tuple<HistorySnapshot, bool> const& values) {
                    if (auto presenter = weak.lock())
                        presenter->updateHistory(std::get<0>(values));
                }));
    }
    if (m_searchTextPublisher) {
        m_subscribers.push_back(m_searchTextPublisher->eraseToAnyPublisher().receiveOn(main).sink([weak](std::string const& text) {
            if (auto presenter = weak.lock())
                presenter->showSearchFocussingSearchField(text.empty());
        }));
    }
    auto book = bookEntity();
    if (book && !book->sample()) {
        if (auto chrome = m_chromeStateController.lock()) {
            m_subscribers.push_back(chrome->hiddenPublisher().receiveOn(main).sink([weak](bool hidden) {
                if (auto presenter = weak.lock())
                    presenter->chromeVisibilityChanged(hidden);
            }));
        }
    }
    auto center = OsNotificationCenter::defaultCenter();
    m_achievementObserver = OsScopedNotificationObserver(center,
        center->addObserverForName(std::string(achievementNotification), nullptr, OsDispatchQueue::main(), [weak](OsNotification const& note) {
            auto presenter = weak.lock();
            if (!presenter)
                return;
            auto const* title = note.userInfo.find("title");
            if (!title || !title->isString())
                return;
            if (auto infoBar = presenter->m_router ? presenter->m_router->infoBarPresenter() : nullptr)
                infoBar->showTimedMessage(InfoBar::Content::plainText(title->stringValue(), true, false, InfoBar::Content::Icon::checkmark, false));
        }));
}

void BookReaderPresenter::attachViewModel(std::weak_ptr<BookReaderViewModel> viewModel)
{
    m_viewModel = viewModel;
    std::weak_ptr<BookReaderPresenter> weak = sharedAs<BookReaderPresenter>();
    OsDispatchQueue::main()->async([weak] {
        auto presenter = weak.lock();
        auto model = presenter ? presenter->viewModel() : nullptr;
        if (!model)
            return;
        model->setBookProviderService(presenter->m_bookProviderService);
        auto book = presenter->bookEntity();
        model->hasPhysicalPages.set(book && book->hasPhysicalPages());
        if (auto pages = presenter->m_interactor ? presenter->m_interactor->pageNumberProvider() : nullptr)
            model->usePhysicalPages.set(pages->usePhysicalPages()->value());
        if (presenter->m_readingSettingsProvider)
            presenter->applyTheme(presenter->m_readingSettingsProvider->currentTheme());
    });
}

void BookReaderPresenter::applyTheme(BookThemeEntity const& theme)
{
    auto model = viewModel();
    if (!model)
        return;
    model->backgroundColor.set(theme.backgroundColor);
    model->textColor.set(theme.textColor);
    model->themeColorScheme.set(RelativeLuminanceAnalyzer().isDarkColor(theme.backgroundColor) ? OsDeclColorScheme::Dark : OsDeclColorScheme::Light);
    if (m_chromeStyle)
        m_chromeStyle->update(theme, ChromeStyle::PageColors { model->themeColorScheme.value(), theme.backgroundColor, theme.textColor });
}

void BookReaderPresenter::updateHistory(HistorySnapshot const& snapshot)
{
    auto model = viewModel();
    auto pages = m_interactor ? m_interactor->pageNumberProvider() : nullptr;
    if (!model || !pages)
        return;
    auto previousText = model->previousHistory.value() ? model->previousHistory.value()->text : std::string();
    auto nextText = model->nextHistory.value() ? model->nextHistory.value()->text : std::string();
    auto label = [&](std::optional<HistorySnapshot::Info> const& info) -> std::optional<HistoryViewModel> {
        if (!info)
            return std::nullopt;
        return HistoryViewModel { pages->pageName(info->location), info->uuid };
    };
    model->nextHistory.set(label(snapshot.next));
    model->previousHistory.set(label(snapshot.previous));
    auto newNext = model->nextHistory.value() ? model->nextHistory.value()->text : std::string();
    auto newPrevious = model->previousHistory.value() ? model->previousHistory.value()->text : std::string();
    if (newNext == nextText && newPrevious == previousText)
        return;
    model->historyMustShow.set(true);
    uint64_t generation = ++m_historyGeneration;
    std::weak_ptr<BookReaderPresenter> weak = sharedAs<BookReaderPresenter>();
    OsDispatchQueue::main()->after(OsSeconds(ChromeStateController::Constants::ChromeDisplayTimeout), [weak, generation] {
        auto presenter = weak.lock();
        if (presenter && presenter->m_historyGeneration == generation)
            presenter->stopForcingHistoryVisible();
    });
}

void BookReaderPresenter::stopForcingHistoryVisible()
{
    ++m_historyGeneration;
    if (auto model = viewModel())
        model->historyMustShow.set(false);
}

void BookReaderPresenter::chromeVisibilityChanged(bool hidden)
{
    if (!DebugOptions::tapTogglesChrome())
        return;
    auto infoBar = m_router ? m_router->infoBarPresenter() : nullptr;
    if (!infoBar)
        return;
    auto remaining = pagesRemainingInChapterText();
    if (!hidden && remaining) {
        infoBar->showPersistentMessage(InfoBar::Content::plainText(*remaining, false, false, std::nullopt, true));
        return;
    }
    auto mode = m_bookReaderLayoutController ? m_bookReaderLayoutController->layoutMode() : BEBookLayoutMode::paged;
    if (mode == BEBookLayoutMode::paged || mode == BEBookLayoutMode::horizontalScroll) {
        auto book = bookEntity();
        infoBar->showPersistentMessage(InfoBar::Content::titleText(book ? book->title() : std::string(), false, false, true));
        return;
    }
    infoBar->removePersistentMessage();
}

void BookReaderPresenter::dismissActionMenu(bool halfSheet)
{
    if (!m_stateManager)
        return;
    if (halfSheet)
        m_stateManager->willOpenHalfSheetPresentation();
    else
        m_stateManager->willOpenModalPresentation();
    m_stateManager->userDidInteractWithActionMenuItem();
    m_stateManager->closeMenu();
}

void BookReaderPresenter::setOverlay(std::optional<BookReaderOverlay> overlay)
{
    if (auto model = viewModel())
        model->overlay.set(std::move(overlay));
}

void BookReaderPresenter::showLibrary()
{
    if (m_stateManager)
        m_stateManager->closeMenu();
    if (m_router)
        m_router->closeBook();
}

void BookReaderPresenter::showSearchFocussingSearchField(bool focus)
{
    dismissActionMenu(false);
    // The search module takes the focus request when it is built in.
    m_logger.info("Showing search, focus field: {}", focus);
    setOverlay(BookReaderOverlay::sheet(BookReaderOverlay::Sheet::search()));
}

void BookReaderPresenter::showTableOfContents()
{
    dismissActionMenu(false);
    setOverlay(BookReaderOverlay::sheet(BookReaderOverlay::Sheet::toc()));
}

void BookReaderPresenter::showBookmarks()
{
    dismissActionMenu(false);
    setOverlay(BookReaderOverlay::sheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::bookmarks)));
}

void BookReaderPresenter::shareBook()
{
    dismissActionMenu(false);
    setOverlay(BookReaderOverlay::sheet(BookReaderOverlay::Sheet::share()));
}

void BookReaderPresenter::showSettings()
{
    dismissActionMenu(true);
    setOverlay(BookReaderOverlay::readingSettings());
}

void BookReaderPresenter::presentSheet(BookReaderOverlay::Sheet const& sheet)
{
    dismissActionMenu(false);
    setOverlay(BookReaderOverlay::sheet(sheet));
}

void BookReaderPresenter::toggleBookmarkAndDismissActionMenu()
{
    if (m_stateManager)
        m_stateManager->userDidInteractWithActionMenuItem();
    if (m_interactor)
        m_interactor->setCurrentLocationBookmarked(!m_interactor->isCurrentLocationBookmarked());
    if (m_stateManager)
        m_stateManager->closeMenu();
}

void BookReaderPresenter::updateSampleHeaderHeight(double height)
{
    if (!m_bookReaderLayoutController)
        return;
    m_bookReaderLayoutController->setSampleHeaderSize({ m_bookReaderLayoutController->contentRect().size.width, height });
    m_bookReaderLayoutController->updateLayout(std::nullopt, std::nullopt);
    std::weak_ptr<BookReaderPresenter> weak = sharedAs<BookReaderPresenter>();
    OsDispatchQueue::main()->async([weak] {
        auto presenter = weak.lock();
        if (auto model = presenter ? presenter->viewModel() : nullptr) {
            model->updateInfoBarMargins();
            model->sendObjectWillChange();
        }
    });
}

bool BookReaderPresenter::rdaxCanChapterScrubGoingForward(bool forward)
{
    return m_interactor && m_interactor->canMove(forward ? LocationMovement::chapterForward : LocationMovement::chapterBackward);
}

void BookReaderPresenter::rdaxChapterScrubGoingForward(bool forward)
{
    if (m_interactor)
        m_interactor->pageMovementController()->turn(forward ? LocationMovement::chapterForward : LocationMovement::chapterBackward, true);
}

void BookReaderPresenter::handleTapAtX(double x)
{
    if (!m_interactor)
        return;
    LocationMovement movement = LocationMovement::spreadForward;
    if (!(m_readingSettingsProvider && m_readingSettingsProvider->bothMarginsAdvance())) {
        double width = m_bookReaderLayoutController ? m_bookReaderLayoutController->contentRect().size.width : 0;
        auto book = bookEntity();
        bool rightToLeft = book && book->pageProgressionDirection() == PageProgressDirection::rightToLeft;
        if (rightToLeft)
            movement = x < 0.7 * width ? LocationMovement::spreadForward : LocationMovement::spreadBackward;
        else
            movement = x < 0.3 * width ? LocationMovement::spreadBackward : LocationMovement::spreadForward;
    }
    m_interactor->pageMovementController()->turn(movement, true);
}

void BookReaderPresenter::handleRootActionButtonTap()
{
    auto model = viewModel();
    if (!model)
        return;
    auto menu = model->actionMenuState();
    if (!model->showThemeCustomizationTip() && model->hideChrome.value()) {
        if (!menu || !actionMenuShowsBookmark(*menu)) {
            if (auto chrome = m_chromeStateController.lock())
                chrome->toggle();
            return;
        }
    }
    if (menu && menu->closed().value()) {
        if (OsAccessibilitySettings::isReduceMotionEnabled())
            menu->transition(ActionMenuState::open());
        else
            OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [menu] { menu->transition(ActionMenuState::open()); });
    }
}

bool BookReaderPresenter::actionMenuShowsBookmark(REActionMenuState const&) const
{
    // The page's bookmark ribbon in the action menu follows the interactor.
    return m_interactor && m_interactor->isCurrentLocationBookmarked();
}

std::optional<std::string> BookReaderPresenter::pagesRemainingInChapterText() const
{
    return std::nullopt;
}

void BookReaderPresenter::bookmarkToggled(bool added)
{
    auto infoBar = m_router ? m_router->infoBarPresenter() : nullptr;
    if (!infoBar)
        return;
    infoBar->showTimedMessage(InfoBar::Content::action(bookEPUBLocalizedString("Bookmark"), bookEPUBLocalizedString(added ? "Added" : "Removed"), false));
}

void BookReaderPresenter::layoutDidChange()
{
    std::weak_ptr<BookReaderPresenter> weak = sharedAs<BookReaderPresenter>();
    OsDispatchQueue::main()->async([weak] {
        auto presenter = weak.lock();
        if (auto model = presenter ? presenter->viewModel() : nullptr) {
            model->updateInfoBarMargins();
            model->sendObjectWillChange();
        }
    });
}

void BookReaderPresenter::usePhysicalPagesChanged(bool use)
{
    std::weak_ptr<BookReaderPresenter> weak = sharedAs<BookReaderPresenter>();
    OsDispatchQueue::main()->async([weak, use] {
        auto presenter = weak.lock();
        if (auto model = presenter ? presenter->viewModel() : nullptr)
            model->usePhysicalPages.set(use);
    });
}

void BookReaderPresenter::shareAnnotation(PLAnnotation const& annotation)
{
    auto provider = m_assetActivityItemProvider.lock();
    auto text = annotation.annotationSelectedText();
    if (!provider || !text || text->empty()) {
        m_logger.error("Attempting to share an annotation without a provider or selected text.");
        return;
    }
    auto location = annotation.annotationLocation();
    if (!location)
        return;
    provider->prepareExcerpt(*location, m_bookProviderService && m_bookProviderService->areCitationsAllowed(), *text,
        annotation.annotationNote().value_or(std::string()));
    auto controller = provider->activityViewController();
    if (!controller)
        return;
    controller->setModalPresentationStyle(OsModalPresentationStyle::Popover);
    present(controller, {});
}

void BookReaderPresenter::openLocation(std::shared_ptr<RDLocation> const& location)
{
    if (!location) {
        m_logger.error("Failed to convert Location <{}> to type `RDLocation`", OsPublic(std::string("Optional<BELocationProtocol>")));
        return;
    }
    if (m_interactor)
        m_interactor->open(location);
}

OsResult<bool> BookReaderPresenter::moveToHref(std::string const& href)
{
    auto book = bookEntity();
    if (book && book->hrefReferencesTableOfContents(href)) {
        setOverlay(BookReaderOverlay::sheet(BookReaderOverlay::Sheet::toc()));
        return false;
    }
    if (book && book->hrefReferencesNonLinearDocument(href)) {
        if (auto url = book->urlForHref(href))
            showExpandedContent(*url, book);
        return false;
    }
    auto controller = m_interactor ? m_interactor->locationController() : nullptr;
    if (!controller)
        return OsError("BookReaderPresenterErrorDomain", 1, "The reader has no location controller");
    auto moved = controller->moveToHref(href);
    if (!moved)
        return moved.error();
    return true;
}

OsStatus BookReaderPresenter::navigateToHref(std::string const& href)
{
    auto book = bookEntity();
    if (!book)
        return {};
    if (book->hrefReferencesTableOfContents(href)) {
        showTableOfContents();
        return {};
    }
    if (!book->hrefReferencesNonLinearDocument(href)) {
        auto controller = m_interactor ? m_interactor->locationController() : nullptr;
        return controller ? controller->moveToHref(href) : OsStatus {};
    }
    if (auto url = book->urlForHref(href))
        showExpandedContent(*url, book);
    return {};
}

void BookReaderPresenter::navigateToURL(OsURL const& url)
{
    auto href = pathQueryAndFragmentWithoutLeadingSlash(url);
    if (!href.empty()) {
        if (auto status = navigateToHref(href); !status)
            m_logger.error("Error attempting to move to {}", OsPrivate(href));
    }
    if (auto viewer = std::exchange(m_expandedContent, nullptr))
        viewer->dismissViewController(true, {});
}

void BookReaderPresenter::requestOnlineContent(std::function<void(bool)> completion)
{
    auto bundle = OsBundle::mainBundle();
    auto text = [&](std::string const& key) { return bundle ? bundle->localizedString(key, key) : key; };
    auto alert = OsAlertController::create(text("Allow Online Content?"),
        text("This book needs to access online content, or it may not display as the publisher intended."), OsAlertControllerStyle::Alert);
    // The answer is given once, whichever button; then the content presenter
    // applies its rules again.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(completion));
    std::weak_ptr<BookReaderPresenter> weak = sharedAs<BookReaderPresenter>();
    auto respond = [answer, weak](bool allowed) {
        if (auto reply = std::exchange(*answer, nullptr))
            reply(allowed);
        auto presenter = weak.lock();
        if (auto handler = presenter ? presenter->externalContentLoadEventHandler() : nullptr)
            handler->externalApprovalCacheDidChange();
    };
    alert->addAction(OsAlertAction::create(text("Don’t Allow"), OsAlertActionStyle::Cancel, [respond](OsAlertAction&) { respond(false); }));
    alert->addAction(OsAlertAction::create(text("Allow"), OsAlertActionStyle::Default, [respond](OsAlertAction&) { respond(true); }));
    auto container = m_router ? m_router->bookAssetPresenter() : nullptr;
    auto host = container ? container->bookAssetViewController().assetViewControllerViewController() : nullptr;
    auto hostView = host ? host->viewIfLoaded() : nullptr;
    if (!hostView || !hostView->window()) {
        // Nobody to ask: the book stays offline.
        respond(false);
        return;
    }
    host->presentViewController(alert, true, {});
}

bool BookReaderPresenter::isDark() const
{
    auto model = viewModel();
    return model && model->themeColorScheme.value() == OsDeclColorScheme::Dark;
}

void BookReaderPresenter::setBookmarkSuppressed(bool suppressed)
{
    std::weak_ptr<BookReaderPresenter> weak = sharedAs<BookReaderPresenter>();
    OsDispatchQueue::main()->async([weak, suppressed] {
        auto presenter = weak.lock();
        auto model = presenter ? presenter->viewModel() : nullptr;
        if (auto menu = model ? model->actionMenuState() : nullptr)
            menu->suppressBookmark = suppressed;
    });
}

void BookReaderPresenter::contentViewWillAddBookmark()
{
    setBookmarkSuppressed(true);
}

void BookReaderPresenter::contentViewDidShowBookmarkAnimation()
{
    setBookmarkSuppressed(false);
}

void BookReaderPresenter::presentExpandedContent(std::shared_ptr<OsViewController> const& viewer, std::optional<OsRect> sourceRect,
    std::function<void()> completion)
{
    std::weak_ptr<BookReaderPresenter> weak = sharedAs<BookReaderPresenter>();
    auto show = [weak, viewer, sourceRect, completion = std::move(completion)]() mutable {
        auto presenter = weak.lock();
        if (!presenter)
            return;
        presenter->m_expandedContentFrame = sourceRect;
        presenter->m_expandedContent = viewer;
        presenter->present(viewer, std::move(completion));
    };
    if (auto previous = std::exchange(m_expandedContent, nullptr))
        previous->dismissViewController(true, std::move(show));
    else
        show();
}

void BookReaderPresenter::present(std::shared_ptr<OsViewController> const& controller, std::function<void()> completion)
{
    auto presenter = m_router ? m_router->bookAssetPresenter() : nullptr;
    auto host = presenter ? presenter->bookAssetViewController().assetViewControllerViewController() : nullptr;
    if (host && controller)
        host->presentViewController(controller, true, std::move(completion));
    else if (completion)
        completion();
}

void BookReaderPresenter::presentAdaptively(std::shared_ptr<OsViewController> const& controller, std::function<void()> completion)
{
    present(controller, std::move(completion));
}

void BookReaderPresenter::showTableOfContents(OsURL const&, std::shared_ptr<BookEntityType const> const&)
{
    showTableOfContents();
}

void BookReaderPresenter::showFootnote(std::optional<OsURL> const&, std::optional<std::string> const&, std::optional<std::string> const&,
    std::optional<std::string> const&, double, std::shared_ptr<BookEntityType const> const&, std::optional<OsRect>)
{
    m_logger.info("Footnote viewer is not available; the link stays on the page");
}

void BookReaderPresenter::showExpandedContent(OsURL const&, std::shared_ptr<BookEntityType const> const&)
{
    m_logger.info("Expanded content viewer is not available");
}

void BookReaderPresenter::showModelPreview(std::string const& href, std::optional<std::string> const&, std::optional<OsURL> const& baseURL,
    std::optional<OsRect> sourceRect)
{
    if (auto viewer = ExpandedContentModuleFactory::modelViewController(href, isDark(), baseURL))
        presentExpandedContent(viewer, sourceRect, {});
}

void BookReaderPresenter::showExpandedImage(std::string const& src, std::optional<std::string> const& title,
    std::shared_ptr<BookEntityType const> const& book, std::optional<OsRect> sourceRect)
{
    if (!book)
        return;
    if (auto viewer = ExpandedContentModuleFactory::imageViewController(src, isDark(), title, *book))
        presentExpandedContent(viewer, sourceRect, {});
}

void BookReaderPresenter::showExpandedHTML(std::string const&, std::optional<std::string> const&, OsSize, double, std::optional<OsURL> const&,
    std::shared_ptr<BookEntityType const> const&, std::optional<OsRect>)
{
    m_logger.info("Expanded content viewer is not available");
}

void BookReaderPresenter::handleExternalLoadRequest(OsURL const& url, bool likelyUserInitiated)
{
    auto presenter = m_router ? m_router->bookAssetPresenter() : nullptr;
    if (!presenter)
        return;
    auto& assetViewController = presenter->bookAssetViewController();
    auto delegate = assetViewController.assetViewControllerDelegate();
    bookReaderRequestOpenURL(delegate.get(), assetViewController, url, likelyUserInitiated);
}

void BookReaderPresenter::handleUserRequestForFrameToLoadExternalURL(OsURL const&, std::function<void(bool)> completion)
{
    // Outside content inside a page stays blocked unless the reader allows it.
    requestOnlineContent(std::move(completion));
}

void BookReaderPresenter::presentTranslation(std::string const&, std::shared_ptr<OsView> const&, OsRect, std::function<void()> onClose)
{
    m_logger.info("Translation is not available");
    if (onClose)
        onClose();
}

bool BookReaderPresenter::annotationServicesMissing() const
{
    return !m_annotationProviderService.lock() || !m_annotationProvider.lock();
}

std::shared_ptr<BookContentHighlightAdornmentControlling> BookReaderPresenter::makeHighlightsController(int64_t, std::shared_ptr<Paginating> const&,
    std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const&,
    BookContentAdornmentState const&)
{
    if (annotationServicesMissing())
        m_logger.error("Could not create highlights controller, missing annotation provider services");
    return nullptr;
}

std::shared_ptr<BookContentAccessoryAdornmentControlling> BookReaderPresenter::makeNotesController(int64_t, std::shared_ptr<Paginating> const&,
    std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const&,
    BookContentAdornmentState const&)
{
    if (annotationServicesMissing())
        m_logger.error("Could not create notes controller, missing annotation provider services");
    return nullptr;
}

std::shared_ptr<BookContentAccessoryAdornmentControlling> BookReaderPresenter::makeAccessibilityController(int64_t, std::shared_ptr<Paginating> const&,
    std::shared_ptr<BookContentLayoutController> const&, BookContentAdornmentState const&, std::shared_ptr<PageNumberProviding> const&,
    std::shared_ptr<BookContentAccessoryAccessibilityHandling> const&)
{
    if (annotationServicesMissing())
        m_logger.error("Could not create accessibility controller, missing annotation provider services");
    return nullptr;
}
