#pragma once

#include "BEWebViewFactoryStylesheetSet.h"
#include "OsCurrentValueSubject.h"
#include "OsPublisher.h"

#include <memory>
#include <string>
#include <vector>

class BEFontFallbackProviding;
class BEStyleManaging;
class BookContentLayoutProviding;
class BookEntityType;
class LuminanceAnalyzing;
class ReadingSettingsProviding;
struct BookThemeEntity;
struct OsColor;
using BELuminanceAnalyzing = LuminanceAnalyzing;

// One per open reflowable book: turns the book, the reading theme, the layout
// and the style manager's fonts into the one stylesheet set every web view of
// the book gets. The set object is made once and rebuilt in place whenever the
// theme or the layout changes, then published again, so holders of the set
// always see the latest styles.
class StylesheetProvider : public std::enable_shared_from_this<StylesheetProvider> {
public:
    // Subscribes to the reading settings' theme at once: the set is complete
    // when this returns. The subscription does not keep the provider alive.
    static std::shared_ptr<StylesheetProvider> create(std::shared_ptr<BookEntityType const> bookEntity,
        std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, std::shared_ptr<BookContentLayoutProviding> layoutProvider,
        std::shared_ptr<BELuminanceAnalyzing> luminanceAnalyzer, std::shared_ptr<BEStyleManaging> styleManager,
        std::shared_ptr<BEFontFallbackProviding> fontFallbackProvider);
    virtual ~StylesheetProvider();

    std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet() const { return m_stylesheetSet; }
    void setStylesheetSet(std::shared_ptr<BEWebViewFactoryStylesheetSet>);
    // The set after every rebuild (the current one first).
    OsPublisher<std::shared_ptr<BEWebViewFactoryStylesheetSet>> stylesheetSetPublisher() const;

    // The reading settings' current theme; none without reading settings.
    std::shared_ptr<BookThemeEntity const> currentTheme() const;
    std::shared_ptr<BELuminanceAnalyzing> const& luminanceAnalyzer() const { return m_luminanceAnalyzer; }
    std::shared_ptr<BEStyleManaging> const& styleManager() const { return m_styleManager; }
    std::shared_ptr<BookEntityType const> const& book() const { return m_book; }
    std::shared_ptr<BookContentLayoutProviding> const& layoutProvider() const { return m_layoutProvider; }

    // Takes the new layout and rebuilds at once.
    void update(std::shared_ptr<BookContentLayoutProviding> layoutProvider);

    // "rgba(R%,G%,B%,1)", components in percent rounded to three decimals.
    static std::string cssColor(OsColor const&);
    // The engine style sheet of that name ("user_stylesheet_base"), read
    // once per process; the empty text when it is missing.
    static std::string const& engineStylesheet(std::string const& name);

protected:
    StylesheetProvider(std::shared_ptr<BookEntityType const>, std::shared_ptr<ReadingSettingsProviding>,
        std::shared_ptr<BookContentLayoutProviding>, std::shared_ptr<BELuminanceAnalyzing>, std::shared_ptr<BEStyleManaging>,
        std::shared_ptr<BEFontFallbackProviding>);

private:
    void subscribe();
    void updateStylesheets();
    void updateStylesheets(BookThemeEntity const&);
    std::string fontFamilyList(BookThemeEntity const&, std::string const& language) const;

    std::shared_ptr<BEWebViewFactoryStylesheetSet> m_stylesheetSet;
    std::shared_ptr<BookEntityType const> m_book;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<BEFontFallbackProviding> m_fontFallbackProvider;
    std::shared_ptr<BookContentLayoutProviding> m_layoutProvider;
    std::shared_ptr<BELuminanceAnalyzing> m_luminanceAnalyzer;
    std::shared_ptr<BEStyleManaging> m_styleManager;
    std::vector<OsAnyCancellable> m_subscribers;
    std::shared_ptr<OsCurrentValueSubject<std::shared_ptr<BEWebViewFactoryStylesheetSet>>> m_stylesheetSetSubject;
};
