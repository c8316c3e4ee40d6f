#include "BookThemeMutableEntity.h"

#include "BookThemeEntity.h"

#include <sstream>

std::shared_ptr<BookThemeMutableEntity> BookThemeMutableEntity::create(Values values)
{
    return std::shared_ptr<BookThemeMutableEntity>(new BookThemeMutableEntity(values));
}

BookThemeMutableEntity::BookThemeMutableEntity(Values const& values)
    : m_identifier(values.identifier)
    , m_backgroundThemeType(values.backgroundThemeType)
    , m_parent(values.parent)
    , m_title(values.title)
    , m_textColorLight(values.textColorLight)
    , m_backgroundColorLight(values.backgroundColorLight)
    , m_textColorDark(values.textColorDark)
    , m_backgroundColorDark(values.backgroundColorDark)
    , m_linkColorLight(values.linkColorLight)
    , m_linkColorDark(values.linkColorDark)
{
    fontsByLanguage.set(values.fontsByLanguage);
    language.set(values.language && !values.language->empty() ? *values.language : std::string("en"));
    isFontBolded.set(values.isFontBolded);
    lineHeight.set(values.lineHeight.value_or(0));
    letterSpacing.set(values.letterSpacing.value_or(0));
    wordSpacing.set(values.wordSpacing.value_or(0));
    justify.set(values.justify);
    allowsMultiColumns.set(values.allowsMultiColumns.value_or(true));
    hasCustomLayout.set(values.hasCustomLayout);
}

std::string BookThemeMutableEntity::fontFamily() const
{
    auto fonts = fontsByLanguage.value();
    auto key = language.value();
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second;
    return BookThemeEntity::fallbackFontFamily(key);
}

void BookThemeMutableEntity::setFontFamily(std::string const& family)
{
    auto key = language.value();
    fontsByLanguage.modify([&](BookThemeFontsByLanguage& fonts) { fonts[key] = family; });
}

void BookThemeMutableEntity::updateLanguage(std::string const& newLanguage)
{
    language.set(newLanguage.empty() ? std::string("en") : newLanguage);
}

BookThemeMutableEntity::Values BookThemeMutableEntity::values() const
{
    Values values;
    values.identifier = m_identifier;
    values.backgroundThemeType = m_backgroundThemeType;
    values.parent = m_parent;
    values.title = m_title;
    values.fontsByLanguage = fontsByLanguage.value();
    values.language = language.value();
    values.isFontBolded = isFontBolded.value();
    values.backgroundColorLight = m_backgroundColorLight;
    values.backgroundColorDark = m_backgroundColorDark;
    values.textColorLight = m_textColorLight;
    values.textColorDark = m_textColorDark;
    values.linkColorLight = m_linkColorLight;
    values.linkColorDark = m_linkColorDark;
    values.justify = justify.value();
    values.hasCustomLayout = hasCustomLayout.value();
    values.lineHeight = lineHeight.value();
    values.letterSpacing = letterSpacing.value();
    values.wordSpacing = wordSpacing.value();
    values.allowsMultiColumns = allowsMultiColumns.value();
    return values;
}

std::shared_ptr<BookThemeMutableEntity> BookThemeMutableEntity::copy() const
{
    auto values = this->values();
    values.parent = m_parent ? m_parent->copy() : nullptr;
    return create(std::move(values));
}

bool BookThemeMutableEntitiesEqual(std::shared_ptr<BookThemeMutableEntity> const& a, std::shared_ptr<BookThemeMutableEntity> const& b)
{
    if (!a || !b)
        return !a && !b;
    return a == b || *a == *b;
}

bool BookThemeMutableEntity::operator==(BookThemeMutableEntity const& other) const
{
    return m_identifier == other.m_identifier
        && BookThemeMutableEntitiesEqual(m_parent, other.m_parent)
        && m_backgroundThemeType == other.m_backgroundThemeType
        && m_title == other.m_title
        && m_backgroundColorLight == other.m_backgroundColorLight
        && m_backgroundColorDark == other.m_backgroundColorDark
        && m_textColorLight == other.m_textColorLight
        && m_textColorDark == other.m_textColorDark
        && m_linkColorLight == other.m_linkColorLight
        && m_linkColorDark == other.m_linkColorDark
        && fontsByLanguage.value() == other.fontsByLanguage.value()
        && language.value() == other.language.value()
        && fontFamily() == other.fontFamily()
        && justify.value() == other.justify.value()
        && isFontBolded.value() == other.isFontBolded.value()
        && lineHeight.value() == other.lineHeight.value()
        && letterSpacing.value() == other.letterSpacing.value()
        && wordSpacing.value() == other.wordSpacing.value()
        && allowsMultiColumns.value() == other.allowsMultiColumns.value()
        && hasCustomLayout.value() == other.hasCustomLayout.value();
}

std::string BookThemeMutableEntity::description() const
{
    auto colorText = [](OsColor const& color) { return color.hexString(); };
    std::ostringstream fonts;
    fonts << "[";
    bool first = true;
    for (auto const& [key, family] : fontsByLanguage.value()) {
        fonts << (first ? "" : ", ") << '"' << key << "\": \"" << family << '"';
        first = false;
    }
    fonts << "]";
    std::ostringstream out;
    out << "<BookThemeMutableEntity:\n\n"
        << "\t identifier: " << m_identifier << ",\n"
        << "\t title: " << m_title << ",\n"
        << "\t fontsByLanguage: " << fonts.str() << ",\n"
        << "\t language: " << language.value() << ",\n"
        << "\t fontFamily: " << fontFamily() << ",\n"
        << "\t isFontBolded: " << (isFontBolded.value() ? "true" : "false") << ",\n"
        << "\t backgroundColorLightHex: " << colorText(m_backgroundColorLight) << ",\n"
        << "\t backgroundColorDarkHex: " << colorText(m_backgroundColorDark) << ",\n"
        << "\t textColorLightHex: " << colorText(m_textColorLight) << ",\n"
        << "\t textColorDarkHex: " << colorText(m_textColorDark) << ",\n"
        << "\t linkColorLightHex: " << colorText(m_linkColorLight) << ",\n"
        << "\t linkColorDarkHex: " << colorText(m_linkColorDark) << ",\n\n"
        << "\t hasCustomLayout: " << (hasCustomLayout.value() ? "true" : "false") << ",\n"
        << "\t lineHeight: " << lineHeight.value() << ",\n"
        << "\t letterSpacing: " << letterSpacing.value() << ",\n"
        << "\t wordSpacing: " << wordSpacing.value() << ",\n"
        << "\t allowsMultiColumns: " << (allowsMultiColumns.value() ? "true" : "false") << ",\n"
        << "\t backgroundThemeType: " << BookThemeBackgroundTypeName(m_backgroundThemeType) << ",\n"
        << "\t parent: " << (m_parent ? "Optional(" + m_parent->description() + ")" : std::string("nil")) << ",\n>";
    return out.str();
}
