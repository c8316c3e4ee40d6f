#include "BookReaderModuleFactory.h"

#include "AnnotationProviderService.h"
#include "AssetEngineLibraryMgr.h"

#include <filesystem>
#include "BETestDriver.h"
#include "BookContentModuleFactory.h"
#include "BookContentPresenter.h"
#include "BookContentView.h"
#include "BookContentViewController.h"
#include "BookEntity.h"
#include "BookLayoutModeManager.h"
#include "BookProviderService.h"
#include "BookReaderContainerViewController.h"
#include "BookReaderDataManager.h"
#include "BookReaderInteractor.h"
#include "BookReaderLayoutController.h"
#include "BookReaderPlaceholderViewController.h"
#include "BookReaderPresenter.h"
#include "BookReaderRouting.h"
#include "BookReaderSnapshotThrottler.h"
#include "BookReaderStateManager.h"
#include "BookReaderView.h"
#include "BookReaderViewModel.h"
#include "BookThemeDatabaseManager.h"
#include "BookThemeEntity.h"
#include "BookThemeImportAndUpdateOperation.h"
#include "BEObservableTraitCollection.h"
#include "BEFont.h"
#include "BEFontFallbackProviding.h"
#include "BEStyleManaging.h"
#include "BookContentInteractor.h"
#include "BookContentLayoutProviding.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "ContentLayoutProvider.h"
#include "ContentSizeCategoryManager.h"
#include "CurrentLocationController.h"
#include "CurrentLocationPersistenceService.h"
#include "CurrentLocationProvider.h"
#include "CurrentThemePersistence.h"
#include "EngagementManager.h"
#include "HistoryEntity.h"
#include "InfoBarModule.h"
#include "LightLevelControlling.h"
#include "LuminanceAnalyzing.h"
#include "OsDispatch.h"
#include "OsManagedObjectContext.h"
#include "OsScreen.h"
#include "OsUserDefaults.h"
#include "PLAnnotationProvider.h"
#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"
#include "PageCurlViewController.h"
#include "PageMovementController.h"
#include "PageNumberProvider.h"
#include "PageTurnController.h"
#include "PageTurnStyle.h"
#include "PaginatingService.h"
#include "REActionMenuState.h"
#include "REBookProvider.h"
#include "REBookReaderHostLayoutController.h"
#include "ReadingSettingsManager.h"
#include "StylesheetProvider.h"
#include "ThemeAppearanceManager.h"

namespace BookReaderModuleFactoryDetail {

OsLog const& factoryLog()
{
    static OsLog log { "com.kestrane.Folira", "Folira/BookReaderModuleFactory" };
    return log;
}

// The surroundings are never dark enough to dim the reader until a light
// sensor is wired in.
class ReaderLightLevel : public LightLevelControlling {
public:
    bool isLowLight() const override { return false; }
    OsPublisher<bool> isLowLightPublisher() const override { return OsPublisher<bool>().prepend(false); }
};

// The reader's fonts: the book's own and the reading system's default
// family. A size is the page's text zoom at a text-size category: the
// platform's default category ("large") reads at the book's own size and each
// step of the ladder scales it; a category off the ladder reads at 1.
class ReaderStyleManager : public BEStyleManaging {
public:
    std::string font() const override { return m_font; }
    void setFont(std::string const& family) override { m_font = family; }
    float fontSizeForFont(std::string const&, std::string const& category) const override
    {
        static constexpr float scales[] = { 0.8f, 0.88f, 0.94f, 1.0f, 1.12f, 1.25f, 1.4f, 1.6f, 1.8f, 2.0f, 2.25f, 2.5f,
            2.8f, 3.1f, 3.5f };
        auto const& ladder = ContentSizeCategoryManager::ladder();
        auto found = std::find(ladder.begin(), ladder.end(), category);
        if (found == ladder.end() || size_t(found - ladder.begin()) >= std::size(scales))
            return 1;
        return scales[found - ladder.begin()];
    }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }

private:
    std::string m_font;
};

