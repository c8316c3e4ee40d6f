#include "StylesheetProvider.h"

StylesheetProvider::StylesheetProvider(std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet,
    std::shared_ptr<BEStyleManaging> styleManager, std::shared_ptr<BookThemeEntity const> currentTheme)
    : m_stylesheetSet(stylesheetSet ? std::move(stylesheetSet) : BEWebViewFactoryStylesheetSet::create())
    , m_styleManager(std::move(styleManager))
    , m_currentTheme(std::move(currentTheme))
    , m_stylesheetSetSubject(OsCurrentValueSubject<std::shared_ptr<BEWebViewFactoryStylesheetSet>>::create(m_stylesheetSet))
{
}

void StylesheetProvider::setStylesheetSet(std::shared_ptr<BEWebViewFactoryStylesheetSet> set)
{
    m_stylesheetSet = set ? std::move(set) : BEWebViewFactoryStylesheetSet::create();
    m_stylesheetSetSubject->send(m_stylesheetSet);
}

OsPublisher<std::shared_ptr<BEWebViewFactoryStylesheetSet>> StylesheetProvider::stylesheetSetPublisher() const
{
    return m_stylesheetSetSubject->eraseToAnyPublisher();
}
