#include "BookTheme.h"

#include "BEStyleManaging.h"
#include "ColorExtensions.h"
#include "OsAttributeDescription.h"
#include "OsEntityDescription.h"
#include "OsManagedObjectModel.h"
#include "OsRelationshipDescription.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr char const* themeColorKeys[] = {
    "backgroundColorLightHex", "backgroundColorDarkHex", "textColorLightHex",
    "textColorDarkHex", "linkColorLightHex", "linkColorDarkHex",
};

int64_t packedComponent(double value)
{
    return int64_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}

int64_t BookThemeRGBAHexValue(OsColor const& color)
{
    return (packedComponent(color.red) << 24) | (packedComponent(color.green) << 16) | (packedComponent(color.blue) << 8)
        | packedComponent(color.alpha);
}

std::shared_ptr<OsManagedObjectModel> BookTheme::managedObjectModel()
{
    using A = OsAttributeDescription;
    auto model = OsManagedObjectModel::create("BookTheme-1");
    auto& entity = model->addEntity(entityName);
    entity.setManagedObjectClass<BookTheme>();
    // A theme without identifier or title cannot be read back, so the store
    // refuses to save one.
    entity.addAttribute(A::string("identifier").setIndexed(true).setOptional(false));
    entity.addAttribute(A::string("title").setOptional(false));
    entity.addAttribute(A::integer16("sortOrder").setDefaultValue(OsValue(0)));
    entity.addAttribute(A::transformable("fontsByLanguage"));
    entity.addAttribute(A::boolean("isFontBolded").setDefaultValue(OsValue(false)));
    entity.addAttribute(A::boolean("justify").setDefaultValue(OsValue(false)));
    entity.addAttribute(A::boolean("hasCustomLayout").setDefaultValue(OsValue(false)));
    entity.addAttribute(A::doubleAttribute("lineHeight").setDefaultValue(OsValue(0.0)));
    entity.addAttribute(A::doubleAttribute("letterSpacing").setDefaultValue(OsValue(0.0)));
    entity.addAttribute(A::doubleAttribute("wordSpacing").setDefaultValue(OsValue(0.0)));
    entity.addAttribute(A::boolean("allowsMultipleColumns").setDefaultValue(OsValue(true)));
    for (auto key : themeColorKeys)
        entity.addAttribute(A::integer64(key).setDefaultValue(OsValue(0)));
    // Deleting a preset deletes its override, so that no override outlives
    // its preset and lists as a preset of its own.
    entity.addRelationship(OsRelationshipDescription::toOne("parent", entityName, "override").setDeleteRule(OsDeleteRule::Nullify));
    entity.addRelationship(OsRelationshipDescription::toOne("override", entityName, "parent").setDeleteRule(OsDeleteRule::Cascade));
    return model;
}

void BookTheme::registerModel()
{
    static std::once_flag once;
    std::call_once(once, [] { OsManagedObjectModel::registerModelNamed(modelName, [] { return managedObjectModel(); }); });
}

std::vector<std::shared_ptr<BookThemeMutableEntity>> const& BookTheme::presets()
{
    static std::vector<std::shared_ptr<BookThemeMutableEntity>> const list = [] {
        struct Preset {
            char const* identifier;
            BookThemeBackgroundType type;
            char const* title;
            char const* font;
            bool bold;
            bool justify;
            double lineHeight;
            int64_t colors[6]; // background, text, link: light then dark
        };
        static constexpr Preset table[] = {
            { "theme1", BookThemeBackgroundType::original, "Original", "", false, true, 1.45,
                { 0xFFFFFFFF, 0x000000FF, 0x007AFFFF, 0x000000FF, 0xFFFFFFFF, 0x009DDCFF } },
            { "theme2", BookThemeBackgroundType::quiet, "Quiet", "Georgia", false, true, 1.4,
                { 0x4A4A4DFF, 0xEBEBF599, 0x009DDCFF, 0x000000FF, 0x8D8D93FF, 0x009DDCFF } },
            { "theme3", BookThemeBackgroundType::paper, "Paper", "Charter", false, false, 1.55,
                { 0xEEEDEDFF, 0x201C1CFF, 0x007AFFFF, 0x1C1C1EFF, 0xF2F2F0FF, 0x009DDCFF } },
            { "theme4", BookThemeBackgroundType::bold, "Bold", "system-ui", true, false, 1.5,
                { 0xFFFFFFFF, 0x1C1C1EFF, 0x007AFFFF, 0x000000FF, 0xEFEFF2FF, 0x009DDCFF } },
            { "theme5", BookThemeBackgroundType::calm, "Calm", "Palatino", false, false, 1.55,
                { 0xF1E2C9FF, 0x372D24FF, 0xBF9230FF, 0x423B30FF, 0xF9ECDBFF, 0x009DDCFF } },
            { "theme6", BookThemeBackgroundType::focus, "Focus", "Avenir Next", false, true, 1.4,
                { 0xFFFCF4FF, 0x141200FF, 0xBF9230FF, 0x18160CFF, 0xFFF9EBFF, 0x009DDCFF } },
        };
        std::vector<std::shared_ptr<BookThemeMutableEntity>> presets;
        for (auto const& preset : table) {
            BookThemeMutableEntity::Values values;
            values.identifier = preset.identifier;
            values.backgroundThemeType = preset.type;
            values.title = preset.title;
            values.fontsByLanguage = { { "en", preset.font } };
            values.isFontBolded = preset.bold;
            values.backgroundColorLight = colorWithRGBAHex(preset.colors[0]);
            values.textColorLight = colorWithRGBAHex(preset.colors[1]);
            values.linkColorLight = colorWithRGBAHex(preset.colors[2]);
            values.backgroundColorDark = colorWithRGBAHex(preset.colors[3]);
            values.textColorDark = colorWithRGBAHex(preset.colors[4]);
            values.linkColorDark = colorWithRGBAHex(preset.colors[5]);
            values.justify = preset.justify;
            values.hasCustomLayout = false;
            values.lineHeight = preset.lineHeight;
            presets.push_back(BookThemeMutableEntity::create(std::move(values)));
        }
        return presets;
    }();
    return list;
}

