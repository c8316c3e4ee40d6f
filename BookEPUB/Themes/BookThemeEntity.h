#pragma once

#include "BookThemeMutableEntity.h"
#include "BookThemeTypes.h"
#include "OsColor.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>

class BEStyleManaging;
class LuminanceAnalyzing;
class SnapshotTheme;

// The immutable value of one reading theme as the reader uses it, taken
// from a stored theme at one moment: the light or the dark colours of the
// appearance then in force, and the layout values only when the theme has a
// custom layout.
struct BookThemeEntity {
    enum class Style { light, dark };
    enum class ThemeTitle { Original, Quiet, Paper, Bold, Calm, Focus, Unknown };
    struct ButtonStyle {
        OsColor label;
        OsColor fill;
        bool operator==(ButtonStyle const&) const = default;
    };
    struct ProgressStyle {
        OsColor tint;
        double foregroundOpacity { 1 };
        double backgroundOpacity { 0.2 };
        bool operator==(ProgressStyle const&) const = default;
    };

    std::string identifier;
    BookThemeBackgroundType backgroundThemeType { BookThemeBackgroundType::unknown };
    std::optional<std::string> parentIdentifier;
    std::string title;
    OsColor textColor;
    OsColor backgroundColor;
    OsColor linkColor;
    std::optional<bool> justify;
    std::string fontFamily;
    std::string language;
    bool isFontBolded { false };
    std::optional<double> lineHeight;
    std::optional<double> letterSpacing;
    std::optional<double> wordSpacing;
    bool allowsMultiColumns { true };
    bool hasCustomLayout { false };
    bool isDarkMode { false };
    bool hasDarkBackground { false };
    std::shared_ptr<BookThemeMutableEntity> mutableEntity;

    BookThemeEntity() = default;
    // Takes the colours of the appearance the shared appearance manager
    // reports now.
    BookThemeEntity(std::shared_ptr<BookThemeMutableEntity> const& theme, LuminanceAnalyzing const& luminanceAnalyzer);

    static constexpr char const* defaultThemeIdentifier = "theme1";
    static ButtonStyle const& defaultButtonStyle();
    static ProgressStyle const& defaultProgressStyle();
    // The font family of a language code; "Helvetica" (logged) for a code
    // without a table entry.
    static std::string fallbackFontFamily(std::string const& language);
    static std::optional<ThemeTitle> themeTitleFromRawValue(std::string_view);

    // The preset a theme stands for: its parent when it overrides one.
    std::string const& canonicalID() const { return parentIdentifier ? *parentIdentifier : identifier; }
    std::shared_ptr<SnapshotTheme> snapshotTheme() const;
    std::string localizedTitle() const;
    std::string accessibleDescription(BEStyleManaging const&) const;

    OsColor secondaryLabel() const;
    static OsColor tertiaryLabel(std::string const& title, Style);
    OsColor tertiaryLabel(Style style) const { return tertiaryLabel(title, style); }
    OsColor themeSeparatorColor() const;
    ButtonStyle buttonStyle() const;
    ButtonStyle buttonDisabledStyle() const;
    ButtonStyle secondaryButtonStyle() const;
    ProgressStyle downloadProgressStyle() const;
    ProgressStyle downloadSpinnerStyle() const;

    // A short text for logs.
    std::string description() const;

    bool operator==(BookThemeEntity const&) const;

private:
    ThemeTitle themeTitle() const;
};

// One theme handed to the page-snapshot cache.
class SnapshotTheme : public OsObject {
public:
    explicit SnapshotTheme(BookThemeEntity theme) : m_theme(std::move(theme)) { }
    BookThemeEntity const& theme() const { return m_theme; }
    // identifier, ":" and whether the dark colours were taken ("theme3:true").
    std::string snapshotIdentifier() const;

private:
    BookThemeEntity m_theme;
};

// A spoken name of a colour ("black", "dark gray", "red" ...).
std::string BookThemeColorAccessibilityName(OsColor const&);
