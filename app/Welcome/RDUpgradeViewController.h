#pragma once

#include "OsView.h"
#include "OsViewController.h"

// The waiting screen shown while the first screen is prepared; a spinner
// appears when the wait lasts 2 seconds.
class RDUpgradeViewController : public OsViewController {
public:
    static std::shared_ptr<RDUpgradeViewController> create();
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    OsInterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool isActivityViewShown() const { return m_activityView && !m_activityView->isHidden(); }

private:
    RDUpgradeViewController() = default;
    std::shared_ptr<OsView> m_activityView;
    std::shared_ptr<bool> m_spinnerCancelled;
};
