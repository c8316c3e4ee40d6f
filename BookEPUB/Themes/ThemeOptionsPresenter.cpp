#include "ThemeOptionsPresenter.h"
#include "OsStringUtilities.h"

#include "BEFont.h"
#include "BEStringUtilities.h"
#include "BEStyleManaging.h"
#include "BookContentHostEnvironmentProviding.h"
#include "LuminanceAnalyzing.h"
#include "OsAccessibility.h"
#include "OsNotificationCenter.h"
#include "ThemeAppearanceManager.h"
#include "OsUserDefaults.h"
#include "ThemeOptionsViewModel.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string ThemeOptionsDecimalText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string scientific(buffer, end);
    auto e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e);
    int exponent = std::stoi(scientific.substr(e + 1));
    bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    std::string out;
    if (exponent < -4 || exponent >= 16) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char exponentText[8];
        std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exponentText;
    } else if (exponent < 0) {
        out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        size_t integerDigits = size_t(exponent) + 1;
        if (digits.size() <= integerDigits)
            out = digits + std::string(integerDigits - digits.size(), '0') + ".0";
        else
            out = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
    return negative ? "-" + out : out;
}

std::string ThemeOptionsCSSColor(OsColor const& color)
{
    auto channel = [](double value) { return int(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%d, %d, %d, %.3g)", channel(color.red), channel(color.green), channel(color.blue),
        std::clamp(color.alpha, 0.0, 1.0));
    return text;
}

std::optional<std::string> ThemeOptionsLineHeightText(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", *value);
    return std::string(text);
}

std::optional<std::string> ThemeOptionsSpacingText(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    return std::to_string(std::llround(*value * 100)) + "%";
}

std::string ThemeOptionsPreviewHTML(ThemeOptionsPreviewInput const& input)
{
    auto const& theme = input.theme;
    std::string family = input.selectedFontFamily ? *input.selectedFontFamily : theme.fontFamily;
    std::string style = "margin: 0;\ncolor: " + ThemeOptionsCSSColor(theme.textColor);
    style += ";\nbackground-color: " + ThemeOptionsCSSColor(theme.backgroundColor);
    style += ";\nfont-family: " + (family.empty() ? std::string("initial") : be_cssStringLiteral(family, '"'));
    style += ";\nfont-weight: " + std::string(theme.isFontBolded ? "bold" : "");
    style += ";\nfont-size: small;\n-webkit-writing-mode: " + std::string(input.isVerticalText ? "vertical-rl" : "horizontal-tb");
    style += ";\n-webkit-text-size-adjust: none;";
    if (theme.hasCustomLayout) {
        if (theme.lineHeight) {
            double percent = *theme.lineHeight * 100;
            if (std::isfinite(percent) && std::fabs(percent) < 9.2e18)
                style += "line-height: " + std::to_string(int64_t(percent)) + "%;";
        }
        if (theme.wordSpacing)
            style += "word-spacing: " + ThemeOptionsDecimalText(*theme.wordSpacing) + "em;";
        if (theme.letterSpacing)
            style += "letter-spacing: " + ThemeOptionsDecimalText(*theme.letterSpacing) + "em;";
        if (theme.justify)
            style += "text-align: " + std::string(*theme.justify ? "justify" : (input.isRTL ? "right" : "left")) + ";";
    }
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta name=\"viewport\" content=\"initial-scale=1, maximum-scale=1, user-scalable=no\" />\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\" />\n"
           "<style>:root, :root * { "
        + style + " }</style>\n</head>\n<body>" + OsEscapedMarkupText(input.previewText) + "</body>\n</html>";
}

std::shared_ptr<ThemeOptionsPresenter> ThemeOptionsPresenter::create(std::shared_ptr<ThemeOptionsInteracting> interactor,
    std::shared_ptr<ThemeOptionsRouting> router, std::shared_ptr<BookContentHostEnvironmentProviding> environmentProvider,
    std::shared_ptr<LuminanceAnalyzing const> luminanceAnalyzer, std::shared_ptr<BEStyleManaging> styleManager, OsDispatchQueueRef queue)
{
    auto presenter = std::shared_ptr<ThemeOptionsPresenter>(new ThemeOptionsPresenter());
    presenter->m_interactor = std::move(interactor);
    presenter->m_router = std::move(router);
    presenter->m_environmentProvider = std::move(environmentProvider);
    presenter->m_luminanceAnalyzer = std::move(luminanceAnalyzer);
    presenter->m_styleManager = std::move(styleManager);
    presenter->m_queue = std::move(queue);
    presenter->subscribe();
    return presenter;
}