// No fallbacks beyond what fontconfig substitutes itself.
class ReaderFontFallbacks : public BEFontFallbackProviding {
public:
    std::vector<std::string> fallbacksForFontFamily(std::string const&, std::string const&) const override { return {}; }
};

} // namespace BookReaderModuleFactoryDetail

using namespace BookReaderModuleFactoryDetail;

std::string BookReaderModuleFactory::firstThemeIdentifier(int64_t legacyAppearanceStyle)
{
    switch (legacyAppearanceStyle) {
    case 1:
        return "theme5";
    case 2:
        return "theme2";
    default:
        return BookThemeEntity::defaultThemeIdentifier;
    }
}

void BookReaderModuleFactory::prewarmThemes(std::function<void()> completion)
{
    OsDispatchQueue::main()->async([completion = std::move(completion)] {
        auto database = BookThemeDatabaseManager::shared();
        auto persistence = CurrentThemePersistence::shared();
        auto defaults = OsUserDefaults::standardUserDefaults();
        auto operation = std::make_shared<BookThemeImportAndUpdateOperation>(database, defaults);
        BookThemeImportAndUpdateOperation::runInBackground(operation, [persistence, defaults, completion](OsStatus status) {
            // The page-turn default and the first theme are chosen whether or
            // not the import went through, so that every reader reads the
            // same default style and the same first theme.
            if (!status)
                factoryLog().error("Preset theme import failed: {}", status.error().description());
            bool hasLaunched = persistence->themeIdentifier().has_value();
            PageTurnStyles::registerDefault(hasLaunched, defaults);
            if (!hasLaunched)
                persistence->setThemeIdentifier(firstThemeIdentifier(defaults->integerForKey(defaultAppearanceStyleKey)));
            if (completion)
                completion();
        });
    });
}

void BookReaderModuleFactory::registerDefaults(std::shared_ptr<OsUserDefaults> const& defaults)
{
    OsDictionary registered;
    registered.set(chapterAnimationEnabledKey, false);
    registered.set(useWebViewReusePoolKey, true);
    registered.set(onlyPaginateLiveContentKey, false);
    registered.set(resetThemesKey, false);
    defaults->registerDefaults(registered);
}

OsResult<std::shared_ptr<BookProviderService>> BookReaderModuleFactory::bookProviderService(REBookDescription const& description)
{
    if (description.bookPath.empty())
        return OsError(REBookProviderErrorDomain, int64_t(REBookProviderError::MissingAssetID), "the book has no folder");
    std::error_code ignored;
    auto url = OsURL::fileURL(description.bookPath, std::filesystem::is_directory(description.bookPath, ignored));
    // The record store finds a book's record by its asset identifier, which
    // the plug-in learned from the library.
    if (!description.assetID.empty()) {
        auto library = AssetEngine::sharedInstance()->libraryMgr();
        if (library->assetIDForAssetAtURLOnMainThread(url).empty())
            library->setAssetIDForAssetAtURL(description.assetID, url);
    }
    auto source = PLEpubInfoSource::sharedInstance();
    auto context = source->privateContext();
    auto record = source->bookInfoForURL(url, context);
    if (!record)
        return record.error();
    if (!*record)
        return OsError(REBookProviderErrorDomain, int64_t(REBookProviderError::MissingAssetID), "the book has no record");
    std::optional<OsResult<std::shared_ptr<BookEntity>>> entity;
    context->performAndWait([&] { entity = REBookProvider::bookEntity(**record); });
    if (!entity || !*entity)
        return entity ? entity->error() : OsError(REBookProviderErrorDomain, 1, "no entity");
    return std::make_shared<BookProviderService>(**entity, *record, std::make_shared<EpubBookParserWrapper>());
}

REBookReaderModuleFactory BookReaderModuleFactory::moduleFactory()
{
    return [](REBookReaderModuleHost& host) -> std::shared_ptr<REBookReaderModuleViewController> {
        auto provider = bookProviderService(host.book());
        if (!provider) {
            factoryLog().error("Cannot open the reader for {}: {} {} {}", OsPublic(host.book().assetID), OsPublic(provider.error().domain()),
                OsPublic(provider.error().code()), provider.error().description());
            return BookReaderPlaceholderViewController::create(host.book());
        }
        return makeModule(host.hostEnvironmentProvider(), *provider, (*provider)->book(), PLAnnotationProvider::sharedInstance(), nullptr,
            std::make_shared<ReaderStyleManager>(), host.sharedAs<OsViewController>(), EngagementManager::create());
    };
}

