#pragma once

#include "BookThemeMutableEntity.h"
#include "OsManagedObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEStyleManaging;
class OsManagedObjectModel;

// One stored reading theme of the themes database: a preset when it has no
// parent, the user's override of its parent otherwise.
class BookTheme : public OsManagedObject {
public:
    static constexpr char const* entityName = "BookTheme";
    static constexpr char const* modelName = "BookTheme";
    static constexpr char const* defaultThemeIdentifier = "theme1";
    // The version of the preset list below.
    static constexpr int64_t presetsVersion = 3;

    // The themes object model; registered under modelName by registerModel().
    static std::shared_ptr<OsManagedObjectModel> managedObjectModel();
    static void registerModel();
    static OsFetchRequest fetchRequest() { return OsFetchRequest(entityName); }

    // The six preset themes, built once.
    static std::vector<std::shared_ptr<BookThemeMutableEntity>> const& presets();

    std::optional<std::string> identifier() const { return optionalStringForKey("identifier"); }
    void setIdentifier(std::string const& value) { setValueForKey("identifier", OsValue(value)); }
    std::optional<std::string> title() const { return optionalStringForKey("title"); }
    void setTitle(std::string const& value) { setValueForKey("title", OsValue(value)); }
    int16_t sortOrder() const { return int16_t(integerForKey("sortOrder")); }
    void setSortOrder(int16_t value) { setValueForKey("sortOrder", OsValue(int64_t(value))); }
    std::optional<BookThemeFontsByLanguage> fontsByLanguage() const;
    void setFontsByLanguage(BookThemeFontsByLanguage const&);
    bool isFontBolded() const { return boolForKey("isFontBolded"); }
    bool justify() const { return boolForKey("justify"); }
    bool hasCustomLayout() const { return boolForKey("hasCustomLayout"); }
    double lineHeight() const { return doubleForKey("lineHeight"); }
    double letterSpacing() const { return doubleForKey("letterSpacing"); }
    double wordSpacing() const { return doubleForKey("wordSpacing"); }
    bool allowsMultipleColumns() const { return boolForKey("allowsMultipleColumns", true); }
    int64_t colorHex(char const* key) const { return integerForKey(key); }

    std::shared_ptr<BookTheme> parent() const { return std::dynamic_pointer_cast<BookTheme>(objectForKey("parent")); }
    void setParent(std::shared_ptr<BookTheme> const& parent) { setObjectForKey("parent", parent); }
    std::shared_ptr<BookTheme> override() const { return std::dynamic_pointer_cast<BookTheme>(objectForKey("override")); }

    // How a conversion sets the record's language: from the style manager's
    // key for the book's language, or not at all.
    struct FontFamilyInfo {
        BEStyleManaging const* styleManager { nullptr };
        std::string language;
        static FontFamilyInfo none() { return {}; }
        static FontFamilyInfo info(BEStyleManaging const* styleManager, std::string language) { return { styleManager, std::move(language) }; }
        bool isNone() const { return styleManager == nullptr; }
    };

    // Writes a record into this stored theme: title and colours always; the
    // identifier, the sort order and the typography when asked.
    void update(BookThemeMutableEntity const& from, bool includingIdentifier, bool includingTypography, std::optional<int16_t> sortOrder);
    // A new record of this stored theme (and its parent); none without
    // identifier or title.
    std::shared_ptr<BookThemeMutableEntity> mutableEntity(FontFamilyInfo const&) const;
    // On an override: retired font choices take the preset's font of that
    // language, or are dropped.
    void replaceRetiredFonts();

    std::string className() const override { return "BookTheme"; }
};

// A colour as its packed 0xRRGGBBAA value, components rounded.
int64_t BookThemeRGBAHexValue(OsColor const&);
