#include "WindowIntaroAssetViewControllerTracker.h"

#include "HXIntaroAssetViewControllerInfo.h"
#include "OsNotificationCenter.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "PLAssetViewController.h"

std::shared_ptr<WindowIntaroAssetViewControllerTracker> WindowIntaroAssetViewControllerTracker::create()
{
    auto tracker = std::shared_ptr<WindowIntaroAssetViewControllerTracker>(new WindowIntaroAssetViewControllerTracker);
    tracker->m_assetViewController = OsCurrentValueSubject<std::shared_ptr<OsViewController>>::create(nullptr);
    return tracker;
}

void WindowIntaroAssetViewControllerTracker::start()
{
    auto center = OsNotificationCenter::defaultCenter();
    m_observer = OsScopedNotificationObserver(center,
        center->addObserverForName(std::string(HXIntaroAssetViewControllerInfoDidChangeNotification), nullptr, nullptr,
            [weak = weakAs<WindowIntaroAssetViewControllerTracker>()](OsNotification const&) {
                if (auto self = weak.lock())
                    self->refresh();
            }));
}

void WindowIntaroAssetViewControllerTracker::setWindow(std::shared_ptr<OsWindow> window)
{
    if (window == m_window)
        return;
    m_window = std::move(window);
    m_log.notice("Observing window: {}", OsPrivate(m_window ? m_window->className() : std::string("nil")));
    refresh();
}

void WindowIntaroAssetViewControllerTracker::refresh()
{
    auto found = m_window ? findAssetViewController(m_window->rootViewController()) : nullptr;
    if (found != m_assetViewController->value())
        m_assetViewController->send(found);
}

std::shared_ptr<OsViewController> WindowIntaroAssetViewControllerTracker::findAssetViewController(std::shared_ptr<OsViewController> const& root)
{
    if (!root)
        return nullptr;
    // What is presented lies above the presenter's own tree.
    if (auto presented = findAssetViewController(root->presentedViewController()))
        return presented;
    if (std::dynamic_pointer_cast<PLAssetViewController>(root))
        return root;
    auto const& children = root->childViewControllers();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (auto found = findAssetViewController(*child))
            return found;
    }
    return nullptr;
}
