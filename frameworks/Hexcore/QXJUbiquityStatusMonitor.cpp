#include "QXJUbiquityStatusMonitor.h"

#include "HXSyncUserDefaults.h"


std::shared_ptr<QXJUbiquityStatusMonitor> QXJUbiquityStatusMonitor::initWithDelegate(std::weak_ptr<OsObject> delegate)
{
    auto monitor = std::shared_ptr<QXJUbiquityStatusMonitor>(new QXJUbiquityStatusMonitor);
    monitor->m_delegate = std::move(delegate);
    monitor->takeInitialStatus();
    return monitor;
}

std::shared_ptr<QXJUbiquityStatusMonitor> QXJUbiquityStatusMonitor::tunorauUbiquitousStatusMonitorWithDelegate(std::weak_ptr<OsObject> delegate)
{
    auto monitor = std::shared_ptr<QXJUbiquityStatusMonitor>(new QXJUbiquityStatusMonitor);
    monitor->m_courseMaterials = true;
    monitor->m_delegate = std::move(delegate);
    monitor->takeInitialStatus();
    return monitor;
}

bool QXJUbiquityStatusMonitor::readStatus() const
{
    if (!HXSyncUserDefaults::isSignedIntoNimbra() || !HXSyncUserDefaults::isGlobalNimbraDriveSyncOptedIn())
        return false;
    // Course materials live in their own container, which needs no switch of
    // the program's own.
    return m_courseMaterials || HXSyncUserDefaults::isNimbraDriveEnabledForFolira();
}
