#include "CurrentThemePersistence.h"

#include "OsUserDefaults.h"

std::shared_ptr<CurrentThemePersistence> CurrentThemePersistence::shared()
{
    static std::shared_ptr<CurrentThemePersistence> const instance = create(nullptr);
    return instance;
}

std::shared_ptr<CurrentThemePersistence> CurrentThemePersistence::create(std::shared_ptr<OsUserDefaults> userDefaults)
{
    return std::shared_ptr<CurrentThemePersistence>(new CurrentThemePersistence(std::move(userDefaults)));
}

CurrentThemePersistence::CurrentThemePersistence(std::shared_ptr<OsUserDefaults> userDefaults)
    : m_publisher(OsPassthroughSubject<std::string>::create())
    , m_userDefaults(std::move(userDefaults))
{
}

std::optional<std::string> CurrentThemePersistence::themeIdentifier() const
{
    auto defaults = m_userDefaults ? m_userDefaults : OsUserDefaults::standardUserDefaults();
    return defaults->stringForKey(currentThemeKey);
}

void CurrentThemePersistence::setThemeIdentifier(std::optional<std::string> const& identifier)
{
    if (!identifier)
        return;
    auto defaults = m_userDefaults ? m_userDefaults : OsUserDefaults::standardUserDefaults();
    defaults->setObject(OsValue(*identifier), currentThemeKey);
    m_publisher->send(*identifier);
}
