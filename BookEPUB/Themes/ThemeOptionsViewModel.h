#pragma once

#include "BookThemeEntity.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEFont;
class BEStyleManaging;

// One entry of a font list: the font's names, its kind and download state.
// Entries are equal by their names and kind, so an entry keeps its place in
// a list and in a selection while its download state changes.
class ThemeFontViewModel : public OsObject, public OsObservableObject {
public:
    struct FontState {
        enum class Kind { available, unavailable, downloading, downloadable };
        Kind kind { Kind::unavailable };
        double progress { 0 };
        bool operator==(FontState const&) const = default;
    };
    enum class Kind { custom, system, systemSerif };

    // The font must report a display name and a family name.
    static std::shared_ptr<ThemeFontViewModel> create(std::shared_ptr<BEFont> font);

    std::shared_ptr<BEFont> const& font() const { return m_font; }
    OsPublished<FontState> state { this, {} };
    std::string const& displayName() const { return m_displayName; }
    std::string const& familyName() const { return m_familyName; }
    bool isOriginalFont() const { return m_isOriginalFont; }
    Kind kind() const { return m_kind; }

    // Takes the state the font reports now (announced also when unchanged).
    void updateFontState(BEFont const&);
    static FontState stateOf(BEFont const&);

    bool operator==(ThemeFontViewModel const&) const;
    size_t hash() const;

private:
    explicit ThemeFontViewModel(std::shared_ptr<BEFont>);
    std::shared_ptr<BEFont> m_font;
    std::string m_displayName;
    std::string m_familyName;
    bool m_isOriginalFont;
    Kind m_kind;
};

// The texts of a one-button alert.
struct AlertViewModel {
    AlertViewModel(std::string title, std::string message);
    std::string title;
    std::string message;
    std::string dismissButton;
};

// What the theme editor shows: the theme under edit and its reference, the
// preview page, the spacing texts, the font list and its selection, and the
// flags of saving, cancelling and resetting. Main thread only.
class ThemeOptionsViewModel : public OsObject, public OsObservableObject {
public:
    struct Arguments {
        BookThemeEntity theme;
        std::shared_ptr<BEStyleManaging> styleManager;
        double textZoom { 1 };
        std::string sizeCategory;
        std::string language;
        bool isRTL { false };
        bool isVerticalText { false };
        std::string previewText;
        std::optional<BookThemeEntity> originalTheme;
    };
    static std::shared_ptr<ThemeOptionsViewModel> create(Arguments);

    std::string const& previewText() const { return m_previewText; }
    std::shared_ptr<BEStyleManaging> const& styleManager() const { return m_styleManager; }
    OsPublished<std::string> previewHtml;

    BookThemeEntity theme() const { return m_theme.value(); }
    // Re-selects the font and recomputes isDirty.
    void setTheme(BookThemeEntity const&);
    OsPublisher<BookThemeEntity> themePublisher() const { return m_theme.publisher(); }

    OsPublished<std::string> accessibleDescription { this, {} };
    // The reference the edit is compared with; assigning it runs no rule.
    BookThemeEntity originalTheme;
    OsPublished<std::optional<std::string>> localizedLineHeight { this, std::nullopt };
    OsPublished<std::optional<std::string>> localizedLetterSpacing { this, std::nullopt };
    OsPublished<std::optional<std::string>> localizedWordSpacing { this, std::nullopt };
    OsPublished<double> textZoom;
    OsPublished<std::string> sizeCategory;
    OsPublished<std::string> language;
    OsPublished<bool> isRTL;
    OsPublished<bool> isVerticalText;
    OsPublished<bool> isSaving { this, false };
    OsPublished<bool> isCancelling { this, false };
    OsPublished<bool> isResetting { this, false };
    OsPublished<std::shared_ptr<ThemeFontViewModel>> selectedFont { this, nullptr };
    OsPublished<bool> isAutomaticOptionsGlobal { this, false };
    std::function<void(bool)> changeAutomaticOptionsGlobal;

    std::vector<std::shared_ptr<ThemeFontViewModel>> fonts() const { return m_fonts.value(); }
    // Re-selects the font.
    void setFonts(std::vector<std::shared_ptr<ThemeFontViewModel>> const&);

    bool isDirty() const { return m_isDirty.value(); }
    OsPublisher<bool> isDirtyPublisher() const { return m_isDirty.publisher(); }
    OsPublished<bool> isFontDownloadAlertPresented { this, false };
    AlertViewModel const& fontDownloadAlert() const { return m_fontDownloadAlert; }

    std::string debugDescription() const;

private:
    explicit ThemeOptionsViewModel(Arguments);
    void reselectFont();

    std::string m_previewText;
    std::shared_ptr<BEStyleManaging> m_styleManager;
    OsPublished<BookThemeEntity> m_theme;
    OsPublished<std::vector<std::shared_ptr<ThemeFontViewModel>>> m_fonts { this, {} };
    OsPublished<bool> m_isDirty { this, false };
    AlertViewModel m_fontDownloadAlert;
};

// Whether the device answers yes for the "wapi" capability (mainland Chinese
// wireless networks); no device this program runs on does.
bool ThemeOptionsDeviceHasWAPICapability();
