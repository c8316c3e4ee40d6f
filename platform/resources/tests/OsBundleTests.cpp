#include "OsBundle.h"
#include "OsLog.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace OsBundleTestsDetail {

void write(fs::path const& path, std::string const& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets the locale variables for a scope.
class Languages {
public:
    explicit Languages(char const* lang, char const* language = nullptr)
    {
        for (auto name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
            if (auto value = ::getenv(name))
                m_saved.emplace_back(name, value);
            ::unsetenv(name);
        }
        if (lang)
            ::setenv("LANG", lang, 1);
        if (language)
            ::setenv("LANGUAGE", language, 1);
    }
    ~Languages()
    {
        for (auto name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
            ::unsetenv(name);
        for (auto const& [name, value] : m_saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

} // namespace OsBundleTestsDetail

TEST(OsBundle, FindsResourcesInFolderOrderUnlocalizedFirst)
{
    OsBundleTestsDetail::Languages languages("fr_FR.UTF-8");
    auto first = OsTestMakeTemporaryFolder("first");
    auto second = OsTestMakeTemporaryFolder("second");
    OsBundleTestsDetail::write(first / "fr.lproj/Cover.png", "fr");
    OsBundleTestsDetail::write(second / "Cover.png", "plain");
    OsBundleTestsDetail::write(second / "WebContent/reader.js", "js");
    OsBundleTestsDetail::write(second / "en.lproj/Help.html", "en");
    OsBundleTestsDetail::write(second / "fr.lproj/Help.html", "fr");
    auto bundle = OsBundle::create("com.kestrane.tests", { first.string() });
    bundle->addResourceFolder(second.string());

    EXPECT_EQ(bundle->pathForResource("Cover", "png"), (first / "fr.lproj/Cover.png").string());
    EXPECT_EQ(bundle->pathForResource("Help", "html"), (second / "fr.lproj/Help.html").string());
    EXPECT_EQ(bundle->pathForResource("reader", "js", "WebContent"), (second / "WebContent/reader.js").string());
    EXPECT_EQ(bundle->pathForResource("reader.js", "", "WebContent"), (second / "WebContent/reader.js").string());
    EXPECT_EQ(bundle->URLForResource("Cover", "png")->filePath(), (first / "fr.lproj/Cover.png").string());
    EXPECT_EQ(bundle->localizations(), (std::vector<std::string> { "en", "fr" }));
    EXPECT_EQ(bundle->preferredLocalizations(), (std::vector<std::string> { "fr", "en" }));
    EXPECT_EQ(bundle->pathsForResourcesOfType("html").size(), 2u);

    // Nothing outside the bundle can be reached through a name.
    OsBundleTestsDetail::write(first.parent_path() / "secret.txt", "secret");
    for (auto name : { "../secret", "/etc/passwd", "a/../../secret" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(bundle->pathForResource(name, "txt"));
    }
    EXPECT_FALSE(bundle->pathForResource("secret", "txt", ".."));
}

TEST(OsBundle, JSONResourcesAndTheirErrors)
{
    auto folder = OsTestMakeTemporaryFolder("resources");
    OsBundleTestsDetail::write(folder / "FoliraDefaults.json", R"({"limit": 5, "name": "x"})");
    OsBundleTestsDetail::write(folder / "Broken.json", R"({"limit": )");
    auto bundle = OsBundle::create("com.kestrane.tests", { folder.string() });

    auto defaults = bundle->JSONResource("FoliraDefaults");
    ASSERT_TRUE(defaults);
    EXPECT_EQ((*defaults)["limit"], OsValue(5));

    auto missing = bundle->JSONResource("Missing");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(OsPlatformError::NotFound));
    EXPECT_NE(missing.error().localizedDescription().find("Missing.json"), std::string::npos);

    auto broken = bundle->JSONResource("Broken");
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().is(OsPlatformError::Malformed));
    EXPECT_NE(broken.error().localizedDescription().find("Broken.json"), std::string::npos);
}

TEST(OsBundle, LocalizedStringsByTableWithFallbacks)
{
    auto folder = OsTestMakeTemporaryFolder("strings");
    OsBundleTestsDetail::write(folder / "fr.lproj/Localizable.strings", R"(/* A comment */
"Acknowledgments" = "Remerciements";
// another comment
"Quote" = "Il a dit \"oui\"\n";
"Escapes" = "\U00e9t\u00E9 \U0001";
Bare_key = "bare";
"Same";
)");
    OsBundleTestsDetail::write(folder / "fr.lproj/Reader.json", R"({"Next": "Suivant"})");
    OsBundleTestsDetail::write(folder / "en.lproj/Localizable.strings", "\"OnlyEnglish\" = \"English\";\n");
    OsBundleTestsDetail::write(folder / "Base.lproj/Localizable.strings", "\"OnlyBase\" = \"Base\";\n");
    auto bundle = OsBundle::create("com.kestrane.tests", { folder.string() });

    OsBundleTestsDetail::Languages languages("fr_CA.UTF-8");
    struct Case {
        char const* key;
        char const* value;
        char const* table;
        char const* expected;
    } cases[] = {
        { "Acknowledgments", "", "", "Remerciements" },
        { "Quote", "", "Localizable", "Il a dit \"oui\"\n" },
        { "Escapes", "", "", "\xC3\xA9t\xC3\xA9 \x01" },
        { "Bare_key", "", "", "bare" },
        { "Same", "", "", "Same" },
        { "Next", "", "Reader", "Suivant" },
        { "OnlyEnglish", "", "", "English" },
        { "OnlyBase", "", "", "Base" },
        { "Missing", "Fallback", "", "Fallback" },
        { "Missing", "", "", "Missing" },
        { "Acknowledgments", "", "../fr.lproj/Localizable", "Acknowledgments" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(bundle->localizedString(c.key, c.value, c.table), c.expected);
    }
}

TEST(OsBundle, PrefersTheUsersLanguages)
{
    auto folder = OsTestMakeTemporaryFolder("languages");
    for (auto language : { "de", "pt_BR", "pt", "en" })
        OsBundleTestsDetail::write(folder / (std::string(language) + ".lproj/Localizable.strings"), "\"Hi\" = \"" + std::string(language) + "\";");
    auto bundle = OsBundle::create("com.kestrane.tests", { folder.string() });
    struct Case {
        char const* lang;
        char const* language;
        char const* expected;
    } cases[] = {
        { "pt_BR.UTF-8", nullptr, "pt_BR" },
        { "pt_PT.UTF-8", nullptr, "pt" },
        { "ja_JP.UTF-8", nullptr, "en" },
        { "C", nullptr, "en" },
        { "en_US.UTF-8", "de:en", "de" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.lang);
        OsBundleTestsDetail::Languages languages(c.lang, c.language);
        EXPECT_EQ(bundle->localizedString("Hi"), c.expected);
    }
}

TEST(OsBundle, LooksUpOneChosenLocalizationOnlyByItsListedName)
{
    auto folder = OsTestMakeTemporaryFolder("chosen");
    for (auto language : { "de", "ja", "pt_BR" })
        OsBundleTestsDetail::write(folder / (std::string(language) + ".lproj/Localizable.strings"), "\"Hi\" = \"" + std::string(language) + "\";");
    OsBundleTestsDetail::write(folder / "Localizable.strings", "\"Hi\" = \"plain\";");
    OsBundleTestsDetail::write(folder / "secret.lproj/Localizable.strings", "\"Hi\" = \"secret\";");
    auto bundle = OsBundle::create("com.kestrane.tests", { folder.string() });
    auto available = std::vector<std::string> { "de", "ja", "pt_BR" };
    struct Case {
        char const* language;
        std::vector<std::string> expected;
    } cases[] = {
        { "ja", { "ja" } },
        { "pt-BR", { "pt_BR" } },
        { "pt", { "pt_BR" } },
        { "de-AT", { "de" } },
        { "fr", {} },
        { "../secret", {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(OsBundle::preferredLocalizationsFromArray(available, { c.language }), c.expected);
    }
    EXPECT_EQ(bundle->localizedStringForLocalization("Hi", "", "", "ja"), "ja");
    EXPECT_EQ(bundle->localizedStringForLocalization("Hi", "", "", "fr"), "plain") << "an unknown localisation finds the unlocalized table";
    EXPECT_EQ(bundle->localizedStringForLocalization("Hi", "", "", "../secret"), "plain") << "never a path built from the name";
    EXPECT_EQ(bundle->localizedStringForLocalization("Missing", "dflt", "", "de"), "dflt");
}

TEST(OsBundle, ABrokenTableIsLoggedAndFallsBack)
{
    auto folder = OsTestMakeTemporaryFolder("broken");
    OsBundleTestsDetail::write(folder / "en.lproj/Localizable.strings", "\"Key\" = \"unterminated;\n");
    OsBundleTestsDetail::write(folder / "Localizable.strings", "\"Key\" = \"from the unlocalized table\";\n");
    OsBundleTestsDetail::Languages languages("en_US.UTF-8");
    OsLogStore::clear();
    auto bundle = OsBundle::create("com.kestrane.tests", { folder.string() });
    EXPECT_EQ(bundle->localizedString("Key"), "from the unlocalized table");
    EXPECT_FALSE(OsLogStore::find("Could not read the string table", "Bundle").empty());
}

TEST(OsBundle, MainBundleTakesRegisteredFolders)
{
    auto folder = OsTestMakeTemporaryFolder("main");
    OsBundleTestsDetail::write(folder / "FoliraDefaults.json", "{}");
    auto main = OsBundle::mainBundle();
    EXPECT_EQ(main->bundleIdentifier(), "com.kestrane.Folira");
    EXPECT_EQ(OsBundle::bundleWithIdentifier("com.kestrane.Folira"), main);
    main->addResourceFolder(folder.string());
    EXPECT_TRUE(main->JSONResource("FoliraDefaults"));

    auto framework = OsBundle::create("com.kestrane.Hexcore", { folder.string() });
    OsBundle::registerBundle(framework);
    EXPECT_EQ(OsBundle::bundleWithIdentifier("com.kestrane.Hexcore"), framework);
    EXPECT_FALSE(OsBundle::bundleWithIdentifier("com.kestrane.Unknown"));
}
