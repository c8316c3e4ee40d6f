#pragma once

#include "BookThemeTypes.h"
#include "OsColor.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

using BookThemeFontsByLanguage = std::map<std::string, std::string>;

// The editable form of one reading theme, between the stored record of the
// themes database and the immutable theme value. Its typography is
// observable; its identity, title and colours are fixed.
class BookThemeMutableEntity : public OsObject, public OsObservableObject {
public:
    // The designated initialiser's arguments, in its order. An absent or
    // empty language gives "en"; absent spacings give 0; absent
    // allowsMultiColumns gives true.
    struct Values {
        std::string identifier;
        BookThemeBackgroundType backgroundThemeType { BookThemeBackgroundType::unknown };
        std::shared_ptr<BookThemeMutableEntity> parent;
        std::string title;
        BookThemeFontsByLanguage fontsByLanguage;
        std::optional<std::string> language;
        bool isFontBolded { false };
        OsColor backgroundColorLight;
        OsColor backgroundColorDark;
        OsColor textColorLight;
        OsColor textColorDark;
        OsColor linkColorLight;
        OsColor linkColorDark;
        bool justify { false };
        bool hasCustomLayout { false };
        std::optional<double> lineHeight;
        std::optional<double> letterSpacing;
        std::optional<double> wordSpacing;
        std::optional<bool> allowsMultiColumns;
    };
    static std::shared_ptr<BookThemeMutableEntity> create(Values);
    // The first preset (the shared "theme1" record, not a copy).
    static std::shared_ptr<BookThemeMutableEntity> firstTheme();

    std::string const& identifier() const { return m_identifier; }
    BookThemeBackgroundType backgroundThemeType() const { return m_backgroundThemeType; }
    std::shared_ptr<BookThemeMutableEntity> const& parent() const { return m_parent; }
    std::string const& title() const { return m_title; }
    OsColor const& textColorLight() const { return m_textColorLight; }
    OsColor const& backgroundColorLight() const { return m_backgroundColorLight; }
    OsColor const& textColorDark() const { return m_textColorDark; }
    OsColor const& backgroundColorDark() const { return m_backgroundColorDark; }
    OsColor const& linkColorLight() const { return m_linkColorLight; }
    OsColor const& linkColorDark() const { return m_linkColorDark; }

    OsPublished<BookThemeFontsByLanguage> fontsByLanguage { this, {} };
    OsPublished<std::string> language { this, "en" };
    // The font of the current language, else the language's fallback family;
    // writing sets the current language's entry.
    std::string fontFamily() const;
    void setFontFamily(std::string const&);
    OsPublished<bool> isFontBolded { this, false };
    OsPublished<double> lineHeight { this, 0 };
    OsPublished<double> letterSpacing { this, 0 };
    OsPublished<double> wordSpacing { this, 0 };
    OsPublished<bool> justify { this, false };
    OsPublished<bool> allowsMultiColumns { this, true };
    OsPublished<bool> hasCustomLayout { this, false };

    // "en" for an empty text.
    void updateLanguage(std::string const&);
    // The same values, with a copy of the parent (never the same parent).
    std::shared_ptr<BookThemeMutableEntity> copy() const;
    // A multi-line text for logs.
    std::string description() const;
    Values values() const;

    bool operator==(BookThemeMutableEntity const&) const;

private:
    explicit BookThemeMutableEntity(Values const&);
    std::string m_identifier;
    BookThemeBackgroundType m_backgroundThemeType;
    std::shared_ptr<BookThemeMutableEntity> m_parent;
    std::string m_title;
    OsColor m_textColorLight;
    OsColor m_backgroundColorLight;
    OsColor m_textColorDark;
    OsColor m_backgroundColorDark;
    OsColor m_linkColorLight;
    OsColor m_linkColorDark;
};

// Equality of two optional records: both absent, or both present and equal.
bool BookThemeMutableEntitiesEqual(std::shared_ptr<BookThemeMutableEntity> const&, std::shared_ptr<BookThemeMutableEntity> const&);
