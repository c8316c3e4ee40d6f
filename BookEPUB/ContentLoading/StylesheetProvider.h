#pragma once

#include "BEWebViewFactoryStylesheetSet.h"
#include "OsCurrentValueSubject.h"

#include <memory>
#include <optional>

class BEStyleManaging;
class BookContentLayoutProviding;
struct BookThemeEntity;

// One per open book: the stylesheet set every web view of the book gets, the
// style manager whose font they register, and the current theme.
class StylesheetProvider {
public:
    StylesheetProvider(std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet, std::shared_ptr<BEStyleManaging> styleManager,
        std::shared_ptr<BookThemeEntity const> currentTheme);
    virtual ~StylesheetProvider() = default;

    std::shared_ptr<BEWebViewFactoryStylesheetSet> const& stylesheetSet() const { return m_stylesheetSet; }
    std::shared_ptr<BEStyleManaging> const& styleManager() const { return m_styleManager; }
    std::shared_ptr<BookThemeEntity const> const& currentTheme() const { return m_currentTheme; }
    void setCurrentTheme(std::shared_ptr<BookThemeEntity const> theme) { m_currentTheme = std::move(theme); }
    // A new set for every web view of the book; subscribers get the current set first.
    void setStylesheetSet(std::shared_ptr<BEWebViewFactoryStylesheetSet>);
    OsPublisher<std::shared_ptr<BEWebViewFactoryStylesheetSet>> stylesheetSetPublisher() const;
    // The content configuration the stylesheets are for.
    std::shared_ptr<BookContentLayoutProviding> const& layoutProvider() const { return m_layoutProvider; }
    void update(std::shared_ptr<BookContentLayoutProviding> layoutProvider) { m_layoutProvider = std::move(layoutProvider); }

private:
    std::shared_ptr<BEWebViewFactoryStylesheetSet> m_stylesheetSet;
    std::shared_ptr<BEStyleManaging> m_styleManager;
    std::shared_ptr<BookThemeEntity const> m_currentTheme;
    std::shared_ptr<BookContentLayoutProviding> m_layoutProvider;
    std::shared_ptr<OsCurrentValueSubject<std::shared_ptr<BEWebViewFactoryStylesheetSet>>> m_stylesheetSetSubject;
};
