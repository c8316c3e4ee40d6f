#include "BookContentModuleFactory.h"

#include "BookContentInteractor.h"
#include "BookContentLayoutController.h"
#include "BookContentPresenter.h"
#include "BookContentRouter.h"
#include "BookContentSelectionHighlightController.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsPasteboard.h"
#include "Paginating.h"

#include <cstdlib>

std::shared_ptr<BookContentPresenter> BookContentModuleFactory::instantiate(Services s)
{
    auto book = s.bookProviderService ? s.bookProviderService->bookEntity() : nullptr;
    BookType kind = book ? book->collectionType() : BookType::pdf;
    if (kind != BookType::reflowable && kind != BookType::fixedLayout) {
        static OsLog const log("com.kestrane.Folira.BookEPUB", "BookContentModuleFactory");
        log.fault("Unsupported type {}", book ? descriptionOf(kind) : std::string_view("(no book)"));
        std::abort();
    }

    auto dataManager = std::make_shared<BookContentDataManager>(s.bookProviderService, s.paginationService);
    auto selectionHighlightController = BookContentSelectionHighlightController::create(s.currentLocationProvider);

    BookContentInteractor::Dependencies interaction;
    interaction.contentHostEnvironmentProvider = s.contentHostEnvironmentProvider;
    interaction.dataManager = dataManager;
    interaction.assetActivityItemProvider = s.assetActivityItemProvider;
    interaction.currentLocationProvider = s.currentLocationProvider;
    interaction.currentLocationController = s.currentLocationController;
    interaction.chromeStateController = s.chromeStateController;
    interaction.pageTurnController = s.pageTurnController;
    interaction.initialContentLayoutProvider = s.contentLayoutProvider;
    interaction.readingSettingsProvider = s.readingSettingsProvider;
    interaction.layoutModeProvider = s.layoutModeProvider;
    interaction.contentSizeCategoryProvider = s.contentSizeCategoryProvider;
    interaction.annotationProviderService = s.annotationProviderService;
    interaction.selectionHighlightController = selectionHighlightController;
    interaction.infoBarMessenger = s.infoBarMessenger;
    auto interactor = BookContentInteractor::create(std::move(interaction));

    auto router = std::make_shared<BookContentRouter>();
    router->setRequestHandler(s.bookModuleRouter);

    BookContentPresenter::Dependencies presentation;
    presentation.interactor = interactor;
    presentation.router = router;
    presentation.chromeStateController = s.chromeStateController;
    presentation.bookEntity = s.bookProviderService->bookEntity();
    presentation.contentHostEnvironmentProvider = s.contentHostEnvironmentProvider;
    presentation.readingSettingsProvider = s.readingSettingsProvider;
    presentation.stylesheetProvider = s.stylesheetProvider;
    presentation.currentLocationProvider = s.currentLocationProvider;
    presentation.currentLocationController = s.currentLocationController;
    presentation.selectionHighlightController = selectionHighlightController;
    presentation.annotationProviderService = s.annotationProviderService;
    presentation.paginationService = s.paginationService;
    presentation.accessoryAdornmentFactory = s.accessoryAdornmentFactory;
    presentation.searchTextPublisher = s.searchTextPublisher;
    presentation.contentCitationHandler = interactor;
    presentation.pasteboard = OsPasteboard::generalPasteboard();
    presentation.pageNumberProvider = s.pageNumberProvider;
    presentation.snapshotRequester = s.snapshotRequester;
    presentation.revealSearchResultPublisher = s.revealSearchResultPublisher;
    presentation.queue = OsDispatchQueue::main();
    auto presenter = BookContentPresenter::create(std::move(presentation));

    dataManager->setLayoutController(presenter->contentLayoutController());
    interactor->setExternalLoadEventHandler(std::weak_ptr<ExternalContentLoadEventHandler>(presenter));
    if (s.paginationService)
        s.paginationService->startIfNeeded();
    return presenter;
}
