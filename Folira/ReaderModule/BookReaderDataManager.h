#pragma once

#include "BookReaderPurchaseHandler.h"
#include "OsAnyCancellable.h"
#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "OsObject.h"
#include "PLAssetViewController.h"

#include <memory>
#include <optional>
#include <string>

class AnnotationProviding;
class BookLayoutModeManaging;
class BookProviding;
class InfoBarMessaging;
class ReadingSettingsManaging;

// What the data manager publishes of the open book's settings.
struct BookReaderDataManagerState {
    bool isContinuousScrollEnabled { false };
    bool isDarkAppearanceEnabled { false };
    std::optional<std::string> canonicalThemeID;
    bool operator==(BookReaderDataManagerState const&) const = default;
};

// A configuration change the reader's container reports.
struct BookReaderConfigurationUpdate {
    std::string reason;
};

class BookReaderConfigurationHandlingDelegate {
public:
    virtual ~BookReaderConfigurationHandlingDelegate() = default;
    virtual void handleUpdate(BookReaderConfigurationUpdate const&) = 0;
};

// Passes the container's configuration updates to its delegate.
class BookReaderConfigurationHandler {
public:
    std::shared_ptr<BookReaderConfigurationHandlingDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<BookReaderConfigurationHandlingDelegate> delegate) { m_delegate = std::move(delegate); }
    void handle(BookReaderConfigurationUpdate const& update)
    {
        if (auto target = delegate())
            target->handleUpdate(update);
    }

private:
    std::weak_ptr<BookReaderConfigurationHandlingDelegate> m_delegate;
};

// The reader's data: the open book's services, and the published state of
// its scroll mode, dark appearance and theme.
class BookReaderDataManager : public OsObject, public BookReaderConfigurationHandlingDelegate, public BookReaderPurchaseHandlingDelegate {
public:
    static std::shared_ptr<BookReaderDataManager> create(std::shared_ptr<BookProviding> bookProviderService,
        std::shared_ptr<AnnotationProviding> annotationProviderService, std::shared_ptr<BookReaderPurchaseHandler> purchaseHandler,
        std::shared_ptr<BookReaderConfigurationHandler> configurationHandler, std::shared_ptr<InfoBarMessaging> infoBarMessageService,
        std::shared_ptr<ReadingSettingsManaging> readingSettingsManager, std::shared_ptr<BookLayoutModeManaging> layoutModeManager);

    std::shared_ptr<PLAssetViewControllerDelegate> assetViewControllerDelegate() const { return m_assetViewControllerDelegate.lock(); }
    void setAssetViewControllerDelegate(std::weak_ptr<PLAssetViewControllerDelegate> delegate) { m_assetViewControllerDelegate = std::move(delegate); }
    BookReaderDataManagerState state() const { return m_stateSubject->value(); }
    OsPublisher<BookReaderDataManagerState> statePublisher() const { return m_stateSubject->eraseToAnyPublisher(); }

    // Logged; the state is unchanged.
    void handleUpdate(BookReaderConfigurationUpdate const&) override;
    std::string className() const override { return "BookReaderDataManager"; }

private:
    BookReaderDataManager() = default;
    void subscribe();

    std::weak_ptr<PLAssetViewControllerDelegate> m_assetViewControllerDelegate;
    std::shared_ptr<BookProviding> m_bookProviderService;
    std::shared_ptr<AnnotationProviding> m_annotationProviderService;
    std::shared_ptr<BookReaderPurchaseHandler> m_purchaseHandler;
    std::shared_ptr<BookReaderConfigurationHandler> m_configurationHandler;
    std::shared_ptr<InfoBarMessaging> m_infoBarMessageService;
    std::shared_ptr<ReadingSettingsManaging> m_readingSettingsManager;
    std::shared_ptr<BookLayoutModeManaging> m_layoutModeManager;
    OsAnyCancellable m_readingSettingsTask;
    OsAnyCancellable m_layoutModeTask;
    std::shared_ptr<OsCurrentValueSubject<BookReaderDataManagerState>> m_stateSubject;
    OsLog m_log { "com.kestrane.Folira", "Folira/BookReaderDataManager" };
};
