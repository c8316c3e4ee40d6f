#include "RDBookSnapshotEnvironmentMonitor.h"

#include "PLAssetSnapshottingViewController.h"
#include "PLAssetViewController.h"
#include "RDLibraryManagedObjectContext.h"

#include "OsLog.h"

namespace RDBookSnapshotEnvironmentMonitorDetail {
OsLog const& monitorLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}
}

std::shared_ptr<RDBookSnapshotEnvironmentMonitor> RDBookSnapshotEnvironmentMonitor::init()
{
    auto monitor = std::shared_ptr<RDBookSnapshotEnvironmentMonitor>(new RDBookSnapshotEnvironmentMonitor);
    auto center = OsNotificationCenter::defaultCenter();
    center->addObserver(monitor, &RDBookSnapshotEnvironmentMonitor::styleDidChange, RDStyleManagerDidChangeStyleNotification);
    center->addObserver(monitor, &RDBookSnapshotEnvironmentMonitor::appearanceDidChange, PLAssetAppearanceDidChangeNotification);
    center->addObserver(monitor, &RDBookSnapshotEnvironmentMonitor::appearanceDidChange, PLAssetSnapshotTHAppearanceDidChangeNotification);
    center->addObserver(monitor, &RDBookSnapshotEnvironmentMonitor::libraryDidSave, RDLibraryDidSaveNotification);
    return monitor;
}

void RDBookSnapshotEnvironmentMonitor::snapshotWasInvalidated()
{
    if (auto delegate = m_delegate.lock())
        delegate->snapshotEnvironmentMonitorSnapshotWasInvalidated(*this);
}

void RDBookSnapshotEnvironmentMonitor::currentBookDidChangeToAssetID(std::optional<std::string> assetID)
{
    if (m_currentAssetID && m_currentAssetID == assetID)
        return;
    RDBookSnapshotEnvironmentMonitorDetail::monitorLog().debug("Current book changed from {} to {}.", OsPrivate(m_currentAssetID.value_or("(null)")),
        OsPrivate(assetID.value_or("(null)")));
    m_currentAssetID = std::move(assetID);
    snapshotWasInvalidated();
}

void RDBookSnapshotEnvironmentMonitor::viewDidTransitionToSize()
{
    RDBookSnapshotEnvironmentMonitorDetail::monitorLog().debug("Size changed.");
    snapshotWasInvalidated();
}

void RDBookSnapshotEnvironmentMonitor::styleDidChange(OsNotification const&)
{
    RDBookSnapshotEnvironmentMonitorDetail::monitorLog().debug("Style changed.");
    snapshotWasInvalidated();
}

void RDBookSnapshotEnvironmentMonitor::appearanceDidChange(OsNotification const& notification)
{
    auto const& object = notification.object;
    auto reader = std::dynamic_pointer_cast<PLAssetViewController>(object);
    if (!reader || !std::dynamic_pointer_cast<PLAssetSnapshottingViewController>(object))
        return;
    if (!m_currentAssetID || reader->assetViewControllerAssetID() != *m_currentAssetID)
        return;
    RDBookSnapshotEnvironmentMonitorDetail::monitorLog().debug("Appearance changed.");
    snapshotWasInvalidated();
}

void RDBookSnapshotEnvironmentMonitor::libraryDidSave(OsNotification const& notification)
{
    if (!m_currentAssetID)
        return;
    // Only the first updated record of a save is looked at.
    auto const* updated = notification.userInfo.find(RDLibraryUpdatedAssetIDsKey);
    if (!updated || !updated->isArray() || updated->arrayValue().empty())
        return;
    auto const& first = updated->arrayValue().front();
    if (!first.isString() || first.stringValue() != *m_currentAssetID)
        return;
    RDBookSnapshotEnvironmentMonitorDetail::monitorLog().debug("Asset changed.");
    snapshotWasInvalidated();
}
