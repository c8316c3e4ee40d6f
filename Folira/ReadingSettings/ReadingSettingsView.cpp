#include "ReadingSettingsView.h"

#include "AccessibilityModifiers.h"
#include "ChromeModifiers.h"
#include "ChromeStyle.h"
#include "DarkModeOptionsButton.h"
#include "IconButtonStyle.h"
#include "OrientationLockHintViewModel.h"
#include "OsBundle.h"
#include "OsDispatch.h"
#include "REActionMenuState.h"
#include "ReaderLayoutMetrics.h"
#include "ReadingSettingsLayout.h"
#include "ReadingSettingsPresenter.h"
#include "ReadingSettingsViewModel.h"
#include "ThemeAppearanceManager.h"
#include "ThemeButton.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsView.h"
#include "HXAccessibilityFlags.h"

#include <limits>

using namespace ReadingSettingsLayout;

namespace ReadingSettingsViewDetail {

constexpr OsFloat unbounded = std::numeric_limits<OsFloat>::infinity();

std::string sheetText(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "", "");
}

OsColor controlFill(OsDeclColorScheme scheme)
{
    return colorFromRGBAHex(scheme == OsDeclColorScheme::Dark ? 0x454545FF : 0xE3E3E5FF);
}

std::string pageTurnImage(PageTurnStyle style)
{
    switch (style) {
    case PageTurnStyle::curl:
        return "pagecurl";
    case PageTurnStyle::none:
        return "pageinstant";
    default:
        return "pageswipe";
    }
}

// The sheet's state, kept in one place so that deferred steps write the
// same slots the body reads.
struct SheetState {
    OsDeclState<bool> contentSizeDidChange;
    OsDeclState<bool> layoutModeButtonJustTapped;
    OsDeclState<bool> showingAlert;
    OsDeclState<bool> shouldRefetchThemes;
    OsDeclState<OsFloat> themeButtonWidth;
    OsDeclState<OsFloat> themeButtonHeight;
    OsDeclState<int64_t> orientation;
    OsDeclState<int64_t> previousOrientation;
    OsDeclState<bool> isPresenting;
    OsDeclState<bool> shouldFocusTitle;
};

// The editor shown by the theme options sheet, made once per presentation
// so that its module (and its edit) lives as long as the sheet.
struct OptionsEditorCache {
    std::optional<OsDeclView> editor;
};

}

using namespace ReadingSettingsViewDetail;

std::shared_ptr<ReadingSettingsView> ReadingSettingsView::create(std::shared_ptr<ReadingSettingsEventHandling> eventHandler,
    std::shared_ptr<ReadingSettingsViewModel> viewModel, std::function<void()> dismiss)
{
    auto view = std::make_shared<ReadingSettingsView>();
    view->eventHandler = std::move(eventHandler);
    view->viewModel = std::move(viewModel);
    view->dismiss = std::move(dismiss);
    return view;
}

