#pragma once

#include "BookContent.h"
#include "OsPassthroughSubject.h"
#include "OsResult.h"
#include "SearchResultType.h"

#include <functional>
#include <memory>
#include <string>

class AnnotationProviding;
class AssetActivityItemProviding;
class BookContentAccessoryAdornmentFactory;
class BookContentHostEnvironmentProviding;
class BookContentLayoutProviding;
class BookContentPresenter;
class BookContentRouterRequestHandler;
class BookLayoutModeProviding;
class BookProviding;
class ChromeStateController;
class ContentInfoBarMessaging;
class ContentSizeCategoryProviding;
class LocationControlling;
class LocationProviding;
class PageNumberProviding;
class PageTurnControlling;
class Paginating;
class ReadingSettingsProviding;
class StylesheetProvider;

// The entry of the content module: checks the book's kind, makes the data
// manager, selection-highlight controller, interactor, router and presenter,
// wires them and starts pagination. The content view controller is made by
// the reader module around the presenter it answers.
class BookContentModuleFactory {
public:
    using SnapshotCompletion = std::function<void(OsResult<BookContent::Snapshot>)>;
    struct Services {
        std::shared_ptr<LocationProviding> currentLocationProvider;
        std::shared_ptr<LocationControlling> currentLocationController;
        std::shared_ptr<PageTurnControlling> pageTurnController;
        std::shared_ptr<BookContentHostEnvironmentProviding> contentHostEnvironmentProvider;
        std::shared_ptr<BookProviding> bookProviderService;
        std::shared_ptr<AssetActivityItemProviding> assetActivityItemProvider;
        std::shared_ptr<Paginating> paginationService;
        std::weak_ptr<BookContentAccessoryAdornmentFactory> accessoryAdornmentFactory;
        std::shared_ptr<BookContentLayoutProviding> contentLayoutProvider;
        std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider;
        std::shared_ptr<BookLayoutModeProviding> layoutModeProvider;
        std::shared_ptr<ContentSizeCategoryProviding> contentSizeCategoryProvider;
        std::shared_ptr<AnnotationProviding> annotationProviderService;
        std::shared_ptr<StylesheetProvider> stylesheetProvider;
        std::shared_ptr<OsPassthroughSubject<std::string>> searchTextPublisher;
        std::shared_ptr<PageNumberProviding> pageNumberProvider;
        // Presents view controllers for the module and answers its requests.
        std::weak_ptr<BookContentRouterRequestHandler> bookModuleRouter;
        std::shared_ptr<OsPassthroughSubject<SnapshotCompletion>> snapshotRequester;
        std::shared_ptr<OsPassthroughSubject<SearchResultType>> revealSearchResultPublisher;
        std::shared_ptr<ChromeStateController> chromeStateController;
        std::weak_ptr<ContentInfoBarMessaging> infoBarMessenger;
    };

    // Only reflowable and fixed-layout books reach the content module; any
    // other kind is a caller's error and stops the program.
    static std::shared_ptr<BookContentPresenter> instantiate(Services);
};
