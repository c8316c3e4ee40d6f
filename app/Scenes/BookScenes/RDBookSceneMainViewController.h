#pragma once

#include "RDAuxiliarySceneMainFlowController.h"
#include "RDSaveStateSupport.h"

#include "OsGeometry.h"
#include "OsViewController.h"

class OsViewControllerTransitionCoordinator;

// The main view controller of a book window. Made by name from the
// application's interface description ("RDBookSceneMainViewController"),
// which is why registerClass must run at start-up.
class RDBookSceneMainViewController : public OsViewController, public RDAuxiliarySceneMainFlowControllerDelegate,
                                      public RDSaveStateSupport {
public:
    static std::shared_ptr<RDBookSceneMainViewController> create();
    static void registerClass();

    // Made on first read, with this view controller as its delegate.
    std::shared_ptr<RDAuxiliarySceneMainFlowController> mainFlowController();

    // The topmost ancestor (this view controller when it has no parent).
    std::shared_ptr<OsViewController> rootViewController() override;
    // The open book when one is presented over the root, else the root.
    std::shared_ptr<OsViewController> modalPresentingViewController();
    std::shared_ptr<OsViewController> flowControllerModalPresentingViewController() override { return modalPresentingViewController(); }
    void mainFlowControllerVisibleViewControllerWillChangeAnimated(RDAuxiliarySceneMainFlowController&, bool) override { }
    void mainFlowControllerVisibleViewControllerDidChangeAnimated(RDAuxiliarySceneMainFlowController&, bool) override { }
    void saveStateClosing(bool) override { }

    // Once the size change has ended, the script application's window
    // manager learns the window's new size.
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) override;

    std::string className() const override { return "RDBookSceneMainViewController"; }

private:
    RDBookSceneMainViewController() = default;
    std::shared_ptr<RDAuxiliarySceneMainFlowController> m_mainFlowController;
};