void ThemeOptionsPresenter::subscribe()
{
    std::weak_ptr<ThemeOptionsPresenter> weak = sharedAs<ThemeOptionsPresenter>();
    m_interactor->setDelegate(weak);
    m_subscribers.push_back(m_environmentProvider->userInterfaceStylePublisher().receiveOn(OsDispatchQueue::main()).sink(
        [weak](BookContentUserInterfaceStyle) {
            if (auto self = weak.lock())
                self->appearanceCheck(ThemeAppearance::matchDevice);
        }));
    m_subscribers.push_back(m_environmentProvider->isLowLightPublisher().receiveOn(OsDispatchQueue::main()).sink([weak](bool) {
        if (auto self = weak.lock())
            self->appearanceCheck(ThemeAppearance::matchSurroundings);
    }));
    auto center = OsNotificationCenter::defaultCenter();
    for (auto [name, failed] : { std::pair { BEFontStateChangedNotification, false }, std::pair { BEFontDownloadFailedNotification, true },
             std::pair { BEFontDownloadProgressChangedNotification, false } }) {
        m_fontObservers.emplace_back(center, center->addObserverForName(std::string(name), nullptr, OsDispatchQueue::main(),
            [weak, failed = failed](OsNotification const& notification) {
                if (auto self = weak.lock())
                    self->fontStateChanged(notification, failed);
            }));
    }
    m_queue->async([weak] {
        if (auto self = weak.lock())
            self->updatePreviewHtml();
    });
}

void ThemeOptionsPresenter::setViewModel(std::shared_ptr<ThemeOptionsViewModel> const& viewModel)
{
    if (auto old = m_viewModel.lock())
        old->changeAutomaticOptionsGlobal = nullptr;
    m_viewModel = viewModel;
    if (!viewModel)
        return;
    std::weak_ptr<ThemeOptionsPresenter> weak = sharedAs<ThemeOptionsPresenter>();
    m_queue->async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->updateFontsList();
        if (auto model = self->m_viewModel.lock())
            model->isAutomaticOptionsGlobal = self->m_interactor->isAutomaticOptionsGlobal();
    });
    viewModel->changeAutomaticOptionsGlobal = [weak](bool value) {
        if (auto self = weak.lock())
            self->m_interactor->setIsAutomaticOptionsGlobal(value);
    };
}

void ThemeOptionsPresenter::appearanceCheck(ThemeAppearance appearance)
{
    if (m_viewModel.lock() && themeAppearanceManager()->appearance() == appearance)
        refresh();
}

void ThemeOptionsPresenter::editRecord(std::function<void(BookThemeMutableEntity&)> const& change)
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    change(*model->theme().mutableEntity);
    refresh();
}

void ThemeOptionsPresenter::refresh()
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    apply(BookThemeEntity(model->theme().mutableEntity, *m_luminanceAnalyzer), false);
}

void ThemeOptionsPresenter::apply(BookThemeEntity const& theme, bool adoptAsReference)
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    if (adoptAsReference)
        model->originalTheme = theme;
    model->setTheme(theme);
    model->localizedLineHeight = ThemeOptionsLineHeightText(theme.lineHeight);
    model->localizedLetterSpacing = ThemeOptionsSpacingText(theme.letterSpacing);
    model->localizedWordSpacing = ThemeOptionsSpacingText(theme.wordSpacing);
    model->accessibleDescription = theme.accessibleDescription(*m_styleManager);
    updatePreviewHtml();
    OsAccessibilityPostNotification(OsAccessibilityNotification::ScreenChanged);
}

void ThemeOptionsPresenter::reloadTheme(bool adoptAsReference)
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    std::weak_ptr<ThemeOptionsPresenter> weak = sharedAs<ThemeOptionsPresenter>();
    m_interactor->fetchEffectiveTheme(model->theme().mutableEntity, [weak, adoptAsReference](std::shared_ptr<BookThemeMutableEntity> record) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_queue->async([weak, record, adoptAsReference] {
            auto self = weak.lock();
            if (!self || !record)
                return;
            self->apply(BookThemeEntity(record, *self->m_luminanceAnalyzer), adoptAsReference);
        });
    });
}

