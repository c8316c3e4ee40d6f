#include "StylesheetProvider.h"

#include "BEFontFallbackProviding.h"
#include "BEResources.h"
#include "BEStringUtilities.h"
#include "BEStyleManaging.h"
#include "BookContentLayoutProviding.h"
#include "BookEntityType.h"
#include "BookThemeEntity.h"
#include "LuminanceAnalyzing.h"
#include "OsDevice.h"
#include "ReadingSettingsProviding.h"
#include "ThemeOptionsPresenter.h"

#include <cmath>
#include <map>
#include <mutex>
#include <sstream>

namespace {

// The theme used when no reading settings are given (tools, tests): dark
// text on white, as a fresh reader starts.
BookThemeEntity const& stylesheetProviderFallbackTheme()
{
    static BookThemeEntity const theme = [] {
        BookThemeEntity made;
        made.textColor = OsColor::blackColor();
        made.backgroundColor = OsColor::whiteColor();
        made.linkColor = OsColor::colorWithRGBA(0, 0.478, 1);
        return made;
    }();
    return theme;
}

// Shortest decimal text that reads back as the value, whole numbers with a
// trailing ".0".
std::string stylesheetDecimal(double value) { return ThemeOptionsDecimalText(value); }

std::string stylesheetOptionalDecimal(std::optional<double> value, double scale, char const* unit)
{
    if (!value || !std::isfinite(*value * scale))
        return "normal";
    return stylesheetDecimal(*value * scale) + unit;
}

bool stylesheetHasPrefix(std::string const& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::shared_ptr<StylesheetProvider> StylesheetProvider::create(std::shared_ptr<BookEntityType const> bookEntity,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, std::shared_ptr<BookContentLayoutProviding> layoutProvider,
    std::shared_ptr<BELuminanceAnalyzing> luminanceAnalyzer, std::shared_ptr<BEStyleManaging> styleManager,
    std::shared_ptr<BEFontFallbackProviding> fontFallbackProvider)
{
    std::shared_ptr<StylesheetProvider> provider(new StylesheetProvider(std::move(bookEntity), std::move(readingSettingsProvider),
        std::move(layoutProvider), std::move(luminanceAnalyzer), std::move(styleManager), std::move(fontFallbackProvider)));
    provider->subscribe();
    return provider;
}

StylesheetProvider::StylesheetProvider(std::shared_ptr<BookEntityType const> bookEntity,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, std::shared_ptr<BookContentLayoutProviding> layoutProvider,
    std::shared_ptr<BELuminanceAnalyzing> luminanceAnalyzer, std::shared_ptr<BEStyleManaging> styleManager,
    std::shared_ptr<BEFontFallbackProviding> fontFallbackProvider)
    : m_stylesheetSet(BEWebViewFactoryStylesheetSet::create())
    , m_book(std::move(bookEntity))
    , m_readingSettingsProvider(std::move(readingSettingsProvider))
    , m_fontFallbackProvider(std::move(fontFallbackProvider))
    , m_layoutProvider(std::move(layoutProvider))
    , m_luminanceAnalyzer(luminanceAnalyzer ? std::move(luminanceAnalyzer) : std::make_shared<RelativeLuminanceAnalyzer>())
    , m_styleManager(std::move(styleManager))
    , m_stylesheetSetSubject(OsCurrentValueSubject<std::shared_ptr<BEWebViewFactoryStylesheetSet>>::create(m_stylesheetSet))
{
}

StylesheetProvider::~StylesheetProvider() = default;

void StylesheetProvider::subscribe()
{
    if (!m_readingSettingsProvider) {
        updateStylesheets(stylesheetProviderFallbackTheme());
        return;
    }
    std::weak_ptr<StylesheetProvider> weakSelf = weak_from_this();
    m_subscribers.push_back(m_readingSettingsProvider->currentThemePublisher().sink([weakSelf](BookThemeEntity const& theme) {
        if (auto self = weakSelf.lock())
            self->updateStylesheets(theme);
    }));
}

void StylesheetProvider::setStylesheetSet(std::shared_ptr<BEWebViewFactoryStylesheetSet> set)
{
    m_stylesheetSet = set ? std::move(set) : BEWebViewFactoryStylesheetSet::create();
    m_stylesheetSetSubject->send(m_stylesheetSet);
}

OsPublisher<std::shared_ptr<BEWebViewFactoryStylesheetSet>> StylesheetProvider::stylesheetSetPublisher() const
{
    return m_stylesheetSetSubject->eraseToAnyPublisher();
}

std::shared_ptr<BookThemeEntity const> StylesheetProvider::currentTheme() const
{
    if (!m_readingSettingsProvider)
        return nullptr;
    return std::make_shared<BookThemeEntity const>(m_readingSettingsProvider->currentTheme());
}

void StylesheetProvider::update(std::shared_ptr<BookContentLayoutProviding> layoutProvider)
{
    m_layoutProvider = std::move(layoutProvider);
    updateStylesheets();
}

std::string StylesheetProvider::cssColor(OsColor const& color)
{
    auto percent = [](double component) { return stylesheetDecimal(std::round(component * 100 * 1000) / 1000); };
    return "rgba(" + percent(color.red) + "%," + percent(color.green) + "%," + percent(color.blue) + "%,1)";
}

std::string const& StylesheetProvider::engineStylesheet(std::string const& name)
{
    static std::mutex lock;
    static std::map<std::string, std::string> loaded;
    std::lock_guard guard(lock);
    auto found = loaded.find(name);
    if (found != loaded.end())
        return found->second;
    std::string joined;
    if (auto text = BEResourceText(name + ".css")) {
        // Line breaks go: the sheet becomes one line.
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            joined += line;
        }
    } else {
        ContentLayoutControllerLogger().error("Did not load {}.css from bundle", OsPublic(name));
    }
    return loaded.emplace(name, std::move(joined)).first->second;
}

std::string StylesheetProvider::fontFamilyList(BookThemeEntity const& theme, std::string const& language) const
{
    std::string family = be_sanitizedFontFamilyName(theme.fontFamily);
    // The reader's own face is an identifier, each fallback a string: neither
    // a family nor a fallback name can close the declaration.
    std::string list = be_cssIdentifier("Folira_" + family);
    if (m_fontFallbackProvider) {
        for (auto const& fallback : m_fontFallbackProvider->fallbacksForFontFamily(family, language))
            list += ", " + be_cssStringLiteral(fallback);
    }
    ContentLayoutControllerLogger().info("Theme using font {}", OsPublic(list));
    return list;
}

void StylesheetProvider::updateStylesheets()
{
    if (m_readingSettingsProvider)
        updateStylesheets(m_readingSettingsProvider->currentTheme());
    else
        updateStylesheets(stylesheetProviderFallbackTheme());
}

void StylesheetProvider::updateStylesheets(BookThemeEntity const& theme)
{
    auto& set = *m_stylesheetSet;
    if (m_book && m_book->collectionType() != BookType::reflowable) {
        set.setAllFrameStylesheets({});
        set.setVariableStylesheets({});
        m_stylesheetSetSubject->send(m_stylesheetSet);
        return;
    }
    static std::string const noText;
    std::string const& bookLanguage = m_book ? m_book->bookLanguage() : noText;
    std::string language = m_styleManager ? m_styleManager->language() : std::string();

    // Font faces: every registered weight of every family the style manager maps.
    std::string fonts = engineStylesheet("user_stylesheet_fonts");
    if (m_styleManager) {
        for (auto const& [family, weights] : m_styleManager->fontFaceMappings()) {
            for (char const* weight : { "normal", "bold" }) {
                auto name = weights.find(weight);
                if (name == weights.end())
                    continue;
                fonts += "@font-face {\nfont-family: " + be_cssStringLiteral("Folira_" + be_sanitizedFontFamilyName(family))
                    + ";\nsrc: local(" + be_cssStringLiteral(name->second) + ");\nfont-weight: " + weight + ";\n}\n";
            }
        }
    }
    set.setAllFrameStylesheets({ engineStylesheet("user_stylesheet_base"), fonts, engineStylesheet("user_stylesheet_flowable") });

    // Colours.
    std::string colors = engineStylesheet(theme.hasDarkBackground ? "user_stylesheet_colors_dark" : "user_stylesheet_colors_light");
    colors += ":root {\n    --link-color: " + cssColor(theme.linkColor) + ";\n    --text-color: " + cssColor(theme.textColor)
        + ";\n}\n:root[__folira_reading_mode=\"paged\"] {\n    --background-color: " + cssColor(theme.backgroundColor) + ";\n}";
    if (m_book && m_book->respectImageSizeClass() && !m_book->respectImageSizeClass()->empty()) {
        std::string filter;
        switch (m_luminanceAnalyzer->getTheme(theme.backgroundColor, std::nullopt)) {
        case Themes::gray:
            filter = "invert(90%)";
            break;
        case Themes::sepia:
            filter = "invert(25%)";
            break;
        case Themes::night:
            filter = "invert(65%)";
            break;
        default:
            break;
        }
        colors += ":root [class" + std::string(m_book->respectImageSizeClassIsPrefix() ? "|=" : "~=")
            + be_cssIdentifier(*m_book->respectImageSizeClass()) + "] {\n-webkit-filter: " + filter
            + ";\nbackground-color: " + cssColor(theme.backgroundColor) + ";\n}";
    }
    std::string variable = colors + "\n";

    // Typography.
    std::string alignment = "left";
    if (theme.justify.value_or(false))
        alignment = "justify";
    else if (m_book && m_book->scrollModeOrientation() == ScrollModeOrientation::vertical
        && m_book->pageProgressionDirection() == PageProgressDirection::rightToLeft)
        alignment = "right";
    std::string chineseFonts = BEStyleManaging::languageIsSimplifiedChinese(bookLanguage) ? "'Songti SC', 'Songti TC'" : "'Songti TC', 'Songti SC'";
    bool hyphenate = m_styleManager && m_styleManager->autoHyphenation();
    variable += ":root {\n--text-align: " + alignment + ";\n--line-height: " + stylesheetOptionalDecimal(theme.lineHeight, 100, "%")
        + ";\n--word-spacing: " + stylesheetOptionalDecimal(theme.wordSpacing, 1, "em")
        + ";\n--letter-spacing: " + stylesheetOptionalDecimal(theme.letterSpacing, 1, "em")
        + ";\n--font-family: " + fontFamilyList(theme, language) + ";\n--chinese-fonts: " + chineseFonts
        + ";\n--locale: " + be_cssStringLiteral(bookLanguage) + ";\n--hyphens: " + (hyphenate ? "auto" : "manual")
        + ";\n--bold-font-weight: " + (theme.isFontBolded ? "bold" : "normal") + ";\n}" + engineStylesheet("user_stylesheet_font_family")
        + "\n";

    // Page geometry.
    OsSize size = m_layoutProvider ? m_layoutProvider->contentSize() : OsSize {};
    bool phone = OsDevice::userInterfaceIdiom() == OsUserInterfaceIdiom::Phone;
    auto orientation = OsDevice::orientation();
    bool portrait = orientation == OsDeviceOrientation::Portrait || orientation == OsDeviceOrientation::PortraitUpsideDown;
    double clamp = phone || portrait ? size.width : size.width * 1.4;
    variable += ":root {\n--page-width: " + stylesheetDecimal(size.width) + "px;\n--page-height: " + stylesheetDecimal(size.height - 10)
        + "px;\n--margin: " + (phone ? "100px 0 50px 0" : "220px 0 100px 0") + ";\n--td-clamp: " + stylesheetDecimal(clamp) + "px;\n}";

    set.setVariableStylesheets({ variable });
    OsDictionary attributes;
    attributes.set("__folira_content_is_japanese", OsValue(std::string(stylesheetHasPrefix(bookLanguage, "ja") ? "true" : "false")));
    attributes.set("__folira_content_is_chinese", OsValue(std::string(stylesheetHasPrefix(bookLanguage, "zh") ? "true" : "false")));
    set.setDocumentAttributes(std::move(attributes));
    m_stylesheetSetSubject->send(m_stylesheetSet);
}
