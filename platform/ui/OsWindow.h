#pragma once

#include "OsMenu.h"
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

    // A new size for the window (a person resized it): the root view
    // controller hears viewWillTransitionToSizeWithTransitionCoordinator,
    // the window and its tree take the size, then the coordinator runs its
    // alongside animations and its completions.
    void transitionToSize(OsSize);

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

    // ---- Input ----
    // The entry point of every input event (drivers: the GTK window, the
    // command-line host, tests; OsEventDriver builds events for them).
    // - Touches: a touch in phase Began is hit-tested at its location and
    //   keeps that view (and the gesture recognisers of the view and its
    //   ancestors) until it ends. The recognisers see each touch first; the
    //   view then gets touchesBegan/Moved/Ended/Cancelled, which travel up
    //   the responder chain unless handled. A recogniser that recognises
    //   cancels the view's touches when it cancelsTouchesInView.
    // - Presses (keys): matched against the key commands of the responder
    //   chain that starts at the first responder (or, without one, at the
    //   topmost presented view controller of the root view controller, then
    //   the window). The first command whose action has a target, and that
    //   stays enabled after the target validated it, performs its action and
    //   consumes the press; otherwise the presses go to pressesBegan/Ended
    //   along the chain.
    // - Hover and scroll: delivered to the hover and pan recognisers (and
    //   scroll views) of the view under the pointer.
    void sendEvent(std::shared_ptr<OsEvent> const&);
    // One responder per window gets key presses and untargeted actions first.
    std::shared_ptr<OsResponder> firstResponder() const { return m_firstResponder.lock(); }
    // Makes the responder first (null: none), after the current one agreed to
    // resign; false when it refused.
    bool makeFirstResponder(std::shared_ptr<OsResponder> const&);
    // Where key commands and untargeted actions start: the first responder,
    // else the topmost presented view controller, else the window.
    std::shared_ptr<OsResponder> responderChainStart();
    // Sends an action up the chain from responderChainStart(); false when no
    // responder handled it.
    bool sendActionToChain(std::string const& action, std::shared_ptr<OsObject> const& sender);
    // The key commands of the chain, nearest first, for presses and menus.
    std::vector<std::shared_ptr<OsKeyCommand>> keyCommandsOfChain();
    // Performs the first key command of the chain matching the key; false
    // when none matched, none had a target, or validation disabled it.
    bool performKeyCommandForKey(OsKey const&);
    // Layout direction of the window's content, for mirroring arrow keys.
    bool isRightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool value) { m_rightToLeft = value; }
    std::shared_ptr<OsResponder> nextResponder() const override;
    std::shared_ptr<OsWindow> responderWindow() const override;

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
    std::weak_ptr<OsResponder> m_firstResponder;
    bool m_rightToLeft { false };
    std::vector<std::weak_ptr<OsPress>> m_consumedPresses;

    void deliverTouches(std::shared_ptr<OsEvent> const&);
    void deliverPresses(std::shared_ptr<OsEvent> const&);
};
