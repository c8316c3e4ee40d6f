#include "RDRootViewController.h"

#include "OsDevice.h"
#include "OsView.h"

std::shared_ptr<RDRootViewController> RDRootViewController::create()
{
    return std::shared_ptr<RDRootViewController>(new RDRootViewController);
}

void RDRootViewController::setContentViewController(std::shared_ptr<OsViewController> const& content)
{
    if (content == m_content)
        return;
    if (m_content) {
        m_content->willMoveToParentViewController(nullptr);
        if (auto oldView = m_content->viewIfLoaded())
            oldView->removeFromSuperview();
        m_content->removeFromParentViewController();
    }
    m_content = content;
    if (!content)
        return;
    addChildViewController(content);
    auto contentView = content->view();
    contentView->setFrame(view()->bounds());
    view()->addSubview(contentView);
    content->didMoveToParentViewController(sharedAs<RDRootViewController>());
}

OsInterfaceOrientationMask RDRootViewController::supportedInterfaceOrientations() const
{
    if (m_content)
        return m_content->supportedInterfaceOrientations();
    return OsDevice::isPad() ? OsInterfaceOrientationMaskAll : OsInterfaceOrientationMaskPortrait;
}
