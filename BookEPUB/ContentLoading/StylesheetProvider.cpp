#include "StylesheetProvider.h"

StylesheetProvider::StylesheetProvider(std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet,
    std::shared_ptr<BEStyleManaging> styleManager, std::shared_ptr<BookThemeEntity const> currentTheme)
    : m_stylesheetSet(stylesheetSet ? std::move(stylesheetSet) : BEWebViewFactoryStylesheetSet::create())
    , m_styleManager(std::move(styleManager))
    , m_currentTheme(std::move(currentTheme))
{
}
