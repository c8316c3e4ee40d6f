#include "ThemeOptionsView.h"

#include "BookThemeEntity.h"
#include "ChromeModifiers.h"
#include "ChromeStyle.h"
#include "OptionControls.h"
#include "OsBundle.h"
#include "OsDevice.h"
#include "OsGraphicsContext.h"
#include "OsLayer.h"
#include "OsView.h"
#include "RDImageColorAnalyzer.h"
#include "ReaderLayoutMetrics.h"
#include "ReadingSettingsLayout.h"
#include "TextFormatSizeLabel.h"
#include "ThemeFontList.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsViewModel.h"
#include "ThemePreviewView.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace ThemeOptionsViewDetail {

constexpr OsFloat editorUnboundedLength = std::numeric_limits<OsFloat>::infinity();
constexpr OsFloat optionsCardCornerRadius = 10;

std::string optionsText(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "", "");
}

std::string replacingPlaceholder(std::string format, std::string const& value)
{
    auto at = format.find("%@");
    if (at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}

OsColor headerPrimaryColor(OsDeclColorScheme scheme)
{
    return scheme == OsDeclColorScheme::Dark ? OsColor::whiteColor() : OsColor::blackColor();
}

// A gradient of white from one opacity to another across the view, in
// physical directions.
class FadeView : public OsView {
public:
    static std::shared_ptr<FadeView> create(OsPoint start, OsPoint end, double fromAlpha, double toAlpha)
    {
        auto view = std::shared_ptr<FadeView>(new FadeView());
        view->m_gradient = OsGradientLayer::create();
        view->m_gradient->startPoint = start;
        view->m_gradient->endPoint = end;
        view->m_gradient->colors = { OsColor::whiteColor().withAlphaComponent(fromAlpha), OsColor::whiteColor().withAlphaComponent(toAlpha) };
        view->layer()->addSublayer(view->m_gradient);
        view->setUserInteractionEnabled(false);
        return view;
    }
    void layoutSubviews() override { m_gradient->setFrame(bounds()); }
    void fill() { m_gradient->setFrame(bounds()); }

private:
    FadeView() : OsView(OsRectZero) { }
    std::shared_ptr<OsGradientLayer> m_gradient;
};

OsDeclView previewFadeView(OsPoint start, OsPoint end, double fromAlpha, double toAlpha)
{
    return OsDeclViewRepresentable(
        "PreviewFade", [=] { return std::static_pointer_cast<OsView>(FadeView::create(start, end, fromAlpha, toAlpha)); },
        [](OsView& view) {
            // Filled also where no layout pass runs (a mask's picture).
            if (auto* gradient = dynamic_cast<FadeView*>(&view))
                gradient->fill();
        });
}

// Half the preview fully visible, the other half fading towards the edge
// where the text overflows.
OsDeclView fadeMask(ThemeOptionsView::PreviewFade side)
{
    auto solid = OsDeclRectangle(OsColor::whiteColor());
    switch (side) {
    case ThemeOptionsView::PreviewFade::bottom:
        return OsDeclVStack({ solid, previewFadeView({ 0.5, 0 }, { 0.5, 1 }, 1, 0) }, OsDeclHorizontalAlignment::Center, 0);
    case ThemeOptionsView::PreviewFade::left:
        return OsDeclHStack({ previewFadeView({ 1, 0.5 }, { 0, 0.5 }, 1, 0), solid }, OsDeclVerticalAlignment::Center, 0)
            .layoutDirection(OsDeclLayoutDirection::LeftToRight);
    case ThemeOptionsView::PreviewFade::right:
        return OsDeclHStack({ solid, previewFadeView({ 0, 0.5 }, { 1, 0.5 }, 1, 0) }, OsDeclVerticalAlignment::Center, 0)
            .layoutDirection(OsDeclLayoutDirection::LeftToRight);
    }
    return solid;
}

// The platform's indeterminate progress indicator at its large size: a
// still frame of spokes fading round the dial.
class BusyIndicatorView : public OsView {
public:
    static std::shared_ptr<BusyIndicatorView> create() { return std::shared_ptr<BusyIndicatorView>(new BusyIndicatorView()); }
    void drawRect(OsGraphicsContext& context, OsRect const& bounds) override
    {
        OsPoint centre { bounds.midX(), bounds.midY() };
        double radius = std::min(bounds.size.width, bounds.size.height) / 2;
        for (int spoke = 0; spoke < 8; ++spoke) {
            double angle = spoke * M_PI / 4 - M_PI / 2;
            OsBezierPath path;
            path.lineWidth = 3;
            path.lineCap = OsLineCap::Round;
            path.moveTo({ centre.x + std::cos(angle) * radius * 0.45, centre.y + std::sin(angle) * radius * 0.45 });
            path.lineTo({ centre.x + std::cos(angle) * radius * 0.9, centre.y + std::sin(angle) * radius * 0.9 });
            context.setStrokeColor(OsColor::whiteColor().withAlphaComponent(0.25 + 0.75 * spoke / 7.0));
            context.strokePath(path);
        }
    }

private:
    BusyIndicatorView() : OsView(OsRectZero) { setBackgroundColor(OsColor::clearColor()); }
};

OsDeclView busyLayer()
{
    auto indicator = OsDeclViewRepresentable("ProgressView", [] { return std::static_pointer_cast<OsView>(BusyIndicatorView::create()); }, {},
        [](OsDeclProposedSize) { return OsSize { 37, 37 }; });
    return OsDeclHStack({ indicator.accessibilityIdentifier("Resetting") })
        .frame(OsDeclView::FlexibleFrame { .maxWidth = editorUnboundedLength, .maxHeight = editorUnboundedLength })
        .background(OsColor::grayColor().withAlphaComponent(0.5))
        .ignoresSafeArea();
}

OsDeclFont entryFont(ThemeFontViewModel const& entry, OsDeclTextStyle, OsFloat size, OsDeclFontWeight weight)
{
    switch (entry.kind()) {
    case ThemeFontViewModel::Kind::system:
        return OsDeclFont::system(size, weight);
    case ThemeFontViewModel::Kind::systemSerif:
        return OsDeclFont::system(size, weight, OsDeclFontDesign::Serif);
    case ThemeFontViewModel::Kind::custom:
        break;
    }
    return entry.familyName().empty() ? OsDeclFont::system(size, weight) : OsDeclFont::custom(entry.familyName(), size).weighted(weight);
}

OsDeclView makeSlider(std::string title, std::string imageName, double minimum, double maximum, double step, double value,
    std::function<void(double)> changeHandler, std::string localizedValue)
{
    OptionSlider slider;
    slider.title = std::move(title);
    slider.imageName = std::move(imageName);
    slider.minimum = minimum;
    slider.maximum = maximum;
    slider.step = step;
    slider.value = value;
    slider.changeHandler = std::move(changeHandler);
    slider.localizedValue = std::move(localizedValue);
    return OsDeclMake<OptionSlider>(std::move(slider));
}

OsDeclFont familyFont(std::string const& family, OsFloat size)
{
    return family.empty() ? OsDeclFont::system(size) : OsDeclFont::custom(family, size);
}

}