std::shared_ptr<BookReaderContainerViewController> BookReaderModuleFactory::makeModule(std::shared_ptr<BookReaderHostEnvironment> host,
    std::shared_ptr<BookProviderService> bookProviderService, std::shared_ptr<PLBookInfo> book, std::shared_ptr<PLAnnotationProvider> annotationProvider,
    std::shared_ptr<RDStoreController>, std::shared_ptr<BEStyleManaging> styleManager, std::shared_ptr<OsViewController>,
    std::shared_ptr<EngagementManager> engagementManager)
{
    if (!host)
        OsFatalError(__FILE__, __LINE__, "The host environment must also provide the subscribable host environment, for the module's publishers");
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto bookEntity = bookProviderService->bookEntity();
    BookReaderContainerViewController::Module module;
    module.bookProviderService = bookProviderService;
    module.bookReaderHostEnvironmentProvider = host;
    auto keep = [&module](auto const& object) { module.retained.push_back(std::static_pointer_cast<void>(object)); };
    keep(book);

    // First stage: the service layer. No analytics: the host has no tracker.
    auto contentSizeManager = ContentSizeCategoryManager::create(BEObservableTraitCollection::followingPlatformSettings(), defaults);
    auto layoutModeManager = std::make_shared<BookLayoutModeManager>(bookEntity, defaults, nullptr);
    auto lightLevel = std::make_shared<ReaderLightLevel>();
    auto layoutController = BookReaderLayoutController::create(*bookEntity, host, layoutModeManager, lightLevel, nullptr);
    layoutController->setShouldShowSampleHeader(bookEntity->sample());
    auto appearance = themeAppearanceManager();
    appearance->environmentProvider = layoutController;
    appearance->analyticsProvider.reset();
    appearance->themeDatabaseManager = BookThemeDatabaseManager::shared();
    auto colorAnalyzer = std::make_shared<RelativeLuminanceAnalyzer>();
    ReadingSettingsManager::Dependencies settingsDependencies;
    settingsDependencies.bookProvider = bookProviderService;
    settingsDependencies.currentThemePersistence = CurrentThemePersistence::shared();
    settingsDependencies.contentSizeManager = contentSizeManager;
    settingsDependencies.themeDatabaseManager = BookThemeDatabaseManager::shared();
    settingsDependencies.styleManager = styleManager;
    settingsDependencies.environmentProvider = layoutController;
    settingsDependencies.luminanceAnalyzer = colorAnalyzer;
    auto readingSettingsManager = ReadingSettingsManager::create(settingsDependencies);
    appearance->readingSettingsManager = readingSettingsManager;
    appearance->readingSettingsProvider = readingSettingsManager;
    auto annotationService = AnnotationProviderService::create(annotationProvider, bookProviderService, readingSettingsManager, annotationProvider,
        engagementManager, nullptr);
    annotationService->start();
    auto persistence = CurrentLocationPersistenceService::create(annotationProvider->privateUserEditMOC(), bookProviderService, annotationProvider);
    persistence->start();
    // Before the host has been laid out its frame is empty; the book is then
    // laid out for the screen, so that pagination starts at a real size.
    OsSize availableSize = layoutController->contentRect().size;
    if (availableSize.width <= 0 || availableSize.height <= 0) {
        if (host->frame().size.width <= 0 || host->frame().size.height <= 0)
            host->setFrame(OsScreen::mainScreen()->bounds());
        layoutController->updateLayout(host->frame(), host->safeAreaInsets());
        availableSize = layoutController->contentRect().size;
    }
    factoryLog().info("Laying the book out in {}x{}", availableSize.width, availableSize.height);
    auto contentLayoutProvider = std::make_shared<ContentLayoutProvider>(*bookEntity, availableSize,
        layoutModeManager->layoutMode(), host->traitCollection(), contentSizeManager->contentSizeCategory(), readingSettingsManager->fontSize(),
        readingSettingsManager->currentTheme());
    auto stylesheetProvider = StylesheetProvider::create(bookEntity, readingSettingsManager, contentLayoutProvider, colorAnalyzer, styleManager,
        std::make_shared<ReaderFontFallbacks>());
    auto historyController = std::make_shared<NavigationHistoryController>();
    auto paginationService = PaginatingService::create(bookProviderService, annotationService, contentLayoutProvider, stylesheetProvider, historyController);
    auto purchaseHandler = std::make_shared<BookReaderPurchaseHandler>();
    auto configurationHandler = std::make_shared<BookReaderConfigurationHandler>();

    // Second stage: the module.
    registerDefaults(defaults);
    auto infoBarPresenter = InfoBarModuleFactory::makeInfoBarModule(layoutController);
    auto platformViewProvider = std::make_shared<PlatformViewProvider>();
    auto pageNumberProvider = PageNumberProvider::create(paginationService, bookEntity, nullptr, defaults);
    auto dataManager = BookReaderDataManager::create(bookProviderService, annotationService, purchaseHandler, configurationHandler, infoBarPresenter,
        readingSettingsManager, layoutModeManager);
    BookReaderInteractor::Dependencies interactorDependencies;
    interactorDependencies.dataManager = dataManager;
    interactorDependencies.bookProviderService = bookProviderService;
    interactorDependencies.paginatingService = paginationService;
    interactorDependencies.currentLocationPersistence = persistence;
    interactorDependencies.layoutController = layoutController;
    interactorDependencies.pageNumberProvider = pageNumberProvider;
    interactorDependencies.contentSizeCategoryManager = contentSizeManager;
    interactorDependencies.navigationHistoryController = historyController;
    interactorDependencies.engagementManager = engagementManager;
    interactorDependencies.readingSettingsManager = readingSettingsManager;
    auto interactor = BookReaderInteractor::create(interactorDependencies);
    auto searchText = OsPassthroughSubject<std::string>::create();
    auto revealSearchResult = OsPassthroughSubject<SearchResultType>::create();
    auto chromeStateController = ChromeStateController::create();
    auto stateManager = BookReaderStateManager::create(readingSettingsManager, layoutModeManager, chromeStateController);
    auto router = BookReaderRouter::create(infoBarPresenter, nullptr, nullptr, nullptr);

    // The content module's snapshots feed the throttler.
    auto contentSnapshotRequester = OsPassthroughSubject<BookContentModuleFactory::SnapshotCompletion>::create();
    auto throttlerRequester = OsPassthroughSubject<BookContentSnapshotCompletion>::create();
    std::weak_ptr<OsPassthroughSubject<BookContentModuleFactory::SnapshotCompletion>> weakContentRequester = contentSnapshotRequester;
    auto snapshotBridge = throttlerRequester->eraseToAnyPublisher().sink([weakContentRequester](BookContentSnapshotCompletion const& completion) {
        auto content = weakContentRequester.lock();
        if (!content) {
            completion(BookContent::SnapshotError::snapshotFailed({}));
            return;
        }
        content->send([completion](OsResult<BookContent::Snapshot> result) {
            if (result)
                completion(*result);
            else
                completion(BookContent::SnapshotError::snapshotFailed({ result.error() }));
        });
    });
    auto currentLocationProvider = interactor->currentLocationProvider();
    auto snapshotThrottler = BookReaderSnapshotThrottler::create(bookProviderService, readingSettingsManager, throttlerRequester, currentLocationProvider,
        OsPublisher<OsVoid>().prepend(OsVoid {}), {}, BookReaderSnapshotThrottler::configuration(BookReaderSnapshotThrottler::BatteryState::unknown, std::nullopt));
    auto chromeStyle = ChromeStyle::create();

    BookReaderPresenter::Dependencies presenterDependencies;
    presenterDependencies.router = router;
    presenterDependencies.interactor = interactor;
    presenterDependencies.currentLocationProvider = currentLocationProvider;
    presenterDependencies.hostEnvironmentProvider = host;
    presenterDependencies.bookReaderLayoutController = layoutController;
    presenterDependencies.bookProviderService = bookProviderService;
    presenterDependencies.annotationProviderService = annotationService;
    presenterDependencies.annotationProvider = annotationProvider;
    presenterDependencies.readingSettingsProvider = readingSettingsManager;
    presenterDependencies.chromeStyle = chromeStyle;
    presenterDependencies.stylesheetProvider = stylesheetProvider;
    presenterDependencies.snapshotThrottler = snapshotThrottler;
    presenterDependencies.chromeStateController = chromeStateController;
    presenterDependencies.stateManager = stateManager;
    presenterDependencies.engagementManager = engagementManager;
    presenterDependencies.searchTextPublisher = searchText;
    auto presenter = BookReaderPresenter::create(presenterDependencies);

    // The reader engine's content module.
    auto locationController = interactor->locationController();
    auto movement = interactor->pageMovementController();
    BookContentModuleFactory::Services services;
    services.currentLocationProvider = currentLocationProvider;
    services.currentLocationController = locationController;
    services.pageTurnController = movement;
    services.contentHostEnvironmentProvider = layoutController;
    services.bookProviderService = bookProviderService;
    services.paginationService = paginationService;
    services.accessoryAdornmentFactory = presenter;
    services.contentLayoutProvider = contentLayoutProvider;
    services.readingSettingsProvider = readingSettingsManager;
    services.layoutModeProvider = layoutModeManager;
    services.contentSizeCategoryProvider = contentSizeManager;
    services.annotationProviderService = annotationService;
    services.stylesheetProvider = stylesheetProvider;
    services.searchTextPublisher = searchText;
    services.pageNumberProvider = pageNumberProvider;
    services.bookModuleRouter = presenter;
    services.snapshotRequester = contentSnapshotRequester;
    services.revealSearchResultPublisher = revealSearchResult;
    services.chromeStateController = chromeStateController;
    services.infoBarMessenger = infoBarPresenter;
    auto contentPresenter = BookContentModuleFactory::instantiate(services);
    presenter->setExternalContentLoadEventHandler(contentPresenter);

    // The menu's action handler and data source come with the chrome's action target; until then the menu opens and
    // closes but offers no actions.
    auto actionMenuState = REActionMenuState::create(nullptr, nullptr, pageNumberProvider, infoBarPresenter, nullptr, engagementManager,
        bookProviderService);
    BookContentViewController::Dependencies contentDependencies;
    contentDependencies.bookEntity = bookEntity;
    contentDependencies.chromeStateController = chromeStateController;
    contentDependencies.contentLayoutController = contentPresenter->contentLayoutController();
    contentDependencies.contentLayoutProviderProviding = std::dynamic_pointer_cast<BookContentLayoutProviderProviding>(contentPresenter->interactor());
    contentDependencies.contentEventHandler = contentPresenter;
    contentDependencies.contentNavigationEventHandler = contentPresenter;
    contentDependencies.contentHostEnvironmentProvider = layoutController;
    contentDependencies.infoBarPresenter = infoBarPresenter;
    contentDependencies.readingSettingsProvider = readingSettingsManager;
    contentDependencies.layoutModeProvider = layoutModeManager;
    contentDependencies.paginatingService = paginationService;
    contentDependencies.pageNumberProvider = pageNumberProvider;
    contentDependencies.snapshotRequester = contentSnapshotRequester;
    auto contentViewController = BookContentViewController::create(contentDependencies);
    auto contentProvider = std::make_shared<ViewControllerProvider>();
    contentProvider->viewController = contentViewController;
    movement->paginatedController()->setContentViewControllerProvider(contentProvider);

    PageCurlViewController::Input curlInput;
    curlInput.contentLayoutProviderProviding = contentDependencies.contentLayoutProviderProviding;
    curlInput.currentLocationProvider = currentLocationProvider;
    curlInput.locationController = locationController;
    curlInput.liveContentViewController = contentViewController;
    curlInput.readingSettingsProvider = readingSettingsManager;
    curlInput.pageBackgroundColor = chromeStyle->pageBackgroundColor.value();
    curlInput.paginatingService = paginationService;
    auto pageCurlViewController = PageCurlViewController::create(curlInput);
    auto contentView = contentViewController->view();
    contentViewController->addChildViewController(pageCurlViewController);
    pageCurlViewController->view()->setFrame(contentView->bounds());
    pageCurlViewController->view()->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    contentView->addSubview(pageCurlViewController->view());
    pageCurlViewController->didMoveToParentViewController(contentViewController);

    BookReaderViewModel::Dependencies modelDependencies;
    modelDependencies.contentLayoutProviderProviding = contentDependencies.contentLayoutProviderProviding;
    modelDependencies.bookLayoutController = layoutController;
    modelDependencies.contentViewController = contentViewController;
    modelDependencies.readingSettingsProvider = readingSettingsManager;
    modelDependencies.layoutModeProvider = layoutModeManager;
    modelDependencies.contentPresenter = contentPresenter;
    modelDependencies.actionMenuState = actionMenuState;
    modelDependencies.pageTurnViewModel = movement->paginatedController()->viewModel();
    modelDependencies.chromeStyle = chromeStyle;
    modelDependencies.chromeStateController = chromeStateController;
    modelDependencies.paginatingService = paginationService;
    modelDependencies.pageNumberProvider = pageNumberProvider;
    modelDependencies.isCurlActivePublisher = pageCurlViewController->isCurlActivePublisher();
    auto viewModel = BookReaderViewModel::create(modelDependencies);

    BookReaderView readerView;
    readerView.eventHandler = presenter;
    readerView.viewModel = viewModel;
    readerView.chromeStateController = chromeStateController;
    readerView.snapshotDelegate = movement->paginatedController();
    readerView.bookContentViewProxy = platformViewProvider;
    readerView.bookLayoutController = layoutController;
    readerView.infoBarPresenter = infoBarPresenter;
    readerView.bookTitle = bookEntity->title();
    movement->setPageCurlController(pageCurlViewController);
    presenter->attachViewModel(viewModel);

    module.navigationHandler = presenter;
    module.purchaseHandler = purchaseHandler;
    module.configurationHandler = configurationHandler;
    module.orientationLocking = stateManager;
    module.statusBarStateProvider = stateManager;
    module.layoutModeManager = layoutModeManager;
    module.layoutController = layoutController;
    module.snapshotThrottler = snapshotThrottler;
    module.infoBarMessenger = infoBarPresenter;
    module.chromeStateController = chromeStateController;
    module.contentPresenter = contentPresenter;
    module.currentLocationController = locationController;
    module.currentLocationProvider = currentLocationProvider;
    module.paginationService = paginationService;
    module.interactor = interactor;
    module.viewModel = viewModel;
    module.contentViewController = contentViewController;
    module.pageCurlViewController = pageCurlViewController;
    keep(chromeStateController);
    keep(contentSizeManager);
    keep(readingSettingsManager);
    keep(annotationService);
    keep(persistence);
    keep(stylesheetProvider);
    keep(historyController);
    keep(dataManager);
    keep(pageNumberProvider);
    keep(router);
    keep(chromeStyle);
    keep(actionMenuState);
    keep(contentSnapshotRequester);
    keep(throttlerRequester);
    keep(std::make_shared<OsAnyCancellable>(std::move(snapshotBridge)));
    keep(revealSearchResult);
    keep(searchText);
    keep(platformViewProvider);
    keep(contentProvider);
    keep(lightLevel);

    auto container = BookReaderContainerViewController::create(OsDeclMake<BookReaderView>(std::move(readerView)), std::move(module));
    viewModel->setInfoBarFrameConverter(container);
    router->setBookAssetPresenter(container);
    interactor->setReaderAssetPropertyObserver(container);
    interactor->setReaderReadingStatisticsSupport(container);
    if (auto hostLayout = std::dynamic_pointer_cast<REBookReaderHostLayoutController>(host))
        hostLayout->setBookSnapshotHost({});
    return container;
}
