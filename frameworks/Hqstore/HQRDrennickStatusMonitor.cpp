#include "HQRDrennickStatusMonitor.h"

#include "HXSyncUserDefaults.h"

std::shared_ptr<HQRDrennickStatusMonitor> HQRDrennickStatusMonitor::sharedMonitor()
{
    static auto* shared = new std::shared_ptr<HQRDrennickStatusMonitor>([] {
        auto monitor = std::shared_ptr<HQRDrennickStatusMonitor>(new HQRDrennickStatusMonitor);
        monitor->takeInitialStatus();
        return monitor;
    }());
    return *shared;
}

bool HQRDrennickStatusMonitor::readStatus() const
{
    return HXSyncUserDefaults::isSignedIntoNimbra() && HXSyncUserDefaults::isNimbraBaseSyncOptedIn();
}

std::shared_ptr<HQRDrennickStatusStateHandler> HQRDrennickStatusMonitor::makeOSStateHandler()
{
    return std::make_shared<HQRDrennickStatusStateHandler>();
}

OsDictionary HQRDrennickStatusStateHandler::stateDictionary() const
{
    return OsDictionary { { "isNimbraBaseEnabled", HQRDrennickStatusMonitor::sharedMonitor()->isNimbraBaseEnabled() } };
}
