#pragma once

#include "HXSyncStatusMonitor.h"
#include "OsValue.h"

#include <memory>
#include <mutex>
#include <vector>

// Posted (object: the monitor) when the cloud-database status changed.
inline constexpr char const* HQRDrennickStatusDidChangeNotification = "HQRDrennickStatusDidChangeNotification";

class HQRDrennickStatusStateHandler;

// The cloud-database status of the process: enabled while the user is
// signed in to the cloud service and has the cloud database on. One monitor
// per process; the status is read when it is made and at every
// restartObserving, and a change is posted.
class HQRDrennickStatusMonitor : public HXSyncStatusMonitor {
public:
    static std::shared_ptr<HQRDrennickStatusMonitor> sharedMonitor();
    bool isNimbraBaseEnabled() const { return statusEnabled(); }
    // Reports the status when the system gathers the program's state.
    static std::shared_ptr<HQRDrennickStatusStateHandler> makeOSStateHandler();
    std::string className() const override { return "HQRDrennickStatusMonitor"; }

private:
    HQRDrennickStatusMonitor() : HXSyncStatusMonitor(HQRDrennickStatusDidChangeNotification) { }
    bool readStatus() const override;
};

class HQRDrennickStatusStateHandler : public OsObject {
public:
    OsDictionary stateDictionary() const;
    std::string className() const override { return "HQRDrennickStatusStateHandler"; }
};
