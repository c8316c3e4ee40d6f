#include "BookReaderDataManager.h"

#include "BEBookLayoutMode.h"
#include "BookLayoutModeManaging.h"
#include "BookThemeEntity.h"
#include "OsClock.h"
#include "ReaderStateUpdates.h"
#include "ReadingSettingsProviding.h"
#include "ThemeAppearanceManager.h"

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
            // The appearance setting is read as each theme arrives.
            self->m_stateSubject->send(readerStateApplyingTheme(self->m_stateSubject->value(), theme, themeAppearanceManager()->appearance()));
        });
    }
    if (m_layoutModeManager) {
        auto modes = m_layoutModeManager->layoutModePublisher().prepend(m_layoutModeManager->layoutMode());
        m_layoutModeTask = modes.sink([weakSelf](BEBookLayoutMode const& mode) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_stateSubject->send(readerStateApplyingLayoutMode(self->m_stateSubject->value(), mode));
        });
    }
}

void BookReaderDataManager::handleUpdate(BookReaderConfigurationUpdate const&)
{
    // Standard output belongs to the program's dumps; the notice goes to the log.
    m_log.debug("{} - {}: handleUpdate(_:)", OsClock::unixNow(), className());
}
