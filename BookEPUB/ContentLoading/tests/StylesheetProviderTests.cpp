#include "ContentLoadingTestSupport.h"
#include "BEFontFallbackProviding.h"
#include "BEStringUtilities.h"
#include "BookEntity.h"
#include "BookThemeEntity.h"
#include "LuminanceAnalyzing.h"
#include "OsDevice.h"
#include "OsLog.h"
#include "StylesheetProvider.h"

namespace {

struct SPStyleManager : CLTestStyleManager {
    std::map<std::string, std::map<std::string, std::string>> mappings;
    std::string lang { "en" };
    bool hyphenation { false };
    std::map<std::string, std::map<std::string, std::string>> fontFaceMappings() const override { return mappings; }
    std::string language() const override { return lang; }
    bool autoHyphenation() const override { return hyphenation; }
};

struct SPFallbacks : BEFontFallbackProviding {
    std::vector<std::string> names;
    mutable std::vector<std::pair<std::string, std::string>> asked;
    std::vector<std::string> fallbacksForFontFamily(std::string const& family, std::string const& language) const override
    {
        asked.emplace_back(family, language);
        return names;
    }
};

// Every colour has the luminance the test sets.
struct SPLuminance : LuminanceAnalyzing {
    double luminance { 1 };
    double colorLuminance(OsColor const&) const override { return luminance; }
    bool isDarkColor(OsColor const&) const override { return luminance < 0.5; }
};

struct SPBook {
    BookEntity::Properties properties;
    SPBook()
    {
        properties.assetID = "spbook";
        properties.bookLanguage = "en";
    }
    std::shared_ptr<BookEntity> make() const { return BookEntity::create(properties); }
};

struct SPHarness {
    std::shared_ptr<SPStyleManager> styles = std::make_shared<SPStyleManager>();
    std::shared_ptr<SPFallbacks> fallbacks = std::make_shared<SPFallbacks>();
    std::shared_ptr<SPLuminance> luminance = std::make_shared<SPLuminance>();
    std::shared_ptr<CLTestReadingSettings> settings;
    std::shared_ptr<BookContentLayout> layout = std::make_shared<BookContentLayout>();
    std::shared_ptr<StylesheetProvider> provider;

    explicit SPHarness(BookThemeEntity theme = SPHarness::whiteTheme(), SPBook const& book = {})
    {
        settings = std::make_shared<CLTestReadingSettings>(std::move(theme));
        layout->size = { 600, 800 };
        provider = StylesheetProvider::create(book.make(), settings, layout, luminance, styles, fallbacks);
    }
    std::string variable() const
    {
        auto const& sheets = provider->stylesheetSet()->variableStylesheets();
        return sheets.size() == 1 ? sheets[0] : std::string("<" + std::to_string(sheets.size()) + " sheets>");
    }
    std::string attribute(std::string const& key) const
    {
        auto const* value = provider->stylesheetSet()->documentAttributes().find(key);
        return value ? value->stringValue() : std::string("<none>");
    }
    static BookThemeEntity whiteTheme()
    {
        BookThemeEntity theme;
        theme.identifier = "white";
        theme.textColor = OsColor::blackColor();
        theme.backgroundColor = OsColor::whiteColor();
        theme.linkColor = OsColor::colorWithRGBA(0, 0.5, 1);
        theme.fontFamily = "Times New Roman";
        return theme;
    }
};

bool spContains(std::string const& text, std::string const& part) { return text.find(part) != std::string::npos; }

// Braces that open or close a block: those outside strings, comments and
// escapes. A name that smuggles a rule in changes this count.
int spBlockBraces(std::string const& css)
{
    int count = 0;
    char quote = 0;
    for (size_t i = 0; i < css.size(); ++i) {
        char c = css[i];
        if (c == '\\') {
            ++i;
        } else if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            auto end = css.find("*/", i + 2);
            i = end == std::string::npos ? css.size() : end + 1;
        } else if (c == '{' || c == '}') {
            ++count;
        }
    }
    return count;
}

} // namespace

