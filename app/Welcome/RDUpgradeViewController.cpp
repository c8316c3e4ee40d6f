#include "RDUpgradeViewController.h"

#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsView.h"

std::shared_ptr<RDUpgradeViewController> RDUpgradeViewController::create()
{
    return std::shared_ptr<RDUpgradeViewController>(new RDUpgradeViewController);
}

void RDUpgradeViewController::viewDidLoad()
{
    m_activityView = OsView::create(OsRect({ 0, 0 }, { 20, 20 }));
    m_activityView->setAccessibilityIdentifier("RDUpgradeActivityView");
    m_activityView->setHidden(true);
    view()->addSubview(m_activityView);
    m_activityView->setCenter(view()->center());
    m_spinnerCancelled = std::make_shared<bool>(false);
    OsDispatchQueue::main()->after(OsSeconds(2), [weak = weakAs<RDUpgradeViewController>(), cancelled = m_spinnerCancelled] {
        auto self = weak.lock();
        if (self && !*cancelled && self->m_activityView)
            self->m_activityView->setHidden(false);
    });
}

void RDUpgradeViewController::viewWillDisappear(bool)
{
    if (m_spinnerCancelled)
        *m_spinnerCancelled = true;
}

OsInterfaceOrientationMask RDUpgradeViewController::supportedInterfaceOrientations() const
{
    return OsDevice::isPad() ? OsInterfaceOrientationMaskAll : OsInterfaceOrientationMaskPortrait;
}
