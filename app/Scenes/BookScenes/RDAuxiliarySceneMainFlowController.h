#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>

class OsAlertController;
class OsViewController;
class RDAuxiliarySceneMainFlowController;

// The owner of a book window's presenter: the window's main view controller.
class RDAuxiliarySceneMainFlowControllerDelegate {
public:
    virtual ~RDAuxiliarySceneMainFlowControllerDelegate() = default;
    virtual std::shared_ptr<OsViewController> rootViewController() = 0;
    virtual std::shared_ptr<OsViewController> flowControllerModalPresentingViewController() = 0;
    virtual void mainFlowControllerVisibleViewControllerWillChangeAnimated(RDAuxiliarySceneMainFlowController&, bool animated) = 0;
    virtual void mainFlowControllerVisibleViewControllerDidChangeAnimated(RDAuxiliarySceneMainFlowController&, bool animated) = 0;
};

// Presents books, alerts and modal screens in a book window, from the
// hierarchy of the window's main view controller. Main thread only.
class RDAuxiliarySceneMainFlowController : public OsObject {
public:
    static std::shared_ptr<RDAuxiliarySceneMainFlowController> create();

    std::shared_ptr<RDAuxiliarySceneMainFlowControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RDAuxiliarySceneMainFlowControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void presenterShowAlertController(std::shared_ptr<OsAlertController> const&, bool animated);
    std::shared_ptr<OsViewController> presenterModalPresentingViewController();
    void presenterShowModalController(std::shared_ptr<OsViewController> const&, bool animated, std::function<void()> completion);
    void presenterFinishModalTransitionsWithCompletion(std::function<void()> completion);
    bool presenterCanShowStoreProductOnCurrentContent() const { return true; }
    void presenterVisibleViewControllerWillChangeAnimated(bool animated);
    void presenterVisibleViewControllerDidChangeAnimated(bool animated);

private:
    RDAuxiliarySceneMainFlowController() = default;
    std::weak_ptr<RDAuxiliarySceneMainFlowControllerDelegate> m_delegate;
};
