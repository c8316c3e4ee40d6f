#pragma once

#include "OsViewController.h"

// The root of every window: hosts the window's content (the waiting screen
// during launch, then the main view) as its one child.
class RDRootViewController : public OsViewController {
public:
    static std::shared_ptr<RDRootViewController> create();
    std::shared_ptr<OsViewController> contentViewController() const { return m_content; }
    void setContentViewController(std::shared_ptr<OsViewController> const&);
    OsInterfaceOrientationMask supportedInterfaceOrientations() const override;

private:
    RDRootViewController() = default;
    std::shared_ptr<OsViewController> m_content;
};
