#include "RERootContainerView.h"

#include "ActionMenuDataSource.h"
#include "ActionMenuHandler.h"
#include "BEBookLayoutMode.h"
#include "BookActionMediator.h"
#include "BookReaderEventHandling.h"
#include "BookReaderInteractor.h"
#include "BookReaderLayoutController.h"
#include "BookReaderPresenter.h"
#include "BookReaderRouter.h"
#include "BookReaderViewModel.h"
#include "ChapterScrubbingState.h"
#include "ChapterScrubbingView.h"
#include "ChromeEnvironmentKeys.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "CurrentLocationController.h"
#include "DebugOptions.h"
#include "InfoBarModule.h"
#include "InfoBarViewModel.h"
#include "OsDispatch.h"
#include "OsUserDefaults.h"
#include "PageFlippingView.h"
#include "REActionMenuState.h"
#include "REActionMenuView.h"
#include "REChromeColumn.h"
#include "RERootActionButtonView.h"
#include "RERootContainerLayout.h"
#include "ReadingSettingsProviding.h"

namespace RERootContainerViewDetail {

// Sets the focus flag one second later on the main queue; nothing cancels
// it and it does not look at the menu again.
void scheduleMenuButtonFocus(OsDeclState<bool> focus)
{
    OsDispatchQueue::main()->after(OsSeconds(1.0), [focus] { focus.set(true); });
}

} // namespace RERootContainerViewDetail

using namespace RERootContainerViewDetail;

OsLog const& RERootContainerView::logger()
{
    static OsLog const log("com.kestrane.Folira", "RERootContainerView");
    return log;
}

std::shared_ptr<InfoBarViewModel> RERootContainerView::infoBarViewModelOf(std::shared_ptr<BookReaderEventHandling> const& handler)
{
    auto presenter = std::dynamic_pointer_cast<BookReaderPresenter>(handler);
    if (!presenter || !presenter->router())
        return nullptr;
    auto infoBar = presenter->router()->infoBarPresenter();
    return infoBar ? infoBar->viewModel() : nullptr;
}

bool RERootContainerView::isChapterScrubInProgress(bool animationEnabled, REActionMenuState const& menu)
{
    return RERootContainerLayout::isChapterScrubInProgress(animationEnabled, menu.state().value(), menu.scrubberState().value());
}