void ThemeOptionsPresenter::didTapCancel(std::function<void()> completion)
{
    if (auto model = m_viewModel.lock())
        model->isCancelling = true;
    if (completion)
        completion();
}

void ThemeOptionsPresenter::didTapSave(std::function<void(OsStatus)> completion)
{
    auto model = m_viewModel.lock();
    if (!model || model->isSaving.value() || !model->isDirty()) {
        if (completion)
            completion({});
        return;
    }
    model->isSaving = true;
    std::weak_ptr<ThemeOptionsViewModel> weakModel = model;
    std::weak_ptr<ThemeOptionsPresenter> weak = sharedAs<ThemeOptionsPresenter>();
    m_interactor->saveTheme(model->theme().mutableEntity, [weak, weakModel, completion](OsResult<std::shared_ptr<BookThemeMutableEntity>> result) {
        auto self = weak.lock();
        if (!self)
            return;
        OsStatus status;
        if (!result)
            status = result.error();
        self->m_queue->async([weakModel, completion, status] {
            // A failed save leaves the editor open with the edit in place,
            // ready to try again.
            if (!status) {
                if (auto model = weakModel.lock())
                    model->isSaving = false;
            }
            if (completion)
                completion(status);
        });
    });
}

void ThemeOptionsPresenter::didChangeBold(bool value)
{
    editRecord([value](BookThemeMutableEntity& record) { record.isFontBolded = value; });
}

void ThemeOptionsPresenter::didChangeCustomLayout(bool value)
{
    editRecord([value](BookThemeMutableEntity& record) { record.hasCustomLayout = value; });
}

void ThemeOptionsPresenter::didChangeLineHeight(double value)
{
    if (std::isnan(value))
        return;
    value = std::clamp(value, ThemeOptionsSpacingLimits::minimumLineHeight, ThemeOptionsSpacingLimits::maximumLineHeight);
    editRecord([value](BookThemeMutableEntity& record) { record.lineHeight = value; });
}

void ThemeOptionsPresenter::didChangeLetterSpacing(double value)
{
    if (std::isnan(value))
        return;
    value = std::clamp(value, ThemeOptionsSpacingLimits::minimumLetterSpacing, ThemeOptionsSpacingLimits::maximumLetterSpacing);
    editRecord([value](BookThemeMutableEntity& record) { record.letterSpacing = value; });
}

void ThemeOptionsPresenter::didChangeWordSpacing(double value)
{
    if (std::isnan(value))
        return;
    value = std::clamp(value, ThemeOptionsSpacingLimits::minimumWordSpacing, ThemeOptionsSpacingLimits::maximumWordSpacing);
    editRecord([value](BookThemeMutableEntity& record) { record.wordSpacing = value; });
}

void ThemeOptionsPresenter::didChangeJustify(bool value)
{
    editRecord([value](BookThemeMutableEntity& record) { record.justify = value; });
}

void ThemeOptionsPresenter::didChangeAllowsMultipleColumns(bool value)
{
    editRecord([value](BookThemeMutableEntity& record) { record.allowsMultiColumns = value; });
}

void ThemeOptionsPresenter::didSelectFont(std::shared_ptr<ThemeFontViewModel> const& font)
{
    if (!font)
        return;
    auto family = font->familyName();
    editRecord([family](BookThemeMutableEntity& record) { record.setFontFamily(family); });
}

void ThemeOptionsPresenter::didCancelFontDownload(std::shared_ptr<ThemeFontViewModel> const& font)
{
    if (font)
        font->font()->cancelDownload();
}

void ThemeOptionsPresenter::didTapDownloadFont(std::shared_ptr<ThemeFontViewModel> const& font)
{
    if (font)
        font->font()->download();
}

void ThemeOptionsPresenter::didTapReset()
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    model->isResetting = true;
    std::weak_ptr<ThemeOptionsViewModel> weakModel = model;
    std::weak_ptr<ThemeOptionsPresenter> weak = sharedAs<ThemeOptionsPresenter>();
    m_interactor->deleteOverride(model->theme().mutableEntity, [weak, weakModel](bool deleted) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_queue->async([weak, weakModel, deleted] {
            if (auto self = weak.lock(); self && deleted)
                self->reloadTheme(true);
            if (auto model = weakModel.lock())
                model->isResetting = false;
        });
    });
}