using namespace ThemeOptionsViewDetail;

std::shared_ptr<ThemeOptionsView> ThemeOptionsView::create(std::shared_ptr<ThemeOptionsEventHandling> eventHandler,
    std::shared_ptr<ThemeOptionsViewModel> viewModel)
{
    auto view = std::make_shared<ThemeOptionsView>();
    view->eventHandler = std::move(eventHandler);
    view->viewModel = std::move(viewModel);
    return view;
}

std::string ThemeOptionsView::lineHeightText(std::optional<std::string> const& localized, double value)
{
    if (localized)
        return *localized;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

std::string ThemeOptionsView::letterSpacingText(std::optional<std::string> const& localized, double value)
{
    if (localized)
        return *localized;
    return std::to_string(static_cast<long long>(std::round(value * 100))) + "%";
}

std::string ThemeOptionsView::wordSpacingText(std::optional<std::string> const& localized, double value)
{
    if (localized)
        return *localized;
    // Truncated towards zero; a stepped value that lands a hair under its
    // step (0.29 stored as 0.28999…) still reads as that step.
    double percent = value * 100;
    return std::to_string(static_cast<long long>(std::trunc(percent + std::copysign(1e-9, percent)))) + "%";
}

ThemeOptionsView::PreviewFade ThemeOptionsView::previewFade(bool isVerticalText, bool isRTL)
{
    if (!isVerticalText)
        return PreviewFade::bottom;
    return isRTL ? PreviewFade::left : PreviewFade::right;
}

OsDeclColorScheme ThemeOptionsView::headerColorScheme(BookThemeEntity const& theme)
{
    return RDImageColorAnalyzer::isDarkColor(theme.backgroundColor) ? OsDeclColorScheme::Dark : OsDeclColorScheme::Light;
}

bool ThemeOptionsView::hasBandTint(BookThemeEntity const& theme)
{
    auto type = theme.backgroundThemeType;
    return theme.isDarkMode
        && (type == BookThemeBackgroundType::original || type == BookThemeBackgroundType::quiet || type == BookThemeBackgroundType::bold);
}

OsFloat ThemeOptionsView::previewHeight(std::optional<OsDeclSizeClass> verticalSizeClass)
{
    return verticalSizeClass == OsDeclSizeClass::Compact ? 140 : 200;
}

OsContentSizeCategory ThemeOptionsView::previewSizeCategory(std::string const& category)
{
    static char const* const names[] = {
        "OsContentSizeCategoryExtraSmall",
        "OsContentSizeCategorySmall",
        "OsContentSizeCategoryMedium",
        "OsContentSizeCategoryLarge",
        "OsContentSizeCategoryExtraLarge",
        "OsContentSizeCategoryExtraExtraLarge",
        "OsContentSizeCategoryExtraExtraExtraLarge",
        "OsContentSizeCategoryAccessibilityMedium",
        "OsContentSizeCategoryAccessibilityLarge",
        "OsContentSizeCategoryAccessibilityExtraLarge",
        "OsContentSizeCategoryAccessibilityExtraExtraLarge",
        "OsContentSizeCategoryAccessibilityExtraExtraExtraLarge",
    };
    for (size_t i = 0; i < std::size(names); ++i) {
        if (category == names[i])
            return OsContentSizeCategory(i);
    }
    return OsContentSizeCategory::Medium;
}

std::string ThemeOptionsView::fontRowName(std::shared_ptr<ThemeFontViewModel> const& selected)
{
    if (!selected || selected->displayName().empty())
        return optionsText("Original");
    return selected->displayName();
}

OsDeclFont ThemeOptionsView::titleFont(ThemeOptionsViewModel const& model, OsFloat size)
{
    if (auto selected = model.selectedFont.value())
        return entryFont(*selected, OsDeclTextStyle::Title, size, OsDeclFontWeight::Bold);
    return familyFont(model.theme().fontFamily, size).bold();
}

OsDeclFont ThemeOptionsView::font(ThemeOptionsViewModel const& model, OsFloat size)
{
    auto chosen = model.selectedFont.value() ? entryFont(*model.selectedFont.value(), OsDeclTextStyle::Body, size, OsDeclFontWeight::Regular)
                                             : familyFont(model.theme().fontFamily, size);
    return model.theme().isFontBolded ? chosen.bold() : chosen;
}

OsDeclView ThemeOptionsView::body(OsDeclContext& context) const
{
    auto model = viewModel;
    auto handler = eventHandler;
    context.observe(*model);
    auto chrome = context.environmentObject<ChromeStyle>();
    context.observe(*chrome);
    auto dismissAction = context.environment(ThemeOptionsDismissKey);
    auto verticalSizeClass = context.environment(OsDeclEnvVerticalSizeClass);
    auto showingResetAlert = context.state(false);
    auto showingFontList = context.state(false);

    auto theme = model->theme();
    auto dismiss = [dismissAction] {
        if (dismissAction && *dismissAction)
            (*dismissAction)();
    };
    auto cardColor = optionCardColor(chrome->colorScheme.value());

    // Header row, in the scheme of the theme's own background.
    auto headerScheme = headerColorScheme(theme);
    auto headerPrimary = headerPrimaryColor(headerScheme);
    auto cancelButton = OsDeclButton(OsDeclText(optionsText("Cancel")).foregroundColor(headerPrimary),
        [handler, dismiss] { handler->didTapCancel(dismiss); })
                            .accessibilityIdentifier("Cancel");
    auto doneButton = OsDeclButton(OsDeclText(optionsText("Done")).foregroundColor(headerPrimary),
        [handler, dismiss] {
            handler->didTapSave([dismiss](OsStatus status) {
                // A failed save keeps the editor open with the edit in place.
                if (status)
                    dismiss();
            });
        })
                          .accessibilityIdentifier("Done");
    auto title = OsDeclText(replacingPlaceholder(optionsText("%@ Options"), theme.localizedTitle()))
                     .font(OsDeclFont::style(OsDeclTextStyle::Headline).bold())
                     .foregroundColor(headerPrimary)
                     .accessibilityAddTraits({ "header" });
    auto headerRow = OsDeclHStack({ cancelButton, OsDeclSpacer(), title, OsDeclSpacer(), doneButton })
                         .padding(OsDeclEdgeLeading | OsDeclEdgeTop | OsDeclEdgeTrailing)
                         .environment(OsDeclEnvContentSizeCategory,
                             std::min(context.environment(OsDeclEnvContentSizeCategory), OsContentSizeCategory::ExtraExtraLarge))
                         .environment(OsDeclEnvColorScheme, headerScheme);

    // Preview: the two-letter sample, then the theme's page text.
    TextFormatSizeLabel sampleLabel;
    sampleLabel.font = titleFont(*model, 30);
    sampleLabel.language = model->language.value();
    auto sample = OsDeclMake<TextFormatSizeLabel>(std::move(sampleLabel)).frame(std::nullopt, 50).fixedSize(false, true);
    auto sampleRow = model->isRTL.value() ? OsDeclHStack({ OsDeclSpacer(), sample }) : OsDeclHStack({ sample, OsDeclSpacer() });
    auto selected = model->selectedFont.value();
    WebView web;
    web.text = { [model] { return model->previewHtml.value(); }, [model](std::string html) { model->previewHtml.set(std::move(html)); } };
    web.fontSize = model->textZoom.value();
    web.styleManager = model->styleManager();
    web.fontFamily = selected ? selected->familyName() : theme.fontFamily;
    auto textPreview = OsDeclMake<WebView>(std::move(web))
                           .mask(fadeMask(previewFade(model->isVerticalText.value(), model->isRTL.value())))
                           .frame(OsDeclView::FlexibleFrame { .maxWidth = editorUnboundedLength, .alignment = OsDeclAlignment::leading() })
                           .allowsHitTesting(false)
                           .accessibilityIdentifier("Theme Preview Text");
    auto preview = OsDeclVStack({ sampleRow, textPreview })
                       .frame(std::nullopt, previewHeight(verticalSizeClass))
                       .padding(16)
                       .foregroundColor(theme.textColor)
                       .environment(OsDeclEnvContentSizeCategory, previewSizeCategory(model->sizeCategory.value()))
                       .accessibilityElementCombine()
                       .accessibilityLabel(optionsText("Theme preview"))
                       .accessibilityValue(model->accessibleDescription.value())
                       .accessibilityIdentifier("Theme preview")
                       .allowsHitTesting(false);
    auto band = OsDeclVStack({ headerRow, preview })
                    .background(theme.backgroundColor)
                    .overlay(OsDeclColor(hasBandTint(theme) ? OsColor::whiteColor().withAlphaComponent(0.08) : OsColor::clearColor()).allowsHitTesting(false));

    // Text section: the font row, the font list while open, bold text.
    bool listOpen = showingFontList.value();
    auto fontName = fontRowName(selected);
    auto fontSymbol = OsDeclImage("textformat")
                          .font(OsDeclFont::style(OsDeclTextStyle::Body))
                          .foregroundColor(OsColor::labelColor())
                          .frame(optionIconSide, optionIconSide)
                          .padding(OsDeclEdgeVertical, 8)
                          .accessibilityHidden(true)
                          .padding(OsDeclEdgeLeading, 12)
                          .padding(OsDeclEdgeTrailing, ReaderLayoutMetrics::readerCompactPadding)
                          .environment(OsDeclEnvContentSizeCategory,
                              std::min(context.environment(OsDeclEnvContentSizeCategory), OsContentSizeCategory::AccessibilityMedium));
    ThemeDisclosureChevronView chevron;
    chevron.direction = listOpen ? ThemeDisclosureChevronView::Direction::down : ThemeDisclosureChevronView::Direction::forward;
    auto fontRowLabel = optionsAdaptiveStack(OsDeclHorizontalAlignment::Center, OsDeclVerticalAlignment::Center, 0,
        [=, bodyFont = font(*model, 17)] {
            return OsDeclViews {
                fontSymbol,
                OsDeclText(optionsText("Font"))
                    .font(OsDeclFont::style(OsDeclTextStyle::Body))
                    .foregroundColor(OsColor::labelColor())
                    .frame(OsDeclView::FlexibleFrame { .minHeight = ReaderLayoutMetrics::readerTallRowHeight })
                    .padding(OsDeclEdgeTrailing, 12),
                OsDeclSpacer(),
                OsDeclText(fontName).lineLimit(1).font(bodyFont).foregroundColor(OsColor::secondaryLabelColor()).padding(OsDeclEdgeTrailing, 8),
                OsDeclMake<ThemeDisclosureChevronView>(chevron).padding(OsDeclEdgeTrailing),
            };
        });
    auto fontRow = OsDeclButton(fontRowLabel, [showingFontList] { showingFontList.set(!showingFontList.value()); })
                       .accessibilityElementCombine()
                       .accessibilityLabel(optionsText("Font") + ", " + fontName)
                       .accessibilityValue(optionsText(listOpen ? "Expanded" : "Collapsed"))
                       .accessibilityIdentifier("Font Row");
    OsDeclViews fontCard { fontRow, OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 1).padding(OsDeclEdgeLeading, ReaderLayoutMetrics::readerRegularPadding) };
    if (listOpen) {
        ThemeFontList list;
        list.eventHandler = handler;
        list.fonts = model->fonts();
        list.selectedFont = {
            [model] { return model->selectedFont.value(); },
            [model, handler](std::shared_ptr<ThemeFontViewModel> font) {
                // The model holds the choice before the handler hears of it.
                model->selectedFont.set(font);
                handler->didSelectFont(font);
            },
        };
        fontCard.push_back(OsDeclVStack({ OsDeclMake<ThemeFontList>(std::move(list)) }, OsDeclHorizontalAlignment::Center, 0).accessibilityIdentifier("Font List"));
    }
    bool bolded = theme.isFontBolded;
    OptionToggle bold;
    bold.title = optionsText("Bold Text");
    bold.systemImageName = "bold";
    bold.isOn = { [model] { return model->theme().isFontBolded; }, [handler](bool on) { handler->didChangeBold(on); } };
    fontCard.push_back(OsDeclMake<OptionToggle>(std::move(bold))
                           .accessibilityElementCombine()
                           .accessibilityLabel(optionsText("Bold Text"))
                           .accessibilityAction("activate", [handler, bolded] { handler->didChangeBold(!bolded); }));
    auto textSection = OsDeclVStack({
        OsDeclHStack({ themeOptionsHeading(OsDeclText(optionsText("Text"))), OsDeclSpacer() }),
        OsDeclVStack(std::move(fontCard), OsDeclHorizontalAlignment::Center, 0).background(cardColor).cornerRadius(optionsCardCornerRadius).clipped(),
    });

    // Layout section: the custom layout and, while it is on, its values.
    OptionToggle customize;
    customize.title = optionsText("Customize");
    customize.isOn = { [model] { return model->theme().hasCustomLayout; }, [handler](bool on) { handler->didChangeCustomLayout(on); } };
    OsDeclViews layoutChildren {
        OsDeclHStack({ themeOptionsHeading(OsDeclText(optionsText("Accessibility & Layout Options"))), OsDeclSpacer() }),
        OsDeclMake<OptionToggle>(std::move(customize)),
    };
    OsDeclViews custom;
    if (theme.hasCustomLayout) {
        OsDeclViews sliders;
        auto divider = [] { return OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 1).padding(OsDeclEdgeLeading, ReaderLayoutMetrics::readerRegularPadding); };
        if (theme.lineHeight) {
            sliders.push_back(makeSlider(optionsText("LINE SPACING"), "theme-line-height", 0.8, 2.501, 0.05, *theme.lineHeight,
                [handler](double v) { handler->didChangeLineHeight(v); }, lineHeightText(model->localizedLineHeight.value(), *theme.lineHeight))
                                  .id("line-height"));
            sliders.push_back(divider());
        }
        if (theme.letterSpacing) {
            sliders.push_back(makeSlider(optionsText("CHARACTER SPACING"), "theme-letter-spacing", -0.1, 0.1, 0.01, *theme.letterSpacing,
                [handler](double v) { handler->didChangeLetterSpacing(v); }, letterSpacingText(model->localizedLetterSpacing.value(), *theme.letterSpacing))
                                  .id("letter-spacing"));
            sliders.push_back(divider());
        }
        if (theme.wordSpacing) {
            sliders.push_back(makeSlider(optionsText("WORD SPACING"), "theme-word-spacing", -0.1, 0.1, 0.01, *theme.wordSpacing,
                [handler](double v) { handler->didChangeWordSpacing(v); }, wordSpacingText(model->localizedWordSpacing.value(), *theme.wordSpacing))
                                  .id("word-spacing"));
        }
        OsDeclViews customChildren;
        if (!sliders.empty())
            customChildren.push_back(OsDeclVStack(std::move(sliders)).background(cardColor).cornerRadius(optionsCardCornerRadius).clipped().accessibilityIdentifier("Slider Card"));
        OptionToggle justify;
        justify.title = optionsText("Full Justification");
        justify.isOn = { [model] { return model->theme().justify.value_or(false); }, [handler](bool on) { handler->didChangeJustify(on); } };
        customChildren.push_back(OsDeclMake<OptionToggle>(std::move(justify)));
        if (!OsDevice::isPhone()) {
            OptionToggle columns;
            columns.title = optionsText("Allow Multiple Columns");
            columns.isOn = { [model] { return model->theme().allowsMultiColumns; }, [handler](bool on) { handler->didChangeAllowsMultipleColumns(on); } };
            customChildren.push_back(OsDeclMake<OptionToggle>(std::move(columns)));
        }
        custom.push_back(OsDeclVStack(std::move(customChildren)));
    }
    layoutChildren.push_back(OsDeclVStack(std::move(custom)));
    auto layoutSection = OsDeclVStack(std::move(layoutChildren));

    // Reset to the theme this one was made from, after a confirmation.
    auto resetButton = OsDeclButton(OsDeclHStack({ OsDeclText(optionsText("Reset Theme")) })
                                        .frame(OsDeclView::FlexibleFrame { .maxWidth = editorUnboundedLength })
                                        .frame(std::nullopt, ReaderLayoutMetrics::readerTallRowHeight),
        [showingResetAlert] { showingResetAlert.set(true); }, "destructive")
                           .disabled(!theme.parentIdentifier.has_value())
                           .accessibilityIdentifier("Reset Theme");
    resetButton = OsDeclAlert(resetButton, optionsText("Reset theme options"), showingResetAlert.binding(),
        {
            OsDeclAlertButton { optionsText("Cancel"), "cancel", {} },
            OsDeclAlertButton { optionsText("Reset"), "destructive", [handler] { handler->didTapReset(); } },
        });
    resetButton = onAlertPresentationChanged(resetButton, showingResetAlert.value(), chrome).background(cardColor).cornerRadius(optionsCardCornerRadius).clipped();

    auto options = OsDeclScrollView(OsDeclVStack({ textSection, layoutSection, resetButton }, OsDeclHorizontalAlignment::Center, 10).padding())
                       .background(OsDeclMaterial::Regular)
                       .frame(OsDeclView::FlexibleFrame { .maxWidth = editorUnboundedLength, .maxHeight = editorUnboundedLength });

    // While a reset runs the column is another branch under a busy layer, so
    // the sliders take their positions afresh from the theme.
    bool resetting = model->isResetting.value();
    auto column = OsDeclVStack({ band, OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 1), options }, OsDeclHorizontalAlignment::Center, 0)
                      .id(resetting ? "resetting" : "editing");
    auto content = resetting ? OsDeclZStack({ column, busyLayer() }) : column;

    auto alert = model->fontDownloadAlert();
    auto container = OsDeclAlert(content.tint(chrome->accentColor()), alert.title,
        { [model] { return model->isFontDownloadAlertPresented.value(); }, [model](bool shown) { model->isFontDownloadAlertPresented.set(shown); } },
        { OsDeclAlertButton { alert.dismissButton, "", {} } }, alert.message);
    return OsDeclGeometryReader([container](OsDeclGeometryProxy const&) { return container; }).accessibilityIdentifier("Theme Options");
}
