#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsPresentationController.h"
#include "OsResponder.h"
#include "OsTraitCollection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class OsNavigationController;
class OsPopoverPresentationController;
class OsSheetPresentationController;
class OsView;
class OsViewControllerTransitionCoordinator;
class OsWindow;


// Manages one view and its part of the screen: loads the view on first use,
// hears when it appears and disappears, contains child view controllers and
// presents others modally. Main thread only.
//
// Appearance: viewWillAppear / viewDidAppear run when the view enters a
// shown window (or the window is shown), viewWillDisappear / viewDidDisappear
// when it leaves; each pair runs once per change, parents before children.
//
// Presentation: presentViewController shows another view controller above
// this one's hierarchy. The "will" callbacks run at once; the view joins the
// window, the "did" callbacks and the completion follow on a later turn of
// the main loop (animated or not). Full-screen and current-context styles
// take the presenter's view off the screen until the dismissal. Transitions
// of one window run one after another: a request made while another runs
// starts when it ends. Dismissing a view controller that presents others
// dismisses them all.
class OsViewController : public OsResponder {
public:
    // The responder after a view controller: its view's superview, else the
    // controller that presented it.
    std::shared_ptr<OsResponder> nextResponder() const override;
    std::shared_ptr<OsWindow> responderWindow() const override;
    static std::shared_ptr<OsViewController> create();
    ~OsViewController() override;

    // The view, loaded on first use (loadView, then viewDidLoad).
    std::shared_ptr<OsView> view();
    std::shared_ptr<OsView> viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<OsView>);
    void loadViewIfNeeded();
    // Makes the view; the default is a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() { }

    // Appearance callbacks.
    virtual void viewWillAppear(bool animated) { }
    virtual void viewDidAppear(bool animated) { }
    virtual void viewWillDisappear(bool animated) { }
    virtual void viewDidDisappear(bool animated) { }
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }
    // Custom containers that move views themselves may drive appearance
    // with these; each begin is matched by one end.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    AppearanceState appearanceState() const { return m_appearanceState; }

    // Containment. addChildViewController calls the child's
    // willMoveToParentViewController; the container adds the child's view and
    // then calls didMoveToParentViewController. removeFromParentViewController
    // calls didMoveToParentViewController(nullptr); the container calls
    // willMoveToParentViewController(nullptr) and removes the view.
    std::shared_ptr<OsViewController> parentViewController() const { return m_parent.lock(); }
    std::vector<std::shared_ptr<OsViewController>> const& childViewControllers() const { return m_children; }
    void addChildViewController(std::shared_ptr<OsViewController> const&);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(std::shared_ptr<OsViewController> const& parent) { }
    virtual void didMoveToParentViewController(std::shared_ptr<OsViewController> const& parent) { }
    // The nearest navigation controller among the ancestors.
    std::shared_ptr<OsNavigationController> navigationController() const;

    // Presentation. The completion runs on the main queue once the
    // presented view controller has appeared. A request the platform refuses
    // (this hierarchy is not in a window, the presenter already presents
    // another, the view controller is already presented or a child) is
    // reported as an error log and its completion is not called.
    void presentViewController(std::shared_ptr<OsViewController> const&, bool animated,
        std::function<void()> completion = {});
    // Dismisses what this view controller presents, or, when it presents
    // nothing, the presentation it belongs to. The completion runs on the
    // main queue once the dismissed view controllers have disappeared (at
    // once, on a later turn, when nothing is presented).
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<OsViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<OsViewController> presentingViewController() const;
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    OsModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(OsModalPresentationStyle);
    OsModalTransitionStyle modalTransitionStyle() const { return m_modalTransitionStyle; }
    void setModalTransitionStyle(OsModalTransitionStyle style) { m_modalTransitionStyle = style; }
    // The presentation controller of this view controller when presented
    // (made on first use, of the kind the style asks for: a popover
    // controller for the popover style, a sheet controller for the sheets).
    std::shared_ptr<OsPresentationController> presentationController();
    // The popover controller with the popover style, else null.
    std::shared_ptr<OsPopoverPresentationController> popoverPresentationController();
    // The sheet controller with a sheet style (or of a popover that adapts
    // to a sheet), else null.
    std::shared_ptr<OsSheetPresentationController> sheetPresentationController();
    // Where a presented view of the style goes in the container.
    static OsRect standardFrameForPresentation(OsModalPresentationStyle, OsRect container, OsSize preferredContentSize);
    // True keeps a presented sheet from being swiped away.
    bool isModalInPresentation() const { return m_modalInPresentation; }
    void setModalInPresentation(bool value) { m_modalInPresentation = value; }
    bool definesPresentationContext() const { return m_definesPresentationContext; }
    void setDefinesPresentationContext(bool value) { m_definesPresentationContext = value; }
    // The coordinator of the transition this view controller (or an
    // ancestor) takes part in; null when none runs.
    std::shared_ptr<OsViewControllerTransitionCoordinator> transitionCoordinator() const;
    // The window is about to take a new size. The coordinator's alongside
    // animations run once the views have the new size, its completions when
    // the change has ended. The default passes the size on to the children
    // and to the presented view controller.
    virtual void viewWillTransitionToSizeWithTransitionCoordinator(OsSize,
        std::shared_ptr<OsViewControllerTransitionCoordinator> const&);

    // Other properties.
    std::string const& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    OsSize preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(OsSize size) { m_preferredContentSize = size; }
    // All four orientations on a tablet, all but upside down on a phone.
    virtual OsInterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    OsUserInterfaceStyle overrideUserInterfaceStyle() const { return m_overrideUserInterfaceStyle; }
    void setOverrideUserInterfaceStyle(OsUserInterfaceStyle style) { m_overrideUserInterfaceStyle = style; }

    // Appends " key=value" attributes of this view controller to its view's
    // line of the view-tree dump.
    virtual void appendDumpAttributes(std::string&) const;

