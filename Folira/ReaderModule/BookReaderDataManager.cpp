#include "BookReaderDataManager.h"

#include "BEBookLayoutMode.h"
#include "BookLayoutModeManaging.h"
#include "BookThemeEntity.h"
#include "OsClock.h"
#include "ReadingSettingsProviding.h"

std::shared_ptr<BookReaderDataManager> BookReaderDataManager::create(std::shared_ptr<BookProviding> bookProviderService,
    std::shared_ptr<AnnotationProviding> annotationProviderService, std::shared_ptr<BookReaderPurchaseHandler> purchaseHandler,
    std::shared_ptr<BookReaderConfigurationHandler> configurationHandler, std::shared_ptr<InfoBarMessaging> infoBarMessageService,
    std::shared_ptr<ReadingSettingsManaging> readingSettingsManager, std::shared_ptr<BookLayoutModeManaging> layoutModeManager)
{
    std::shared_ptr<BookReaderDataManager> manager(new BookReaderDataManager);
    manager->m_bookProviderService = std::move(bookProviderService);
    manager->m_annotationProviderService = std::move(annotationProviderService);
    manager->m_purchaseHandler = std::move(purchaseHandler);
    manager->m_configurationHandler = std::move(configurationHandler);
    manager->m_infoBarMessageService = std::move(infoBarMessageService);
    manager->m_readingSettingsManager = std::move(readingSettingsManager);
    manager->m_layoutModeManager = std::move(layoutModeManager);
    manager->m_stateSubject = OsCurrentValueSubject<BookReaderDataManagerState>::create(BookReaderDataManagerState {});
    if (manager->m_purchaseHandler)
        manager->m_purchaseHandler->setDelegate(manager);
    if (manager->m_configurationHandler)
        manager->m_configurationHandler->setDelegate(manager);
    manager->subscribe();
    return manager;
}

void BookReaderDataManager::subscribe()
{
    std::weak_ptr<BookReaderDataManager> weakSelf = sharedAs<BookReaderDataManager>();
    if (m_readingSettingsManager) {
        m_readingSettingsTask = m_readingSettingsManager->currentThemePublisher().sink([weakSelf](BookThemeEntity const& theme) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto state = self->m_stateSubject->value();
            state.canonicalThemeID = theme.canonicalID();
            state.isDarkAppearanceEnabled = theme.isDarkMode;
            self->m_stateSubject->send(state);
        });
    }
    if (m_layoutModeManager) {
        auto modes = m_layoutModeManager->layoutModePublisher().prepend(m_layoutModeManager->layoutMode());
        m_layoutModeTask = modes.sink([weakSelf](BEBookLayoutMode const& mode) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto state = self->m_stateSubject->value();
            state.isContinuousScrollEnabled = isScroll(mode);
            self->m_stateSubject->send(state);
        });
    }
}

void BookReaderDataManager::handleUpdate(BookReaderConfigurationUpdate const&)
{
    // Standard output belongs to the program's dumps; the notice goes to the log.
    m_log.debug("{} - {}: handleUpdate(_:)", OsClock::unixNow(), className());
}