TEST(StylesheetProvider, BuildsFontFacesTypographyColoursAndGeometryFromTheBookAndTheme)
{
    OsDevice::setProfileForTesting(OsDeviceProfile::tablet());
    auto theme = SPHarness::whiteTheme();
    theme.lineHeight = 1.5;
    theme.letterSpacing = 0.05;
    theme.justify = true;
    theme.isFontBolded = true;
    SPBook book;
    book.properties.bookLanguage = "ja-JP";
    SPHarness h(theme, book);
    h.styles->mappings = { { "Times New Roman", { { "bold", "TimesNewRomanPS-BoldMT" }, { "normal", "TimesNewRomanPSMT" } } },
        { "Solo", { { "bold", "Solo-Bold" } } } };
    h.styles->lang = "ja";
    h.styles->hyphenation = true;
    h.fallbacks->names = { "Hiragino Mincho ProN", "Yu Mincho" };
    h.provider->update(h.layout);

    auto const& frames = h.provider->stylesheetSet()->allFrameStylesheets();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], StylesheetProvider::engineStylesheet("user_stylesheet_base"));
    EXPECT_EQ(frames[2], StylesheetProvider::engineStylesheet("user_stylesheet_flowable"));
    EXPECT_FALSE(spContains(frames[0], "\n")) << "engine sheets are read as one line";
    EXPECT_TRUE(spContains(frames[0], "var(--page-width)"));
    // Families in the mappings' order; weights "normal" first, then "bold";
    // a family without a normal face gets only its bold rule.
    EXPECT_EQ(frames[1],
        StylesheetProvider::engineStylesheet("user_stylesheet_fonts")
            + "@font-face {\nfont-family: 'Folira_Solo';\nsrc: local('Solo-Bold');\nfont-weight: bold;\n}\n"
              "@font-face {\nfont-family: 'Folira_Times_New_Roman';\nsrc: local('TimesNewRomanPSMT');\nfont-weight: normal;\n}\n"
              "@font-face {\nfont-family: 'Folira_Times_New_Roman';\nsrc: local('TimesNewRomanPS-BoldMT');\nfont-weight: bold;\n}\n");

    auto variable = h.variable();
    EXPECT_TRUE(spContains(variable, StylesheetProvider::engineStylesheet("user_stylesheet_colors_light")));
    EXPECT_TRUE(spContains(variable, ":root {\n    --link-color: rgba(0.0%,50.0%,100.0%,1);\n    --text-color: rgba(0.0%,0.0%,0.0%,1);\n}\n"
                                     ":root[__folira_reading_mode=\"paged\"] {\n    --background-color: rgba(100.0%,100.0%,100.0%,1);\n}\n"));
    EXPECT_TRUE(spContains(variable, ":root {\n--text-align: justify;\n--line-height: 150.0%;\n--word-spacing: normal;\n--letter-spacing: 0.05em;\n"
                                     "--font-family: Folira_Times_New_Roman, 'Hiragino Mincho ProN', 'Yu Mincho';\n"
                                     "--chinese-fonts: 'Songti TC', 'Songti SC';\n--locale: 'ja-JP';\n--hyphens: auto;\n--bold-font-weight: bold;\n}"
            + StylesheetProvider::engineStylesheet("user_stylesheet_font_family") + "\n"))
        << variable;
    EXPECT_TRUE(spContains(variable, ":root {\n--page-width: 600.0px;\n--page-height: 790.0px;\n--margin: 220px 0 100px 0;\n--td-clamp: 840.0px;\n}"))
        << variable;
    ASSERT_FALSE(h.fallbacks->asked.empty());
    EXPECT_EQ(h.fallbacks->asked.back(), std::make_pair(std::string("Times_New_Roman"), std::string("ja")));
    EXPECT_EQ(h.attribute("__folira_content_is_japanese"), "true");
    EXPECT_EQ(h.attribute("__folira_content_is_chinese"), "false");
    EXPECT_FALSE(OsLogStore::find("Theme using font Folira_Times_New_Roman, 'Hiragino Mincho ProN'").empty());
    OsDevice::setProfileForTesting(std::nullopt);
}

