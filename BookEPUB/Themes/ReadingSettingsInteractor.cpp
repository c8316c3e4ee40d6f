#include "ReadingSettingsInteractor.h"

#include "BEStyleManaging.h"
#include "BookEntity.h"
#include "BookLayoutModeManaging.h"
#include "BookPaginationEntity.h"
#include "BookProviding.h"
#include "BookTheme.h"
#include "BookThemeDatabaseProviding.h"
#include "CurrentThemePersistence.h"
#include "DocumentPaginationEntity.h"
#include "LocationProviding.h"
#include "OsLog.h"
#include "Paginating.h"

namespace {

OsLog const& readingSettingsDataManagerLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "ReadingSettingsDataManager");
    return log;
}

OsLog const& readingSettingsInteractorLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "ReadingSettingsInteractor");
    return log;
}

}

std::shared_ptr<ReadingSettingsDataManager> ReadingSettingsDataManager::create(Dependencies dependencies)
{
    auto manager = std::shared_ptr<ReadingSettingsDataManager>(new ReadingSettingsDataManager(std::move(dependencies)));
    manager->subscribe();
    return manager;
}

void ReadingSettingsDataManager::subscribe()
{
    std::weak_ptr<ReadingSettingsDataManager> weak = sharedAs<ReadingSettingsDataManager>();
    auto delegateOf = [weak]() -> std::shared_ptr<ReadingSettingsDataManagerDelegate> {
        auto self = weak.lock();
        return self ? self->m_delegate.lock() : nullptr;
    };
    m_subscribers.push_back(m_dependencies.currentThemePersistence->publisher()->sink([delegateOf](std::string const& identifier) {
        if (auto delegate = delegateOf())
            delegate->currentThemeIDDidChange(identifier);
    }));
    m_subscribers.push_back(m_dependencies.layoutModeManager->layoutModePublisher().sink([delegateOf](BEBookLayoutMode mode) {
        if (auto delegate = delegateOf())
            delegate->layoutModeDidChange(mode);
    }));
    m_subscribers.push_back(m_dependencies.themeDatabaseManager->changedThemeIDsPublisher().sink([delegateOf](BookThemeDatabaseChangedThemeIDs const&) {
        if (auto delegate = delegateOf())
            delegate->themesDidChange();
    }));
    if (m_dependencies.paginationService) {
        m_subscribers.push_back(m_dependencies.paginationService->paginationComplete().sink([weak](bool) {
            if (auto self = weak.lock())
                self->checkVerticalText();
        }));
    }
    if (m_dependencies.locationProvider) {
        m_subscribers.push_back(m_dependencies.locationProvider->currentLocationPublisher().sink([weak](Location const&) {
            if (auto self = weak.lock())
                self->checkVerticalText();
        }));
    }
}

void ReadingSettingsDataManager::checkVerticalText()
{
    auto delegate = m_delegate.lock();
    if (!delegate || !m_dependencies.paginationService || !m_dependencies.paginationService->isPaginationComplete())
        return;
    delegate->verticalTextDidChange(isVerticalText());
}

std::string ReadingSettingsDataManager::bookLanguage() const
{
    auto entity = m_dependencies.bookProvider->bookEntity();
    return entity ? entity->bookLanguage() : std::string();
}

std::optional<std::string> ReadingSettingsDataManager::currentThemeID() const
{
    return m_dependencies.currentThemePersistence->themeIdentifier();
}

void ReadingSettingsDataManager::setCurrentThemeID(std::optional<std::string> const& identifier)
{
    m_dependencies.currentThemePersistence->setThemeIdentifier(identifier);
}

BEBookLayoutMode ReadingSettingsDataManager::layoutMode() const
{
    return m_dependencies.layoutModeManager->layoutMode();
}

PageProgressDirection ReadingSettingsDataManager::pageProgressionDirection() const
{
    auto entity = m_dependencies.bookProvider->bookEntity();
    return entity ? entity->pageProgressionDirection() : PageProgressDirection::leftToRight;
}

