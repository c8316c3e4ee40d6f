#include "BookReaderView.h"

#include "BEBookLayoutMode.h"
#include "BookActionMediator.h"
#include "BookContentInteractor.h"
#include "BookContentView.h"
#include "BookContentViewController.h"
#include "BookLayoutModeManaging.h"
#include "BookReaderEventHandling.h"
#include "BookReaderLayoutController.h"
#include "BookReaderPresenter.h"
#include "BookReaderRouter.h"
#include "BookReaderSheetScreens.h"
#include "BookReaderViewModel.h"
#include "ChromeStyle.h"
#include "ContentSheets.h"
#include "HalfSheet.h"
#include "InfoBarEventHandling.h"
#include "InfoBarModule.h"
#include "InfoBarView.h"
#include "InfoBarViewModel.h"
#include "OrientationLockHintController.h"
#include "OrientationLockHintViewModel.h"
#include "OsDisplayCornerRadius.h"
#include "OsLog.h"
#include "OsTraitCollection.h"
#include "PageTurnView.h"
#include "PageTurnViewModel.h"
#include "REActionMenuState.h"
#include "ReadingSettingsPresenter.h"
#include "ReadingSettingsView.h"
#include "SampleHeaderModule.h"
#include "YQTChromeEditingMenuView.h"

namespace BookReaderViewDetail {

OsLog const& log()
{
    static OsLog log("com.kestrane.Folira", "Folira/BookReaderView");
    return log;
}

std::optional<bool> isCompact(std::optional<OsDeclSizeClass> sizeClass)
{
    if (!sizeClass)
        return std::nullopt;
    return *sizeClass == OsDeclSizeClass::Compact;
}

OsColor colorFromRGBA(uint32_t value)
{
    return OsColor::colorWithRGBA(((value >> 24) & 0xFF) / 255.0, ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
        (value & 0xFF) / 255.0);
}

// The view model's overlay as the sheets bind to it; dismissals clear the
// action menu's presentation flags through its mediator.
BookReaderOverlayBindings overlayBindings(std::shared_ptr<BookReaderViewModel> const& model)
{
    return BookReaderOverlayBindings(OsDeclBinding<std::optional<BookReaderOverlay>>([model] { return model->overlay.value(); },
                                         [model](std::optional<BookReaderOverlay> value) { model->overlay = std::move(value); }),
        model->actionMediator());
}

} // namespace BookReaderViewDetail

double BookReaderView::readingSettingsHeight(std::optional<bool> horizontalCompact, std::optional<bool> verticalCompact)
{
    if (!horizontalCompact || !verticalCompact)
        return 0;
    if (*verticalCompact)
        return regularReadingSettingsHeight;
    return *horizontalCompact ? compactReadingSettingsHeight : regularReadingSettingsHeight;
}

OsEdgeInsets BookReaderView::chromeEdgeInsets(OsEdgeInsets computed, bool rightToLeft)
{
    if (rightToLeft)
        std::swap(computed.left, computed.right);
    return computed;
}

OsEdgeInsets BookReaderView::contentInsets(OsEdgeInsets computed, double sampleHeaderHeight)
{
    computed.top += sampleHeaderHeight;
    return computed;
}

BookReaderView::Routes BookReaderView::routes() const
{
    Routes routes;
    auto presenter = std::dynamic_pointer_cast<BookReaderPresenter>(eventHandler);
    if (auto router = presenter ? presenter->router() : nullptr) {
        routes.infoBarPresenter = router->infoBarPresenter();
        routes.sampleHeaderModule = router->sampleHeaderModule();
        routes.readingSettingsModule = router->readingSettingsModule();
        routes.searchModule = router->searchModule();
    }
    if (!routes.infoBarPresenter)
        routes.infoBarPresenter = infoBarPresenter.lock();
    if (!routes.sampleHeaderModule)
        routes.sampleHeaderModule = std::dynamic_pointer_cast<SampleHeaderPresenterType>(sampleHeaderModule);
    return routes;
}

