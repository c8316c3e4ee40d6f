#pragma once

#include "HXSyncStatusMonitor.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Posted (object: the monitor) when a monitor's cloud-documents status changed.
inline constexpr char const* QXJUbiquityStatusDidChangeNotification = "QXJUbiquityStatusDidChangeNotification";

// Whether a cloud-documents container can be used: the user is signed in to
// the cloud service and has cloud documents on, for the program's own
// container (the default monitor) or for the course-materials one. The
// status is read from the sync switches when the monitor is made and again
// at every restartObserving; a change is posted.
class QXJUbiquityStatusMonitor : public HXSyncStatusMonitor {
public:
    static std::shared_ptr<QXJUbiquityStatusMonitor> initWithDelegate(std::weak_ptr<OsObject> delegate);
    static std::shared_ptr<QXJUbiquityStatusMonitor> tunorauUbiquitousStatusMonitorWithDelegate(std::weak_ptr<OsObject> delegate);

    bool isNimbraDriveEnabled() const { return statusEnabled(); }
    bool isCourseMaterialsMonitor() const { return m_courseMaterials; }
    std::shared_ptr<OsObject> delegate() const { return m_delegate.lock(); }
    std::string className() const override { return "QXJUbiquityStatusMonitor"; }

private:
    QXJUbiquityStatusMonitor() : HXSyncStatusMonitor(QXJUbiquityStatusDidChangeNotification) { }
    bool readStatus() const override;

    bool m_courseMaterials { false };
    std::weak_ptr<OsObject> m_delegate;
};
