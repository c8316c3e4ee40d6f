#pragma once

#include "OsView.h"

#include <deque>
#include <functional>
#include <memory>

class OsViewController;
class OsWindowScene;

// The root of a view tree on the screen. A window is hidden until it is made
// visible; it belongs to a window scene, whose bounds it takes. One window of
// the application is the key window: the one that receives taps, whose tree
// the view-tree dump shows.
class OsWindow : public OsView {
public:
    // A window the size of the screen, without a scene.
    static std::shared_ptr<OsWindow> create();
    static std::shared_ptr<OsWindow> create(OsRect frame);
    static std::shared_ptr<OsWindow> createWithWindowScene(std::shared_ptr<OsWindowScene> const&);
    ~OsWindow() override;

    std::shared_ptr<OsWindowScene> windowScene() const { return m_windowScene.lock(); }
    // Moves the window to the scene (taking its bounds); null detaches it.
    void setWindowScene(std::shared_ptr<OsWindowScene> const&);

    // The root view controller's view fills the window.
    std::shared_ptr<OsViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<OsViewController>);

    bool isKeyWindow() const;
    void makeKeyWindow();
    void makeKeyAndVisible();
    void setHidden(bool) override;

    // The application's key window, if any.
    static std::shared_ptr<OsWindow> keyWindow();

    void appendDumpAttributes(std::string&) const override;

    // Presentations and dismissals of one window run one at a time: start
    // runs at once when the window is idle, otherwise after the running one
    // calls finishTransition.
    void enqueueTransition(std::function<void()> start);
    void finishTransition();
    bool isTransitioning() const { return m_transitioning; }

    // Runs layoutIfNeeded over the window's tree on a later turn of the main
    // loop (once, however often it is asked before then).
    void scheduleLayoutPass();

protected:
    explicit OsWindow(OsRect frame);

private:
    friend class OsWindowScene;
    void resignKey();

    std::weak_ptr<OsWindowScene> m_windowScene;
    std::shared_ptr<OsViewController> m_rootViewController;
    std::deque<std::function<void()>> m_pendingTransitions;
    bool m_transitioning { false };
    bool m_layoutScheduled { false };
};