OsDeclView BookReaderView::body(OsDeclContext& context) const
{
    using namespace BookReaderViewDetail;
    if (!viewModel)
        return OsDeclEmpty();
    context.observe(*viewModel);
    auto style = viewModel->chromeStyle();
    if (style)
        context.observe(*style);
    auto menuState = viewModel->actionMenuState();
    if (menuState)
        context.observe(*menuState);
    auto routes = this->routes();
    auto colorScheme = context.environment(OsDeclEnvColorScheme);
    auto horizontalSizeClass = context.environment(OsDeclEnvHorizontalSizeClass);
    auto verticalSizeClass = context.environment(OsDeclEnvVerticalSizeClass);

    OsColor pageColor = style ? style->pageBackgroundColor.value() : viewModel->backgroundColor.value();
    auto themeScheme = viewModel->themeColorScheme.value();
    auto layout = bookLayoutController;
    OsEdgeInsets computed = layout ? layout->computedEdgeInsets() : OsEdgeInsets {};
    double sampleHeaderHeight = layout ? layout->sampleHeaderSize().height : 0;
    auto modeProvider = viewModel->layoutModeProvider();
    bool scrollLayout = modeProvider && modeProvider->layoutMode() != BEBookLayoutMode::paged;
    bool showsStrip = showsStatusBarStrip(viewModel->statusBarHidden.value(), scrollLayout);
    double minimumHeight = layout ? layout->layoutSize().height : 0;
    auto pageTurnModel = viewModel->pageTurnViewModel();
    bool rightToLeft = pageTurnModel && pageTurnModel->direction() == PageProgressDirection::rightToLeft;
    auto hintController = std::dynamic_pointer_cast<OrientationLockHintController>(viewModel->orientationLockHintController());
    auto hintModel = hintController ? hintController->viewModel() : nullptr;
    double cornerRadius = OsDisplayCornerRadius(OsTraitCollection {});

    // The gutter comes from the content module's current layout provider,
    // which exists once the book is laid out; before that there is none.
    double gutterWidth = 0;
    if (auto providers = viewModel->contentLayoutProviderProviding()) {
        if (auto provider = providers->contentLayoutProvider())
            gutterWidth = provider->chromeGutterWidth();
        else
            log().error("no content layout provider for the chrome's gutter width");
    }

    auto screens = sheetScreens;
    if (!screens)
        screens = BookReaderSheetScreens::create(std::dynamic_pointer_cast<BookReaderPresenter>(eventHandler), routes.searchModule);
    auto sheets = ContentSheetModifier {
        overlayBindings(viewModel),
        screens,
        [model = viewModel] { return model->themeColorScheme.value(); },
    };

    auto self = *this;
    return OsDeclGeometryReader([=](OsDeclGeometryProxy const& outer) {
        // Layer 0: the page background, under the whole screen.
        auto background = OsDeclGeometryReader([pageColor](OsDeclGeometryProxy const&) {
            return OsDeclRectangle(pageColor).frame({ .maxWidth = INFINITY, .maxHeight = INFINITY }).ignoresSafeArea();
        }).zIndex(0);

        // Layer 1: the book content, inset to the content rectangle, inside
        // the page-turn view, with the content sheets on it and the
        // status-bar strip above.
        auto content = OsDeclGeometryReader([=](OsDeclGeometryProxy const& contentProxy) {
            auto uiStyle = colorScheme == OsDeclColorScheme::Dark ? OsUserInterfaceStyle::Dark : OsUserInterfaceStyle::Light;
            auto insets = contentInsets(computed, sampleHeaderHeight);
            auto book = BookContentView(self.viewModel->contentViewController(), self.snapshotDelegate, uiStyle, self.bookContentViewProxy)
                            .body()
                            .padding(OsDeclEdgeInsets { insets.top, insets.left, insets.bottom, insets.right })
                            .background(OsDeclRectangle(pageColor).cornerRadius(cornerRadius))
                            .ignoresSafeArea();
            auto turn = std::make_shared<PageTurnView>();
            turn->eventHandler = self.eventHandler;
            turn->pageTurnAnimationReason = pageTurnAnimationReason;
            turn->chromeStyle = style;
            turn->geometry = contentProxy;
            turn->contentInsets = computed;
            turn->content = book;
            turn->scrimMaxOpacity = 0.3;
            turn->darkLighteningScrimMaxOpacity = 0.15;
            turn->shadowLength = 1;
            turn->cornerRadius = cornerRadius;
            auto pageTurn = sheets.apply(OsDeclView(turn).accessibilityIdentifier("PageTurnView"));
            double stripHeight = showsStrip ? outer.safeAreaInsets.top : 0;
            auto strip = OsDeclRectangle(pageColor).frame(std::nullopt, stripHeight).ignoresSafeArea();
            return OsDeclZStack({ pageTurn, OsDeclVStack({ strip, OsDeclSpacer(0) }) }, OsDeclAlignment::top());
        }).zIndex(1);

        // Layer 2: the chrome, with the info bar and the sample header, and
        // the page-curl editing sheet bound to the action menu's debug flag.
        auto chromeInsets = chromeEdgeInsets(computed, rightToLeft);
        auto header = [=]() -> std::optional<OsDeclView> {
            if (!routes.sampleHeaderModule)
                return std::nullopt;
            return routes.sampleHeaderModule->makeSampleHeaderView().environment(OsDeclEnvColorScheme, themeScheme).environmentObject(style);
        };
        auto infoBar = [=]() -> OsDeclView {
            auto presenter = routes.infoBarPresenter;
            if (!presenter)
                return OsDeclEmpty();
            return OsDeclMake<InfoBarView>(InfoBarView(presenter, presenter->viewModel()));
        };
        OsDeclViews column;
        if (auto headerView = header())
            column.push_back(*headerView);
        column.push_back(infoBar().frame({ .maxWidth = INFINITY }).padding(OsDeclEdgeInsets { layout ? layout->infoBarTopInset() : 0,
            chromeInsets.left, 0, chromeInsets.right }));
        column.push_back(OsDeclSpacer());
        (void)gutterWidth;
        auto chrome = OsDeclVStack(std::move(column)).ignoresSafeArea().environmentObject(style).environment(OsDeclEnvColorScheme, themeScheme);
        if (menuState) {
            auto debugMenu = OsDeclBinding<bool>([menuState] { return menuState->curlDebugMenuVisible.value(); },
                [menuState](bool visible) { menuState->curlDebugMenuVisible = visible; });
            chrome = OsDeclSheet(chrome, debugMenu, { OsDeclDetent::large() }, [] { return OsDeclMake<YQTChromeEditingMenuView>(YQTChromeEditingMenuView {}); });
        }
        chrome = chrome.zIndex(2);

        // Layer 3: the reading-settings half sheet; its anchor takes no
        // touches, the presented sheet does.
        auto bindings = overlayBindings(self.viewModel);
        auto dismiss = [bindings] { bindings.dismissReadingSettings(); };
        HalfSheet settings;
        settings.isPresented = bindings.isReadingSettingsPresented();
        settings.height = readingSettingsHeight(isCompact(horizontalSizeClass), isCompact(verticalSizeClass));
        settings.backgroundColor = colorFromRGBA(readingSettingsBackground(themeScheme == OsDeclColorScheme::Dark));
        settings.onDismiss = dismiss;
        auto readingSettings = routes.readingSettingsModule;
        auto menu = menuState;
        settings.content = [=]() -> OsDeclView {
            if (!readingSettings)
                return OsDeclEmpty();
            auto screen = OsDeclView(readingSettings->create<ReadingSettingsView>(dismiss))
                              .environment(OsDeclEnvColorScheme, themeScheme)
                              .environmentObject(style)
                              .environmentObject(hintModel)
                              .environmentObject(menu)
                              .accessibilityAddTraits({ "isModal" });
            return screen.zIndex(3);
        };
        auto settingsLayer = OsDeclMake<HalfSheet>(std::move(settings)).allowsHitTesting(false);

        return OsDeclZStack({ background, content, chrome, settingsLayer })
            .frame({ .minHeight = minimumHeight })
            .environmentObject(hintModel)
            .environmentObject(self.viewModel->pageTurnViewModel())
            .ignoresSafeArea()
            .environmentObject(style);
    });
}
