#pragma once

#include "OsNavigationBar.h"
#include "OsViewController.h"

#include <memory>
#include <vector>

class OsNavigationController;

// Raw values are the platform's.
enum class OsNavigationControllerOperation : int64_t { None = 0, Push = 1, Pop = 2 };

class OsNavigationControllerDelegate {
public:
    virtual ~OsNavigationControllerDelegate() = default;
    // The object that animates a push or pop. The headless screen draws no
    // transition, so the answer is only kept alive for the transition.
    virtual std::shared_ptr<OsObject> navigationControllerAnimationControllerForOperation(OsNavigationController&,
        OsNavigationControllerOperation, std::shared_ptr<OsViewController> const& from,
        std::shared_ptr<OsViewController> const& to)
    {
        return nullptr;
    }
    virtual void navigationControllerWillShowViewController(OsNavigationController&,
        std::shared_ptr<OsViewController> const&, bool animated) { }
    virtual void navigationControllerDidShowViewController(OsNavigationController&,
        std::shared_ptr<OsViewController> const&, bool animated) { }
};

// A stack of view controllers of which the top one is shown, full size
// below an optional navigation bar. Pushes and pops take effect at once; the
// headless screen draws no transition.
class OsNavigationController : public OsViewController {
public:
    static std::shared_ptr<OsNavigationController> create(std::shared_ptr<OsViewController> rootViewController = nullptr);

    std::vector<std::shared_ptr<OsViewController>> const& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<OsViewController>>, bool animated);
    std::shared_ptr<OsViewController> topViewController() const;
    // The top view controller, or what it presents.
    std::shared_ptr<OsViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<OsViewController> const&, bool animated);
    // The popped view controller; null when only the root is left.
    std::shared_ptr<OsViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<OsViewController>> popToRootViewController(bool animated);

    // Made with the view; nothing before.
    std::shared_ptr<OsNavigationBar> const& navigationBar() const { return m_navigationBar; }
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    std::shared_ptr<OsNavigationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsNavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    OsInterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    void viewDidLoad() override;

protected:
    OsNavigationController() = default;

private:
    void showTop(std::shared_ptr<OsViewController> const& previousTop, bool animated, OsNavigationControllerOperation);
    OsRect contentFrame() const;

    std::vector<std::shared_ptr<OsViewController>> m_stack;
    std::weak_ptr<OsNavigationControllerDelegate> m_delegate;
    bool m_navigationBarHidden { false };
    std::shared_ptr<OsNavigationBar> m_navigationBar;
};