OsDeclView ReadingSettingsView::body(OsDeclContext& context) const
{
    auto const& model = viewModel;
    context.observe(*model);
    auto chrome = context.environmentObject<ChromeStyle>();
    auto lockHint = context.environmentObject<OrientationLockHintViewModel>();
    auto actionMenu = context.environmentObject<REActionMenuState>();
    context.observe(*chrome);
    context.observe(*lockHint);
    auto colorScheme = context.environment(OsDeclEnvColorScheme);
    auto horizontal = context.environment(OsDeclEnvHorizontalSizeClass);
    auto vertical = context.environment(OsDeclEnvVerticalSizeClass);
    auto deviceOrientation = int64_t(OsDevice::orientation());
    SheetState s { context.state(false), context.state(false), context.state(false), context.state(false), context.state<OsFloat>(80),
        context.state<OsFloat>(80), context.state(deviceOrientation), context.state(deviceOrientation), context.state(false),
        context.state(false) };
    auto handler = eventHandler;
    auto dismissAction = dismiss;
    auto appearance = appearanceManager ? appearanceManager : themeAppearanceManager();
    auto editorCache = context.state(std::make_shared<OptionsEditorCache>()).value();

    bool wide = isWideLayout(OsDevice::userInterfaceIdiom(), lockHint->isOrientationLocked.value(), horizontal, vertical,
        OsDeviceOrientation(s.orientation.value()), OsDeviceOrientation(s.previousOrientation.value()));
    int columns = columnCount(wide);
    auto currentTheme = model->currentTheme.value();

    auto openOptions = [model, s] {
        if (model->currentTheme.value())
            s.isPresenting.set(true);
    };

    // Header.
    CloseButton close;
    close.action = dismissAction;
    auto closeButton = OsDeclMake<CloseButton>(std::move(close))
                           .fixedSize()
                           .accessibilityIdentifier("Close Themes & Settings");
    auto titleRow = OsDeclHStack({
        OsDeclText(sheetText("Themes & Settings"))
            .font(OsDeclFont::style(OsDeclTextStyle::Title2).weighted(OsDeclFontWeight::Semibold))
            .accessibilityAddTraits({ "header" })
            .accessibilityFocused([s] { return s.shouldFocusTitle.value(); })
            .onAppear([s] { s.shouldFocusTitle.set(true); }),
        OsDeclSpacer(),
        accessibilityShowsCloseButtonLCV(closeButton),
    });
    std::string themeTitle = currentTheme ? currentTheme->title() : std::string();
    std::string optionsLabel = themeTitle.empty() ? sheetText("Options") : themeTitle + sheetText(", ") + sheetText("Options");
    auto medium = OsDeclFont::style(OsDeclTextStyle::Body).weighted(OsDeclFontWeight::Medium);
    auto optionsButton = OsDeclButton(OsDeclHStack({
                                                       OsDeclText(themeTitle).font(medium).foregroundColor(OsColor::secondaryLabelColor()),
                                                       OsDeclText(sheetText("Options")).font(medium),
                                                       OsDeclImage("chevron.forward")
                                                           .font(OsDeclFont::style(OsDeclTextStyle::Body).weighted(OsDeclFontWeight::Semibold))
                                                           .padding(OsDeclEdgeHorizontal, -2),
                                                   },
                                         OsDeclVerticalAlignment::Center, 4),
        openOptions)
                             .font(OsDeclFont::style(OsDeclTextStyle::Subheadline))
                             .foregroundColor(OsColor::labelColor());
    auto optionsRow = OsDeclHStack({ optionsButton, OsDeclSpacer() }, OsDeclVerticalAlignment::Center, 4)
                          .accessibilityElementCombine()
                          .accessibilityLabel(optionsLabel)
                          .accessibilityIdentifier("Theme Options Row");
    auto header = OsDeclVStack({ titleRow, optionsRow }, OsDeclHorizontalAlignment::Center, 2).padding(OsDeclEdgeBottom, 12);

    // Text-size block.
    auto stepButton = [&](bool increase) {
        bool can = increase ? model->canIncreaseContentSize.value() : model->canDecreaseContentSize.value();
        auto symbol = OsDeclImage(imageNameOr("character", increase ? "textformat.size" : "textformat"), true).font(OsDeclFont::style(OsDeclTextStyle::Body).weighted(OsDeclFontWeight::Semibold));
        auto label = OsDeclHStack({ symbol.frame(OsDeclView::FlexibleFrame { .maxWidth = unbounded, .maxHeight = unbounded }) })
                         .frame(OsDeclView::FlexibleFrame { .maxWidth = unbounded });
        auto action = [handler, s, increase] {
            if (increase)
                handler->increaseContentSize();
            else
                handler->decreaseContentSize();
            s.contentSizeDidChange.set(!s.contentSizeDidChange.value());
        };
        return OsDeclButton(label, action)
            .foregroundColor(can ? OsColor::labelColor() : OsColor::secondaryLabelColor())
            .font(OsDeclFont::style(increase ? OsDeclTextStyle::Title : OsDeclTextStyle::Headline))
            .disabled(!can)
            .accessibilityLabel(sheetText(increase ? "Increase text size" : "Reduce text size"))
            .accessibilityIdentifier(increase ? "Increase text size" : "Reduce text size")
            .accessibilityAction(sheetText("Reset Font Size"), [handler] { handler->resetContentSize(); });
    };
    auto textSizeControl = OsDeclHStack({ stepButton(false), OsDeclRectangle(chrome->themeSecondaryLabel.value()).frame(1, std::nullopt), stepButton(true) })
                               .padding(OsDeclEdgeVertical, 8)
                               .frame(std::nullopt, controlHeight)
                               .frame(OsDeclView::FlexibleFrame { .maxWidth = unbounded })
                               .background(controlFill(colorScheme))
                               .cornerRadius(ReaderLayoutMetrics::readerCornerRadius);
    textSizeControl = OsDeclContextMenu(textSizeControl,
        { OsDeclMenuItem { sheetText("Reset Font Size"), "arrow.triangle.2.circlepath.circle", [handler] { handler->resetContentSize(); }, "", {} } })
                          .accessibilityIdentifier("Text Size Control");

    // Each remaining block is sized from the sheet's width.
    auto content = [=, this](OsDeclGeometryProxy const& proxy) {
        OsFloat W = proxy.size.width;
        OsFloat available = W - 2 * sideMargin;
        OsDeclViews textSizeChildren { textSizeControl.padding(OsDeclEdgeBottom, 20) };
        if (model->showContentSizeIndicators.value()) {
            int64_t count = std::max<int64_t>(0, model->numberOfContentSizeIndicators.value());
            int64_t current = model->contentSizeIndicatorIndex.value().value_or(-1);
            OsFloat spacing = indicatorDotSpacing(available, horizontal == OsDeclSizeClass::Compact);
            OsDeclViews dots;
            for (int64_t i = 0; i < count; ++i)
                dots.push_back(OsDeclCircle(i <= current ? OsColor::labelColor() : OsColor::quaternaryLabelColor())
                                   .frame(indicatorDotSize, indicatorDotSize)
                                   .padding(OsDeclEdgeHorizontal, spacing)
                                   .id(std::to_string(i)));
            textSizeChildren.push_back(OsDeclHStack(std::move(dots))
                                           .frame(OsDeclView::FlexibleFrame { .maxHeight = indicatorDotSize })
                                           .animation(OsDeclAnimation::easeInOut(0.18), s.contentSizeDidChange.value())
                                           .padding(OsDeclEdgeTop, controlHeight)
                                           .frame(OsDeclView::FlexibleFrame { .maxHeight = 20 })
                                           .transition(OsDeclTransition::opacity())
                                           .accessibilityIdentifier("Content Size Indicators"));
        }
        auto textSizeBlock = OsDeclZStack(std::move(textSizeChildren)).frame(OsDeclView::FlexibleFrame { .maxWidth = available });

        // Layout column.
        OsFloat T = s.themeButtonWidth.value();
        OsFloat w = layoutControlWidth(T);
        auto layoutMode = model->layoutMode.value();
        bool scrolling = isScroll(layoutMode);
        bool vertical = model->isVerticalText.value();
        auto selectedForeground = chrome->isLight() ? colorFromRGBAHex(0xE3E3E5FF) : OsColor::blackColor();
        auto selectedBackground = chrome->isLight() ? chrome->accentColor() : OsColor::whiteColor();
        std::string layoutImage = vertical ? "yqt-scroll-vertical-text" : "yqt-scroll-horizontal-text";
        auto layoutButton = OsDeclButton(OsDeclImage(imageNameOr(layoutImage, "list.bullet"), !OsBundle::mainBundle()->pathForResource(layoutImage, "png"))
                                             .padding(OsDeclEdgeVertical, 2),
            [handler, s, layoutMode, vertical] {
                handler->didSelectLayoutMode(layoutModeTarget(layoutMode, vertical));
                s.layoutModeButtonJustTapped.set(true);
                OsDispatchQueue::main()->after(std::chrono::milliseconds(300), [s] { s.layoutModeButtonJustTapped.set(false); });
            })
                                .frame(w, controlHeight)
                                .foregroundColor(scrolling ? selectedForeground : OsColor::labelColor())
                                .background(scrolling ? selectedBackground : controlFill(colorScheme))
                                .cornerRadius(ReaderLayoutMetrics::readerCornerRadius)
                                .disabled(s.layoutModeButtonJustTapped.value())
                                .accessibilityElementCombine()
                                .accessibilityLabel(sheetText("Layout"))
                                .accessibilityValue(sheetText(scrolling ? "Scrolling" : "Paging"))
                                .accessibilityIdentifier("Layout")
                                .accessibilityShowsLargeContent(sheetText("Layout"));
        auto style = model->pageTurnStyle.value();
        std::vector<OsDeclMenuItem> styles;
        for (auto candidate : PageTurnStyles::allCases) {
            // The current style carries the checkmark.
            styles.push_back(OsDeclMenuItem { PageTurnStyles::displayName(candidate), candidate == style ? "checkmark" : imageNameOr(pageTurnImage(candidate), "book"),
                [model, candidate] { model->pageTurnStyle.set(candidate); }, "", {} });
        }
        auto pageTurnFace = OsDeclImage(imageNameOr(pageTurnImage(style), "book"), !OsBundle::mainBundle()->pathForResource(pageTurnImage(style), "png"))
                                .frame(OsDeclView::FlexibleFrame { .maxWidth = unbounded })
                                .frame(std::nullopt, controlHeight)
                                .background(controlFill(colorScheme))
                                .cornerRadius(ReaderLayoutMetrics::readerCornerRadius)
                                .tint(chrome->accentColor());
        auto pageTurnMenu = OsDeclMenu(pageTurnFace, std::move(styles))
                                .frame(w, controlHeight)
                                // Navigation services drive the pages themselves.
                                .disabled(scrolling || accessibilityNavigationServicesEnabled())
                                .accessibilityLabel(sheetText("Page Turn Style"))
                                .accessibilityValue(PageTurnStyles::accessibilityName(style))
                                .accessibilityHint(sheetText("Animations disabled while accessibility services are enabled"))
                                .accessibilityIdentifier("Page Turn Style")
                                .accessibilityShowsLargeContent(sheetText("Page Turn Style"));
        DarkModeOptionsButton appearanceOptions;
        appearanceOptions.themeAppearanceManager = appearance;
        appearanceOptions.width = w;
        auto appearanceButton = OsDeclMake<DarkModeOptionsButton>(std::move(appearanceOptions))
                                    .frame(std::nullopt, controlHeight)
                                    .cornerRadius(ReaderLayoutMetrics::readerCornerRadius);
        auto layoutColumn = OsDeclHStack({ layoutButton, pageTurnMenu, appearanceButton }, OsDeclVerticalAlignment::Center, 8)
                                .frame(layoutColumnWidth(T), controlHeight);
        auto controls = OsDeclHStack({ textSizeBlock, layoutColumn }, OsDeclVerticalAlignment::Top, gridSpacing);

        // Theme grid.
        auto themes = model->themes.value();
        OsDeclViews tiles;
        for (size_t i = 0; i < themes.size(); ++i) {
            OsDeclBinding<std::shared_ptr<BookThemeViewModel>> binding {
                [model] { return model->currentTheme.value(); },
                [model, handler](std::shared_ptr<BookThemeViewModel> theme) {
                    model->currentTheme.set(theme);
                    if (theme)
                        handler->didSelectTheme(theme);
                },
            };
            ThemeButton tile;
            tile.didTapReset = [handler](std::shared_ptr<BookThemeViewModel> const& theme) { handler->resetTheme(theme); };
            tile.didTapOptions = [model, s](std::shared_ptr<BookThemeViewModel> const& theme) {
                model->currentTheme.set(theme);
                s.isPresenting.set(true);
            };
            tile.theme = themes[i];
            tile.currentTheme = binding;
            tile.width = 80;
            tile.height = s.themeButtonHeight.value();
            tiles.push_back(OsDeclMake<ThemeButton>(std::move(tile)));
        }
        Grid themeGrid;
        for (size_t i = 0; i < tiles.size(); ++i)
            themeGrid.items.push_back(int(i));
        themeGrid.minimumColumnWidth = minimumTileWidth(W, columns);
        themeGrid.columnSpacing = gridSpacing;
        themeGrid.content = [tiles](int i) { return tiles[size_t(i)]; };
        auto grid = OsDeclMake<Grid>(std::move(themeGrid))
                        .padding(OsDeclEdgeBottom, 16)
                        .onPreferenceChange<OsFloat>(HeightPreferenceKey, [s](OsFloat height) {
                            if (height > 0 && height != s.themeButtonHeight.value())
                                s.themeButtonHeight.set(height);
                        })
                        .onPreferenceChange<OsFloat>(WidthPreferenceKey, [s](OsFloat width) {
                            if (width > 0 && width != s.themeButtonWidth.value())
                                s.themeButtonWidth.set(width);
                        })
                        .accessibilityIdentifier(columns == 6 ? "Theme Grid 6" : "Theme Grid 3");

        auto background = colorFromRGBAHex(colorScheme == OsDeclColorScheme::Dark ? 0x323232FF : 0xF4F4F4FF);
        return OsDeclVStack({ header, controls, grid }, OsDeclHorizontalAlignment::Center, 0)
            .padding(OsDeclEdgeTop, 12)
            .padding(OsDeclEdgeHorizontal, sideMargin)
            .padding(OsDeclEdgeBottom, proxy.safeAreaInsets.bottom)
            .frame(OsDeclView::FlexibleFrame { .maxWidth = unbounded, .maxHeight = unbounded, .alignment = { OsDeclHorizontalAlignment::Center, OsDeclVerticalAlignment::Top } })
            .ignoresSafeArea()
            .background(background)
            .accessibilityAction("escape", [dismissAction] {
                if (dismissAction)
                    dismissAction();
            })
            .onAppear([handler] { handler->reloadThemes(); });
    };

    auto onDismissOptions = [handler, s] {
        if (handler->hasUnsavedThemeChanges())
            OsDispatchQueue::main()->async([s] { s.showingAlert.set(true); });
    };
    // Closing from inside the editor ("Cancel", "Done") is a dismissal too.
    auto closeOptions = std::make_shared<std::function<void()> const>([s, onDismissOptions] {
        if (!s.isPresenting.value())
            return;
        s.isPresenting.set(false);
        onDismissOptions();
    });
    auto sheetContent = [model, chrome, colorScheme, handler, editorCache, closeOptions]() -> OsDeclView {
        if (!editorCache->editor) {
            auto theme = model->currentTheme.value();
            auto module = theme ? handler->editTheme(theme) : nullptr;
            if (!module)
                return OsDeclEmpty();
            editorCache->editor = OsDeclMake<ThemeOptionsView>(*module->create<ThemeOptionsView>());
        }
        return editorCache->editor->environmentObject(chrome)
            .environment(OsDeclEnvColorScheme, colorScheme)
            .environment(ThemeOptionsDismissKey, ThemeOptionsDismissAction(closeOptions));
    };
    auto view = OsDeclSheet(OsDeclGeometryReader(content), s.isPresenting.binding(), { OsDeclDetent::large() }, sheetContent, onDismissOptions);
    view = OsDeclAlert(view, sheetText("Discard theme unsaved changes?"), s.showingAlert.binding(),
        {
            OsDeclAlertButton { sheetText("Discard Changes"), "destructive",
                [handler, s, editorCache] {
                    handler->cancelThemeEditing();
                    editorCache->editor.reset();
                    s.showingAlert.set(false);
                    OsDispatchQueue::main()->async([s] {
                        s.shouldRefetchThemes.set(true);
                        s.isPresenting.set(false);
                    });
                } },
            OsDeclAlertButton { sheetText("Keep Editing"), "cancel",
                [s] {
                    s.showingAlert.set(false);
                    OsDispatchQueue::main()->async([s] { s.isPresenting.set(true); });
                } },
        });
    std::function<void(bool const&, bool const&)> presentingChanged = [handler, s, actionMenu, editorCache](bool const&, bool const& presenting) {
        if (!presenting) {
            // Unsaved edits stay with the editor until they are kept or
            // discarded; after a clean close the next presentation edits afresh.
            if (!handler->hasUnsavedThemeChanges()) {
                editorCache->editor.reset();
                handler->themeOptionsDidDismiss(s.shouldRefetchThemes.value());
                s.shouldFocusTitle.set(true);
                s.shouldRefetchThemes.set(false);
            }
        }
        // The chrome knows a further sheet is open over the reader.
        actionMenu->isModalPresentationOpen = presenting;
    };
    std::function<void(bool const&, bool const&)> alertChanged = [chrome](bool const&, bool const& showing) {
        applyTintAndInterfaceStyle(showing, *chrome);
    };
    std::function<void(PageTurnStyle const&, PageTurnStyle const&)> styleChanged = [handler](PageTurnStyle const&, PageTurnStyle const& style) {
        handler->didSelectPageTurnStyle(style);
    };
    view = view.onChange(s.isPresenting.value(), presentingChanged);
    view = view.onChange(s.showingAlert.value(), alertChanged);
    view = view.onChange(model->pageTurnStyle.value(), styleChanged);
    view = deviceRotationViewModifier(view, [s](OsDeviceOrientation orientation) {
        s.previousOrientation.set(s.orientation.value());
        s.orientation.set(int64_t(orientation));
    });
    return view.environment(OsDeclEnvContentSizeCategory, std::min(context.environment(OsDeclEnvContentSizeCategory), OsContentSizeCategory::ExtraExtraExtraLarge))
        .accessibilityIdentifier("Themes & Settings");
}
