#include "ThemeOptionsInteractor.h"

#include "BEStyleManaging.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "BookThemeDatabaseProviding.h"
#include "OsLog.h"
#include "OsUserDefaults.h"

namespace {

OsLog const& themeOptionsInteractorLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "ThemeOptionsInteractor");
    return log;
}

}

std::shared_ptr<ThemeOptionsDataManager> ThemeOptionsDataManager::create(std::shared_ptr<BookProviding> bookProvider,
    std::shared_ptr<BookThemeDatabaseManaging> themeDatabaseManager, std::shared_ptr<BEStyleManaging> styleManager)
{
    auto manager = std::shared_ptr<ThemeOptionsDataManager>(new ThemeOptionsDataManager());
    manager->m_bookProvider = std::move(bookProvider);
    manager->m_themeDatabaseManager = std::move(themeDatabaseManager);
    manager->m_styleManager = std::move(styleManager);
    std::weak_ptr<ThemeOptionsDataManager> weak = manager;
    auto changes = manager->m_themeDatabaseManager->changedThemeIDsPublisher();
    manager->m_subscribers.push_back(changes
            .map([](BookThemeDatabaseChangedThemeIDs const& changed) {
                std::set<std::string> touched = changed.inserted;
                touched.insert(changed.updated.begin(), changed.updated.end());
                return touched;
            })
            .filter([](std::set<std::string> const& touched) { return !touched.empty(); })
            .sink([weak](std::set<std::string> const& touched) {
                if (auto self = weak.lock()) {
                    if (auto delegate = self->m_delegate.lock())
                        delegate->themesDidChange(touched);
                }
            }));
    manager->m_subscribers.push_back(changes
            .map([](BookThemeDatabaseChangedThemeIDs const& changed) { return changed.deleted; })
            .filter([](std::set<std::string> const& deleted) { return !deleted.empty(); })
            .sink([weak](std::set<std::string> const& deleted) {
                if (auto self = weak.lock()) {
                    if (auto delegate = self->m_delegate.lock())
                        delegate->themesWereDeleted(deleted);
                }
            }));
    return manager;
}

std::string ThemeOptionsDataManager::bookLanguage() const
{
    auto entity = m_bookProvider->bookEntity();
    return entity ? entity->bookLanguage() : std::string();
}

bool ThemeOptionsDataManager::showOriginalFontOption() const
{
    auto entity = m_bookProvider->bookEntity();
    return entity && entity->showOriginalFontOption();
}

void ThemeOptionsDataManager::updateTheme(std::shared_ptr<BookThemeMutableEntity> const& theme, ThemeRecordCompletion completion)
{
    m_themeDatabaseManager->createOrUpdate(theme, m_styleManager, bookLanguage(), std::move(completion));
}

void ThemeOptionsDataManager::fetchTheme(std::string const& identifier, std::function<void(std::shared_ptr<BookThemeMutableEntity>)> completion)
{
    m_themeDatabaseManager->fetchMutableTheme(identifier, true, m_styleManager, bookLanguage(), std::move(completion));
}

void ThemeOptionsDataManager::deleteTheme(std::string const& identifier, std::function<void(bool)> completion)
{
    m_themeDatabaseManager->deleteTheme(identifier, std::move(completion));
}

void ThemeOptionsDataManager::saveOverride(std::shared_ptr<BookThemeMutableEntity> const& theme, ThemeRecordCompletion completion)
{
    m_themeDatabaseManager->saveOverride(theme, m_styleManager, bookLanguage(), std::move(completion));
}

std::shared_ptr<ThemeOptionsInteractor> ThemeOptionsInteractor::create(std::shared_ptr<ThemeOptionsDataManaging> dataManager,
    std::shared_ptr<OsUserDefaults> userDefaults)
{
    auto interactor = std::shared_ptr<ThemeOptionsInteractor>(new ThemeOptionsInteractor());
    interactor->m_dataManager = std::move(dataManager);
    interactor->m_userDefaults = std::move(userDefaults);
    interactor->m_dataManager->setDelegate(interactor);
    interactor->m_userDefaults->registerDefaults(OsDictionary { { isAutomaticOptionsGlobalKey, OsValue(true) } });
    return interactor;
}

bool ThemeOptionsInteractor::isAutomaticOptionsGlobal() const
{
    return m_userDefaults->boolForKey(isAutomaticOptionsGlobalKey);
}

void ThemeOptionsInteractor::setIsAutomaticOptionsGlobal(bool value)
{
    m_userDefaults->setBool(value, isAutomaticOptionsGlobalKey);
    if (auto delegate = m_delegate.lock())
        delegate->automaticOptionsGlobalDidChange(value);
}

void ThemeOptionsInteractor::saveTheme(std::shared_ptr<BookThemeMutableEntity> const& theme, ThemeRecordCompletion completion)
{
    m_dataManager->saveOverride(theme, std::move(completion));
}

void ThemeOptionsInteractor::fetchEffectiveTheme(std::shared_ptr<BookThemeMutableEntity> const& theme,
    std::function<void(std::shared_ptr<BookThemeMutableEntity>)> completion)
{
    auto const& identifier = theme->parent() ? theme->parent()->identifier() : theme->identifier();
    m_dataManager->fetchTheme(identifier, std::move(completion));
}

void ThemeOptionsInteractor::deleteOverride(std::shared_ptr<BookThemeMutableEntity> const& theme, std::function<void(bool)> completion)
{
    if (!theme->parent()) {
        themeOptionsInteractorLog().info("theme has no override to delete: {}", theme->identifier());
        if (completion)
            completion(false);
        return;
    }
    m_dataManager->deleteTheme(theme->identifier(), std::move(completion));
}

void ThemeOptionsInteractor::themesDidChange(std::set<std::string> const& identifiers)
{
    if (auto delegate = m_delegate.lock())
        delegate->themesDidChange(identifiers);
}

void ThemeOptionsInteractor::themesWereDeleted(std::set<std::string> const& identifiers)
{
    if (auto delegate = m_delegate.lock())
        delegate->themesWereDeleted(identifiers);
}