void ThemeOptionsPresenter::themesDidChange(std::set<std::string> const& identifiers)
{
    std::weak_ptr<ThemeOptionsPresenter> weak = sharedAs<ThemeOptionsPresenter>();
    m_queue->async([weak, identifiers] {
        auto self = weak.lock();
        if (!self)
            return;
        auto model = self->m_viewModel.lock();
        if (model && identifiers.count(model->theme().identifier))
            self->reloadTheme(false);
    });
}

void ThemeOptionsPresenter::themesWereDeleted(std::set<std::string> const& identifiers)
{
    std::weak_ptr<ThemeOptionsPresenter> weak = sharedAs<ThemeOptionsPresenter>();
    m_queue->async([weak, identifiers] {
        auto self = weak.lock();
        if (!self)
            return;
        auto model = self->m_viewModel.lock();
        if (!model)
            return;
        auto record = model->theme().mutableEntity;
        if (!record->parent() || !identifiers.count(model->theme().identifier))
            return;
        self->m_interactor->saveTheme(record->parent(), [weak](OsResult<std::shared_ptr<BookThemeMutableEntity>> result) {
            if (!result)
                return;
            auto record = *result;
            if (auto self = weak.lock()) {
                self->m_queue->async([weak, record] {
                    if (auto self = weak.lock())
                        self->apply(BookThemeEntity(record, *self->m_luminanceAnalyzer), true);
                });
            }
        });
    });
}

void ThemeOptionsPresenter::automaticOptionsGlobalDidChange(bool value)
{
    if (auto model = m_viewModel.lock())
        model->isAutomaticOptionsGlobal = value;
}

void ThemeOptionsPresenter::updateFontsList()
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    bool showOriginal = m_interactor->showOriginalFontOption();
    std::vector<std::shared_ptr<ThemeFontViewModel>> entries;
    for (auto const& font : m_styleManager->fonts()) {
        if (font && (!font->isOriginalFont() || showOriginal))
            entries.push_back(ThemeFontViewModel::create(font));
    }
    model->setFonts(entries);
}

void ThemeOptionsPresenter::fontStateChanged(OsNotification const& notification, bool downloadFailed)
{
    auto model = m_viewModel.lock();
    auto font = notification.objectAs<BEFont>();
    if (!model || !font)
        return;
    auto family = font->familyName();
    for (auto const& entry : model->fonts()) {
        if (entry->familyName() == family) {
            entry->updateFontState(*font);
            break;
        }
    }
    if (downloadFailed)
        model->isFontDownloadAlertPresented = true;
}

void ThemeOptionsPresenter::updatePreviewHtml()
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    ThemeOptionsPreviewInput input;
    input.theme = model->theme();
    if (auto selected = model->selectedFont.value())
        input.selectedFontFamily = selected->familyName();
    input.isVerticalText = model->isVerticalText.value();
    input.isRTL = model->isRTL.value();
    input.previewText = model->previewText();
    model->previewHtml = ThemeOptionsPreviewHTML(input);
}

std::shared_ptr<ThemeOptionsModuleFactory> ThemeOptionsModuleFactory::create(std::shared_ptr<BookProviding> bookProvider,
    std::shared_ptr<BookThemeDatabaseManaging> themeDatabaseManager, std::shared_ptr<BEStyleManaging> styleManager,
    std::shared_ptr<BookContentHostEnvironmentProviding> environmentProvider, std::shared_ptr<LuminanceAnalyzing const> luminanceAnalyzer,
    std::shared_ptr<ThemeOptionsViewModel> viewModel)
{
    auto factory = std::shared_ptr<ThemeOptionsModuleFactory>(new ThemeOptionsModuleFactory());
    auto dataManager = ThemeOptionsDataManager::create(std::move(bookProvider), std::move(themeDatabaseManager), styleManager);
    auto interactor = ThemeOptionsInteractor::create(dataManager, OsUserDefaults::standardUserDefaults());
    auto router = std::make_shared<ThemeOptionsRouter>();
    factory->m_presenter = ThemeOptionsPresenter::create(interactor, router, std::move(environmentProvider), std::move(luminanceAnalyzer),
        std::move(styleManager), OsDispatchQueue::main());
    factory->m_presenter->setViewModel(viewModel);
    factory->m_viewModel = std::move(viewModel);
    return factory;
}