TEST(StylesheetProvider, ReadsThemeSettingsLanguageAndDeviceIntoTheirProperties)
{
    struct Row {
        char const* name;
        std::function<void(BookThemeEntity&, SPBook&)> change;
        std::optional<OsDeviceProfile> device;
        std::vector<std::string> expected;
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    OsDeviceProfile landscapePhone = OsDeviceProfile::phone();
    landscapePhone.orientation = OsDeviceOrientation::LandscapeLeft;
    OsDeviceProfile portraitTablet = OsDeviceProfile::tablet();
    portraitTablet.orientation = OsDeviceOrientation::PortraitUpsideDown;
    OsDeviceProfile faceUpTablet = OsDeviceProfile::tablet();
    faceUpTablet.orientation = OsDeviceOrientation::FaceUp;
    Row const rows[] = {
        { "no spacing values", [](auto&, auto&) { }, std::nullopt,
            { "--line-height: normal;", "--word-spacing: normal;", "--letter-spacing: normal;", "--text-align: left;",
                "--hyphens: manual;", "--bold-font-weight: normal;" },
            { { "__folira_content_is_japanese", "false" }, { "__folira_content_is_chinese", "false" } } },
        { "word spacing", [](auto& t, auto&) { t.wordSpacing = 0.25; }, std::nullopt, { "--word-spacing: 0.25em;" }, {} },
        { "vertical right-to-left book aligns right",
            [](auto&, auto& b) {
                b.properties.scrollModeOrientation = ScrollModeOrientation::vertical;
                b.properties.pageProgressionDirection = PageProgressDirection::rightToLeft;
            },
            std::nullopt, { "--text-align: right;" }, {} },
        { "justify wins over right", [](auto& t, auto& b) {
             t.justify = true;
             b.properties.pageProgressionDirection = PageProgressDirection::rightToLeft;
         },
            std::nullopt, { "--text-align: justify;" }, {} },
        { "traditional Chinese", [](auto&, auto& b) { b.properties.bookLanguage = "zh-Hant"; }, std::nullopt,
            { "--chinese-fonts: 'Songti TC', 'Songti SC';", "--locale: 'zh-Hant';" }, { { "__folira_content_is_chinese", "true" } } },
        { "simplified Chinese", [](auto&, auto& b) { b.properties.bookLanguage = "zh-CN"; }, std::nullopt,
            { "--chinese-fonts: 'Songti SC', 'Songti TC';" }, { { "__folira_content_is_chinese", "true" } } },
        { "dark theme", [](auto& t, auto&) { t.hasDarkBackground = true; }, std::nullopt,
            { StylesheetProvider::engineStylesheet("user_stylesheet_colors_dark") }, {} },
        { "phone: margin and clamp follow the width", [](auto&, auto&) { }, landscapePhone,
            { "--margin: 100px 0 50px 0;", "--td-clamp: 600.0px;" }, {} },
        { "tablet upside down is portrait", [](auto&, auto&) { }, portraitTablet, { "--td-clamp: 600.0px;", "--margin: 220px 0 100px 0;" }, {} },
        { "tablet face up counts as landscape", [](auto&, auto&) { }, faceUpTablet, { "--td-clamp: 840.0px;" }, {} },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsDevice::setProfileForTesting(row.device ? row.device : OsDeviceProfile::tablet());
        auto theme = SPHarness::whiteTheme();
        SPBook book;
        row.change(theme, book);
        SPHarness h(theme, book);
        auto variable = h.variable();
        for (auto const& part : row.expected)
            EXPECT_TRUE(spContains(variable, part)) << part << "\n" << variable;
        for (auto const& [key, value] : row.attributes)
            EXPECT_EQ(h.attribute(key), value) << key;
    }
    OsDevice::setProfileForTesting(std::nullopt);
}

TEST(StylesheetProvider, FiltersImagesOfTheBooksSizeClassByTheBackgroundsLuminance)
{
    struct Row {
        char const* name;
        std::optional<std::string> imageClass;
        bool prefix;
        double luminance;
        std::optional<std::string> rule; // none: no image rule at all
    };
    Row const rows[] = {
        { "night", "full", false, 0, ":root [class~=full] {\n-webkit-filter: invert(65%);\nbackground-color: rgba(100.0%,100.0%,100.0%,1);\n}" },
        { "gray", "full", false, 0.1, ":root [class~=full] {\n-webkit-filter: invert(90%);" },
        { "sepia", "full", false, 0.5, ":root [class~=full] {\n-webkit-filter: invert(25%);" },
        { "white", "full", false, 0.9, ":root [class~=full] {\n-webkit-filter: ;" },
        { "prefix", "pic", true, 0.9, ":root [class|=pic] {" },
        { "no class", std::nullopt, false, 0, std::nullopt },
        { "empty class", std::string(), false, 0, std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        SPBook book;
        book.properties.respectImageSizeClass = row.imageClass;
        book.properties.respectImageSizeClassIsPrefix = row.prefix;
        SPHarness h(SPHarness::whiteTheme(), book);
        h.luminance->luminance = row.luminance;
        h.provider->update(h.layout);
        auto variable = h.variable();
        if (row.rule)
            EXPECT_TRUE(spContains(variable, *row.rule)) << variable;
        else
            EXPECT_FALSE(spContains(variable, ":root [class")) << variable;
    }
}

TEST(StylesheetProvider, BookAndUserTextCannotBreakOutOfTheStylesheet)
{
    // The fault: a family, fallback, language or class name pasted into CSS
    // as it stands can close the declaration and add rules of its own.
    EXPECT_EQ(be_cssIdentifier("Folira_Times_New_Roman"), "Folira_Times_New_Roman");
    EXPECT_EQ(be_cssIdentifier("a;}b{c"), "a\\;\\}b\\{c");
    EXPECT_EQ(be_cssIdentifier("9lives"), "\\39 lives");
    EXPECT_EQ(be_cssIdentifier("x\ny"), "x\\a y");
    EXPECT_EQ(be_cssIdentifier("Schrift\xC3\xA4"), "Schrift\xC3\xA4");
    EXPECT_EQ(be_cssStringLiteral("it's"), "'it\\'s'");
    EXPECT_EQ(be_cssStringLiteral("a\\b\"c"), "'a\\\\b\\\"c'");
    EXPECT_EQ(be_cssStringLiteral("line\nbreak"), "'line\\a break'");

    auto plain = SPHarness();
    plain.styles->mappings = { { "Plain", { { "normal", "Plain" } } } };
    plain.fallbacks->names = { "Fallback" };
    plain.provider->update(plain.layout);

    auto theme = SPHarness::whiteTheme();
    theme.fontFamily = "Evil'; } body { display: none } x";
    SPBook book;
    book.properties.bookLanguage = "en'; } html { display: none } :root { --x: '";
    book.properties.respectImageSizeClass = "a] { display: none } [b";
    SPHarness hostile(theme, book);
    hostile.styles->mappings = { { "Bad') } body { color: red } @font-face { x: ('", { { "normal", "Name'); } * { display: none } x { y: url('" } } } };
    hostile.fallbacks->names = { "F'), url(http://evil.example/)" };
    hostile.provider->update(hostile.layout);

    SPBook plainBook;
    plainBook.properties.respectImageSizeClass = "a";
    SPHarness reference(SPHarness::whiteTheme(), plainBook);
    reference.styles->mappings = plain.styles->mappings;
    reference.fallbacks->names = plain.fallbacks->names;
    reference.provider->update(reference.layout);

    auto const& bad = hostile.provider->stylesheetSet();
    auto const& good = reference.provider->stylesheetSet();
    EXPECT_EQ(spBlockBraces(bad->allFrameStylesheets()[1]), spBlockBraces(good->allFrameStylesheets()[1])) << bad->allFrameStylesheets()[1];
    EXPECT_EQ(spBlockBraces(hostile.variable()), spBlockBraces(reference.variable())) << hostile.variable();
    EXPECT_TRUE(spContains(hostile.variable(), "--font-family: Folira_Evil\\'\\;_\\}_body_\\{_display\\:_none_\\}_x, 'F\\'), url(http://evil.example/)';"))
        << hostile.variable();
    EXPECT_TRUE(spContains(hostile.variable(), "--locale: 'en\\'; } html { display: none } :root { --x: \\'';"));
}

TEST(StylesheetProvider, RebuildsTheSameSetOnThemeAndLayoutChangesWithoutKeepingItselfAlive)
{
    SPHarness h;
    std::vector<std::shared_ptr<BEWebViewFactoryStylesheetSet>> published;
    auto subscription = h.provider->stylesheetSetPublisher().sink([&](auto const& set) { published.push_back(set); });
    ASSERT_EQ(published.size(), 1u);
    auto set = h.provider->stylesheetSet();
    EXPECT_EQ(published[0], set);

    auto dark = SPHarness::whiteTheme();
    dark.identifier = "night";
    dark.hasDarkBackground = true;
    dark.backgroundColor = OsColor::blackColor();
    h.settings->setTheme(dark);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1], set) << "the same object, rebuilt in place";
    EXPECT_TRUE(spContains(h.variable(), "--background-color: rgba(0.0%,0.0%,0.0%,1);"));
    EXPECT_TRUE(h.provider->currentTheme()->hasDarkBackground);
    h.settings->setTheme(dark);
    EXPECT_EQ(published.size(), 2u) << "an unchanged theme is not delivered again";

    auto wider = std::make_shared<BookContentLayout>();
    wider->size = { 1000, 700 };
    h.provider->update(wider);
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[2], set);
    EXPECT_TRUE(spContains(h.variable(), "--page-width: 1000.0px;\n--page-height: 690.0px;"));

    std::weak_ptr<StylesheetProvider> weak = h.provider;
    h.provider.reset();
    EXPECT_TRUE(weak.expired()) << "the theme subscription holds the provider weakly";
    h.settings->setTheme(SPHarness::whiteTheme());
    EXPECT_EQ(published.size(), 3u);
}