protected:
    OsViewController();
    // Makes the presentation controller for the current style.
    virtual std::shared_ptr<OsPresentationController> makePresentationController();
    // Where the presented view goes, given the bounds of the window (or of
    // the presentation context) that holds it.
    virtual OsRect frameForPresentationInContainer(OsRect container) const;

private:
    friend class OsPresentationController;
    struct CoveredView;
    // The top of this view controller's hierarchy: follows parents only.
    std::shared_ptr<OsViewController> rootAncestor();
    std::shared_ptr<OsWindow> hierarchyWindow();
    void performPresentation(std::shared_ptr<OsViewController> const&, bool animated, std::function<void()> completion,
        std::shared_ptr<OsWindow> const&);
    void performDismissal(bool animated, std::function<void()> completion, std::shared_ptr<OsWindow> const&);

    std::shared_ptr<OsView> m_view;
    std::weak_ptr<OsViewController> m_parent;
    std::vector<std::shared_ptr<OsViewController>> m_children;
    std::shared_ptr<OsViewController> m_presented;
    std::weak_ptr<OsViewController> m_presenting;
    std::shared_ptr<CoveredView> m_covered; // what this presented view controller took off the screen
    std::shared_ptr<OsViewControllerTransitionCoordinator> m_transitionCoordinator;
    std::shared_ptr<OsPresentationController> m_presentationController;
    bool m_modalInPresentation { false };
    AppearanceState m_appearanceState { AppearanceState::Disappeared };
    bool m_beingPresented { false };
    bool m_beingDismissed { false };
    OsModalPresentationStyle m_modalPresentationStyle { OsModalPresentationStyle::Automatic };
    OsModalTransitionStyle m_modalTransitionStyle { OsModalTransitionStyle::CoverVertical };
    bool m_definesPresentationContext { false };
    std::string m_title;
    OsSize m_preferredContentSize;
    OsUserInterfaceStyle m_overrideUserInterfaceStyle { OsUserInterfaceStyle::Unspecified };
};