OsDeclView RERootContainerView::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    auto horizontal = context.environment(OsDeclEnvHorizontalSizeClass);
    auto vertical = context.environment(OsDeclEnvVerticalSizeClass);
    bool reduceMotion = context.environment(OsDeclEnvReduceMotion);
    auto focusMenuButton = context.state<bool>(false);
    if (!viewModel)
        return OsDeclEmpty();
    context.observe(*viewModel);
    auto menu = viewModel->actionMenuState() ? viewModel->actionMenuState() : actionMenuState;
    if (menu)
        context.observe(*menu);
    auto infoBarModel = infoBarViewModel ? infoBarViewModel : infoBarViewModelOf(eventHandler);
    if (infoBarModel)
        context.observe(*infoBarModel);

    auto layoutController = bookLayoutController.lock();
    BEBookLayoutMode layoutMode = layoutController ? layoutController->layoutMode() : BEBookLayoutMode::paged;
    OsFloat statusBarHeight = layoutController ? layoutController->defaultStatusBarHeight() : 0;
    OsEdgeInsets safeArea = layoutController ? layoutController->safeAreaInsets() : OsEdgeInsets {};
    OsFloat contentTop = layoutController ? layoutController->computedEdgeInsets().top : 0;
    bool scrollLayout = layoutMode == BEBookLayoutMode::verticalScroll || layoutMode == BEBookLayoutMode::horizontalScroll;
    auto mediatorState = viewModel->actionMediator() ? viewModel->actionMediator()->actionMenuState() : menu;
    auto dataSource = mediatorState ? mediatorState->dataSource() : nullptr;
    std::weak_ptr<ActionMenuHandler> menuHandler = mediatorState ? mediatorState->actionHandler() : nullptr;

    // Layer 1: the chapter-scrub strip or the page flip.
    OsDeclView scrubLayer = OsDeclEmpty();
    if (menu) {
        bool animationEnabled = OsUserDefaults::standardUserDefaults()->boolForKey(REActionMenuState::chapterAnimationEnabledKey);
        bool inProgress = isChapterScrubInProgress(animationEnabled, *menu);
        auto const& state = menu->state().value();
        auto scrubberState = menu->scrubberState().value();
        std::shared_ptr<ChapterScrubbingState> chapterState;
        std::shared_ptr<OsView> snapshotView;
        if (menu->layout.value() == BEBookLayoutMode::paged && inProgress) {
            if (auto current = menu->chapterScrubbingState()) {
                chapterState = current;
                snapshotView = current->currentContentSnapshotView;
            } else {
                logger().error("Somehow we are not scrubbing and not animating but we ARE chapter scrubbing");
            }
        }
        logger().debug("have chapter state? {} actionMenuState {} and scrubberState {} isChapter? {}", bool(chapterState), OsPublic(state.description()),
            OsPublic(scrubberState.description()), scrubberState.isChapter());
        if (!reduceMotion) {
            if (chapterState) {
                ChapterScrubbingView strip;
                strip.actionMenuState = menu;
                strip.state = chapterState;
                strip.dataSource = dataSource;
                strip.bookContentSnapshotView = snapshotView ? snapshotView : OsView::create(OsRectZero);
                OsSize contentSize = dataSource ? dataSource->contentSize() : OsSize {};
                strip.contentRect = OsRect { 0, contentTop, contentSize.width, contentSize.height };
                strip.chromeStyle = chromeStyle;
                scrubLayer = OsDeclView(std::make_shared<ChapterScrubbingView const>(std::move(strip)));
            } else if (state.is<ActionMenuState::FlippingToPage>()) {
                PageFlippingView flip;
                flip.actionMenuState = menu;
                flip.dataSource = dataSource;
                flip.chromeStyle = chromeStyle;
                flip.started = false;
                scrubLayer = OsDeclView(std::make_shared<PageFlippingView const>(std::move(flip)));
            }
        }
    }

    // Layer 2: the chrome column.
    auto presenter = std::dynamic_pointer_cast<BookReaderPresenter>(eventHandler);
    REChromeColumn column;
    column.layoutMode = layoutMode;
    column.statusBarHeight = statusBarHeight;
    column.gutterWidth = gutterWidth;
    column.hasLayoutController = bool(layoutController);
    column.safeAreaInsets = safeArea;
    column.fullyFadeChromeOption = DebugOptions::fullyFadeChrome();
    column.mostlyFadeChromeOption = DebugOptions::mostlyFadeChrome();
    column.mostlyFadeChromeAlpha = DebugOptions::mostlyFadeChromeAlpha();
    column.tapTogglesChrome = DebugOptions::tapTogglesChrome();
    column.isRightToLeftBook = dataSource && dataSource->isRightToLeft();
    column.infoBarTopMargin = viewModel->infoBarTopMargin.value();
    column.infoBarBottomMargin = viewModel->infoBarBottomMargin.value();
    column.shouldHideHeader = viewModel->shouldHideHeader.value();
    column.historyMustShow = viewModel->historyMustShow.value();
    column.hideChrome = viewModel->hideChrome.value();
    column.previousHistory = viewModel->previousHistory.value();
    column.nextHistory = viewModel->nextHistory.value();
    column.horizontalFadeColor = viewModel->horizontalFadeColor.value();
    column.infoBarFrame = viewModel->infoBarFrame.value();
    column.tapActionViewListener = viewModel->tapActionViewListener();
    column.headerView = headerView;
    column.infoBarView = infoBarView;
    column.infoBarViewModel = infoBarModel;
    column.actionMenuState = menu;
    column.updateSampleHeaderHeight = [menuHandler](OsFloat height) {
        if (auto handler = menuHandler.lock())
            handler->updateSampleHeaderHeight(height);
    };
    column.showLibrary = [menuHandler] {
        if (auto handler = menuHandler.lock())
            handler->showLibrary();
    };
    std::weak_ptr<BookReaderPresenter> weakPresenter = presenter;
    auto weakChrome = chromeStateController;
    // The state manager holds the same chrome-state controller.
    column.toggleChrome = [weakChrome] {
        if (auto chrome = weakChrome.lock())
            chrome->toggle();
    };
    column.goToHistoryEntry = [weakPresenter](OsUUID const& uuid) {
        auto p = weakPresenter.lock();
        if (p && p->interactor() && p->interactor()->locationController())
            p->interactor()->locationController()->moveToHistoryEntry(uuid);
    };
    std::weak_ptr<BookReaderViewModel> weakModel = viewModel;
    column.setInfoBarFrame = [weakModel](OsRect frame) {
        if (auto model = weakModel.lock())
            model->infoBarFrame = frame;
    };
    auto chromeColumn = OsDeclView(std::make_shared<REChromeColumn const>(std::move(column))).environment(IsScrollModeKey, scrollLayout);

    // Layer 3: the root action button.
    auto readingSettings = viewModel->readingSettingsProvider();
    bool curl = readingSettings && readingSettings->pageTurnStyle() == PageTurnStyle::curl;
    bool takesTouches = rootButtonLayerTakesTouches(scrollLayout, curl);
    double opacity = RERootContainerLayout::rootButtonOpacity(viewModel->showThemeCustomizationTip(), !menu || menu->closed().value());
    auto self = *this;
    auto model = viewModel;
    OsFloat tapMargin = chromeStyle->floatingButtonTapMargin(REConstants::menuButtonTapTargetSize);
    auto buttonLayer = OsDeclGeometryReader([self, model, menu, horizontal, vertical, tapMargin, safeArea, focusMenuButton](OsDeclGeometryProxy const& outer) {
        bool isLandscape = outer.size.height < outer.size.width;
        OsEdgeInsets insets = RERootContainerLayout::menuButtonInsets(horizontal, vertical, isLandscape, self.gutterWidth, tapMargin, safeArea.bottom, safeArea.right);
        return OsDeclGeometryReader([self, model, menu, insets, focusMenuButton](OsDeclGeometryProxy const& inner) {
            RERootActionButtonView button;
            button.actionMenuState = menu;
            button.viewModel = model;
            button.margin = OsDeclEdgeInsets { insets.top, insets.left, insets.bottom, insets.right };
            button.chromeStateController = self.chromeStateController;
            button.readerEventHandler = self.eventHandler;
            button.parentGeometry = inner;
            return OsDeclView(std::make_shared<RERootActionButtonView const>(std::move(button))).accessibilityFocused([focusMenuButton] {
                return focusMenuButton.value();
            });
        });
    });
    bool menuClosed = !menu || menu->closed().value();
    bool overlayAbsent = !viewModel->overlay.value().has_value();
    buttonLayer = buttonLayer.allowsHitTesting(takesTouches)
                      .opacity(opacity)
                      .onChange<bool>(menuClosed,
                          [focusMenuButton, weakModel](bool const&, bool const& closed) {
                              auto m = weakModel.lock();
                              if (closed && m && !m->overlay.value())
                                  scheduleMenuButtonFocus(focusMenuButton);
                          })
                      .onChange<bool>(overlayAbsent, [focusMenuButton, weakModel](bool const&, bool const& absent) {
                          auto m = weakModel.lock();
                          auto state = m ? m->actionMenuState() : nullptr;
                          if (absent && state && state->closed().value())
                              scheduleMenuButtonFocus(focusMenuButton);
                      });

    // Layer 4: the action menu.
    bool curlOptions = DebugOptions::showPageCurlOptions();
    auto weakManager = closeGestureManager;
    auto handler = eventHandler;
    auto menuLayer = OsDeclGeometryReader([menu, model, weakManager, handler, dataSource, menuHandler, curlOptions](OsDeclGeometryProxy const& geometry) {
                         REActionMenuView view;
                         view.enablePageCurlOptionsMenu = curlOptions;
                         view.actionMenuState = menu;
                         view.viewModel = model;
                         view.closeGestureManager = weakManager;
                         view.eventHandler = handler;
                         view.dataSource = dataSource;
                         view.actionHandler = menuHandler;
                         view.parentGeometry = geometry;
                         return OsDeclView(std::make_shared<REActionMenuView const>(std::move(view)));
                     }).ignoresSafeArea();

    return OsDeclZStack({ OsDeclGroup({ scrubLayer }), chromeColumn, buttonLayer, menuLayer }, OsDeclAlignment::topTrailing())
        .background(OsDeclColor(OsColor::clearColor()).ignoresSafeArea());
}