std::optional<BookThemeFontsByLanguage> BookTheme::fontsByLanguage() const
{
    auto value = valueForKey("fontsByLanguage");
    auto dictionary = value.ifDictionary();
    if (!dictionary)
        return std::nullopt;
    BookThemeFontsByLanguage fonts;
    for (auto const& [language, family] : dictionary->entries()) {
        if (auto text = family.ifString())
            fonts[language] = *text;
    }
    return fonts;
}

void BookTheme::setFontsByLanguage(BookThemeFontsByLanguage const& fonts)
{
    OsDictionary dictionary;
    for (auto const& [language, family] : fonts)
        dictionary.set(language, OsValue(family));
    setValueForKey("fontsByLanguage", OsValue(std::move(dictionary)));
}

void BookTheme::update(BookThemeMutableEntity const& from, bool includingIdentifier, bool includingTypography, std::optional<int16_t> order)
{
    setTitle(from.title());
    setValueForKey("backgroundColorLightHex", OsValue(BookThemeRGBAHexValue(from.backgroundColorLight())));
    setValueForKey("backgroundColorDarkHex", OsValue(BookThemeRGBAHexValue(from.backgroundColorDark())));
    setValueForKey("textColorLightHex", OsValue(BookThemeRGBAHexValue(from.textColorLight())));
    setValueForKey("textColorDarkHex", OsValue(BookThemeRGBAHexValue(from.textColorDark())));
    setValueForKey("linkColorLightHex", OsValue(BookThemeRGBAHexValue(from.linkColorLight())));
    setValueForKey("linkColorDarkHex", OsValue(BookThemeRGBAHexValue(from.linkColorDark())));
    if (includingIdentifier)
        setIdentifier(from.identifier());
    if (order)
        setSortOrder(*order);
    if (includingTypography) {
        setFontsByLanguage(from.fontsByLanguage.value());
        setValueForKey("justify", OsValue(from.justify.value()));
        setValueForKey("isFontBolded", OsValue(from.isFontBolded.value()));
        setValueForKey("hasCustomLayout", OsValue(from.hasCustomLayout.value()));
        setValueForKey("lineHeight", OsValue(from.lineHeight.value()));
        setValueForKey("letterSpacing", OsValue(from.letterSpacing.value()));
        setValueForKey("wordSpacing", OsValue(from.wordSpacing.value()));
        setValueForKey("allowsMultipleColumns", OsValue(from.allowsMultiColumns.value()));
    }
}

std::shared_ptr<BookThemeMutableEntity> BookTheme::mutableEntity(FontFamilyInfo const& info) const
{
    auto identifier = this->identifier();
    auto title = this->title();
    if (!identifier || !title)
        return nullptr;
    BookThemeMutableEntity::Values values;
    values.identifier = *identifier;
    values.backgroundThemeType = BookThemeBackgroundType::unknown;
    for (auto const& preset : presets()) {
        if (preset->identifier() == *identifier)
            values.backgroundThemeType = preset->backgroundThemeType();
    }
    if (auto parent = this->parent())
        values.parent = parent->mutableEntity(info);
    values.title = *title;
    values.fontsByLanguage = fontsByLanguage().value_or(BookThemeFontsByLanguage {});
    values.isFontBolded = isFontBolded();
    values.backgroundColorLight = colorWithRGBAHex(colorHex("backgroundColorLightHex"));
    values.backgroundColorDark = colorWithRGBAHex(colorHex("backgroundColorDarkHex"));
    values.textColorLight = colorWithRGBAHex(colorHex("textColorLightHex"));
    values.textColorDark = colorWithRGBAHex(colorHex("textColorDarkHex"));
    values.linkColorLight = colorWithRGBAHex(colorHex("linkColorLightHex"));
    values.linkColorDark = colorWithRGBAHex(colorHex("linkColorDarkHex"));
    values.justify = justify();
    values.hasCustomLayout = hasCustomLayout();
    values.lineHeight = lineHeight();
    values.letterSpacing = letterSpacing();
    values.wordSpacing = wordSpacing();
    values.allowsMultiColumns = allowsMultipleColumns();
    auto record = BookThemeMutableEntity::create(std::move(values));
    if (!info.isNone()) {
        auto suffix = BEStyleManaging::suffixForLanguage(info.language);
        record->updateLanguage(suffix);
    }
    return record;
}

void BookTheme::replaceRetiredFonts()
{
    auto parent = this->parent();
    if (!parent)
        return;
    auto parentFonts = parent->fontsByLanguage();
    auto fonts = fontsByLanguage();
    if (!parentFonts || !fonts)
        return;
    for (auto it = fonts->begin(); it != fonts->end();) {
        auto const& family = it->second;
        if (family == "Publico Text" || family == "Canela Text" || family == "Proxima Nova") {
            auto replacement = parentFonts->find(it->first);
            if (replacement != parentFonts->end()) {
                it->second = replacement->second;
                ++it;
            } else {
                it = fonts->erase(it);
            }
        } else {
            ++it;
        }
    }
    setFontsByLanguage(*fonts);
}
