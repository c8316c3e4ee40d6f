#pragma once

#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsScopedNotificationObserver.h"

#include <memory>

class OsViewController;
class OsWindow;

// Finds the asset view controller (the open book's) shown in a window and
// publishes it; looks again whenever a reader's intents information
// changes, and on refresh().
class WindowIntaroAssetViewControllerTracker : public OsObject {
public:
    static std::shared_ptr<WindowIntaroAssetViewControllerTracker> create();
    void start();

    std::shared_ptr<OsWindow> window() const { return m_window; }
    // A different window restarts the observation.
    void setWindow(std::shared_ptr<OsWindow>);
    void refresh();
    OsPublisher<std::shared_ptr<OsViewController>> assetViewControllerPublisher() const { return m_assetViewController->eraseToAnyPublisher(); }
    std::shared_ptr<OsViewController> assetViewController() const { return m_assetViewController->value(); }

    // The first view controller of the window's tree that shows a book.
    static std::shared_ptr<OsViewController> findAssetViewController(std::shared_ptr<OsViewController> const& root);

private:
    WindowIntaroAssetViewControllerTracker() = default;
    std::shared_ptr<OsWindow> m_window;
    std::shared_ptr<OsCurrentValueSubject<std::shared_ptr<OsViewController>>> m_assetViewController;
    OsScopedNotificationObserver m_observer;
    OsLog m_log { "com.kestrane.Folira", "WindowIntaroAssetViewControllerTracker" };
};