bool ReadingSettingsDataManager::isVerticalText() const
{
    if (!m_dependencies.paginationService || !m_dependencies.locationProvider)
        return false;
    auto ordinal = m_dependencies.locationProvider->currentLocation().documentOrdinal();
    auto pagination = m_dependencies.paginationService->bookPaginationEntity();
    auto document = pagination ? pagination->documentFor(ordinal) : nullptr;
    if (!document) {
        readingSettingsDataManagerLog().error("Cannot find document at current ordinal: {}", ordinal);
        return false;
    }
    bool vertical = document->isVerticalDocument();
    readingSettingsDataManagerLog().debug("document at {} has {} text", ordinal, OsPublic(vertical ? "vertical" : "horizontal"));
    return vertical;
}

void ReadingSettingsDataManager::fetchThemes(bool hasParent, bool preferOverrides, ThemeRecordsCompletion completion)
{
    std::weak_ptr<ReadingSettingsDataManager> weak = sharedAs<ReadingSettingsDataManager>();
    auto styleManager = m_dependencies.styleManager;
    auto language = bookLanguage();
    m_dependencies.themeDatabaseManager->fetchThemes(hasParent,
        [weak, preferOverrides, styleManager, language, completion = std::move(completion)](OsResult<std::vector<std::shared_ptr<BookTheme>>> result) {
            if (!weak.lock())
                return;
            std::vector<std::shared_ptr<BookThemeMutableEntity>> records;
            if (result) {
                for (auto theme : *result) {
                    if (preferOverrides) {
                        if (auto override = theme->override())
                            theme = override;
                    }
                    if (auto record = theme->mutableEntity(BookTheme::FontFamilyInfo::info(styleManager.get(), language)))
                        records.push_back(record);
                }
            }
            if (completion)
                completion(std::move(records));
        });
}

void ReadingSettingsDataManager::deleteTheme(std::string const& identifier)
{
    std::weak_ptr<ReadingSettingsDataManager> weak = sharedAs<ReadingSettingsDataManager>();
    m_dependencies.themeDatabaseManager->deleteTheme(identifier, [weak](bool deleted) {
        auto self = weak.lock();
        if (!deleted || !self)
            return;
        if (auto delegate = self->m_delegate.lock())
            delegate->themesDidChange();
    });
}

void ReadingSettingsDataManager::updateLayoutMode(BEBookLayoutMode mode)
{
    m_dependencies.layoutModeManager->updateLayoutMode(mode);
}

std::shared_ptr<ReadingSettingsInteractor> ReadingSettingsInteractor::create(std::shared_ptr<ReadingSettingsDataManaging> dataManager)
{
    auto interactor = std::shared_ptr<ReadingSettingsInteractor>(new ReadingSettingsInteractor());
    interactor->m_dataManager = std::move(dataManager);
    interactor->m_dataManager->setDelegate(interactor);
    return interactor;
}

void ReadingSettingsInteractor::selectTheme(BookThemeEntity const& theme)
{
    m_dataManager->setCurrentThemeID(theme.canonicalID());
}

void ReadingSettingsInteractor::resetTheme(BookThemeEntity const& theme)
{
    auto parent = theme.mutableEntity ? theme.mutableEntity->parent() : nullptr;
    if (!parent) {
        readingSettingsInteractorLog().info("{}: theme is a parent theme ({}), no reset.", OsPublic("resetTheme(_:)"), theme.identifier);
        return;
    }
    m_dataManager->setCurrentThemeID(parent->identifier());
    m_dataManager->deleteTheme(theme.identifier);
}

void ReadingSettingsInteractor::fetchThemes(ThemeRecordsCompletion completion)
{
    m_dataManager->fetchThemes(false, true, std::move(completion));
}

void ReadingSettingsInteractor::layoutModeDidChange(BEBookLayoutMode mode)
{
    if (auto delegate = m_delegate.lock())
        delegate->layoutModeDidChange(mode);
}

void ReadingSettingsInteractor::currentThemeIDDidChange(std::string const& identifier)
{
    if (auto delegate = m_delegate.lock())
        delegate->currentThemeIDDidChange(identifier);
}

void ReadingSettingsInteractor::themesDidChange()
{
    if (auto delegate = m_delegate.lock())
        delegate->themesDidChange();
}

void ReadingSettingsInteractor::verticalTextDidChange(bool vertical)
{
    if (auto delegate = m_delegate.lock())
        delegate->verticalTextDidChange(vertical);
}
