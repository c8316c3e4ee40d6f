#include "OsWindow.h"

#include "OsDispatch.h"
#include "OsLog.h"
#include "OsScreen.h"
#include "OsViewController.h"
#include "OsWindowScene.h"

namespace OsWindowDetail {
static std::weak_ptr<OsWindow>& keyWindow()
{
    static std::weak_ptr<OsWindow> window;
    return window;
}
} // namespace OsWindowDetail

std::shared_ptr<OsWindow> OsWindow::create()
{
    return create(OsScreen::mainScreen()->bounds());
}

std::shared_ptr<OsWindow> OsWindow::create(OsRect frame)
{
    return std::shared_ptr<OsWindow>(new OsWindow(frame));
}

std::shared_ptr<OsWindow> OsWindow::createWithWindowScene(std::shared_ptr<OsWindowScene> const& scene)
{
    auto window = create(scene ? scene->coordinateSpaceBounds() : OsScreen::mainScreen()->bounds());
    window->setWindowScene(scene);
    return window;
}

OsWindow::OsWindow(OsRect frame)
    : OsView(frame)
{
    OsView::setHidden(true);
}

OsWindow::~OsWindow()
{
    if (auto scene = m_windowScene.lock())
        scene->removeWindow(this);
}

void OsWindow::setWindowScene(std::shared_ptr<OsWindowScene> const& scene)
{
    auto old = m_windowScene.lock();
    if (old == scene)
        return;
    if (old)
        old->removeWindow(this);
    m_windowScene = scene;
    if (scene) {
        scene->addWindow(sharedAs<OsWindow>());
        setFrame(scene->coordinateSpaceBounds());
    }
}

void OsWindow::setRootViewController(std::shared_ptr<OsViewController> viewController)
{
    OS_ASSERT_MAIN_THREAD();
    if (m_rootViewController == viewController)
        return;
    auto old = std::move(m_rootViewController);
    m_rootViewController = viewController;
    if (old) {
        if (auto oldView = old->viewIfLoaded(); oldView && oldView->superview().get() == this)
            oldView->removeFromSuperview();
    }
    if (viewController) {
        auto view = viewController->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
        insertSubviewAtIndex(view, 0);
    }
}

bool OsWindow::isKeyWindow() const
{
    return OsWindowDetail::keyWindow().lock().get() == this;
}

void OsWindow::makeKeyWindow()
{
    auto self = sharedAs<OsWindow>();
    OsWindowDetail::keyWindow() = self;
    if (auto scene = m_windowScene.lock())
        scene->m_keyWindow = self;
}

void OsWindow::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void OsWindow::setHidden(bool hidden)
{
    OS_ASSERT_MAIN_THREAD();
    if (hidden == isHidden())
        return;
    auto keepAlive = sharedAs<OsWindow>();
    forEachOwnedViewController([&](OsViewController& vc) { vc.beginAppearanceTransition(!hidden, false); });
    OsView::setHidden(hidden);
    forEachOwnedViewController([](OsViewController& vc) { vc.endAppearanceTransition(); });
    if (hidden)
        resignKey();
    else
        scheduleLayoutPass();
}

void OsWindow::resignKey()
{
    auto scene = m_windowScene.lock();
    if (scene && scene->m_keyWindow.lock().get() == this) {
        scene->m_keyWindow.reset();
        for (auto& window : scene->windows()) {
            if (window.get() != this && !window->isHidden()) {
                scene->m_keyWindow = window;
                break;
            }
        }
    }
    if (!isKeyWindow())
        return;
    if (scene) {
        if (auto next = scene->m_keyWindow.lock()) {
            OsWindowDetail::keyWindow() = next;
            return;
        }
    }
    OsWindowDetail::keyWindow().reset();
}

std::shared_ptr<OsWindow> OsWindow::keyWindow()
{
    return OsWindowDetail::keyWindow().lock();
}

void OsWindow::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (isKeyWindow())
        out += " key";
}

void OsWindow::enqueueTransition(std::function<void()> start)
{
    if (m_transitioning) {
        m_pendingTransitions.push_back(std::move(start));
        return;
    }
    m_transitioning = true;
    start();
}

void OsWindow::finishTransition()
{
    m_transitioning = false;
    if (m_pendingTransitions.empty())
        return;
    auto next = std::move(m_pendingTransitions.front());
    m_pendingTransitions.pop_front();
    m_transitioning = true;
    next();
}

void OsWindow::scheduleLayoutPass()
{
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    std::weak_ptr<OsWindow> weak = sharedAs<OsWindow>();
    OsDispatchQueue::main()->async([weak] {
        if (auto window = weak.lock()) {
            window->m_layoutScheduled = false;
            window->layoutIfNeeded();
        }
    });
}