TEST(StylesheetProvider, FixedLayoutBooksGetNoSheetsAndKeepTheirAttributes)
{
    SPBook book;
    book.properties.collectionType = BookType::fixedLayout;
    SPHarness h(SPHarness::whiteTheme(), book);
    auto set = h.provider->stylesheetSet();
    EXPECT_TRUE(set->allFrameStylesheets().empty());
    EXPECT_TRUE(set->variableStylesheets().empty());
    set->setAllFrameStylesheets({ "x" });
    set->setDocumentAttributes(OsDictionary { { "kept", OsValue(std::string("yes")) } });
    set->setMainframeOnlyStylesheets({ "main" });
    h.provider->update(h.layout);
    EXPECT_TRUE(set->allFrameStylesheets().empty());
    EXPECT_EQ(set->mainframeOnlyStylesheets(), std::vector<std::string> { "main" });
    EXPECT_EQ(h.attribute("kept"), "yes");

    // A missing engine sheet is logged and read as nothing.
    OsLogStore::clear();
    EXPECT_EQ(StylesheetProvider::engineStylesheet("user_stylesheet_missing"), "");
    EXPECT_EQ(OsLogStore::find("Did not load user_stylesheet_missing.css from bundle").size(), 1u);
    StylesheetProvider::engineStylesheet("user_stylesheet_missing");
    EXPECT_EQ(OsLogStore::find("Did not load user_stylesheet_missing.css from bundle").size(), 1u) << "read once per process";
}
