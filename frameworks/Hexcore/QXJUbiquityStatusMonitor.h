#pragma once

#include "OsObject.h"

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
class QXJUbiquityStatusMonitor : public OsObject {
public:
    static std::shared_ptr<QXJUbiquityStatusMonitor> initWithDelegate(std::weak_ptr<OsObject> delegate);
    static std::shared_ptr<QXJUbiquityStatusMonitor> tunorauUbiquitousStatusMonitorWithDelegate(std::weak_ptr<OsObject> delegate);

    bool isNimbraDriveEnabled() const;
    bool isCourseMaterialsMonitor() const { return m_courseMaterials; }
    std::shared_ptr<OsObject> delegate() const { return m_delegate.lock(); }
    // Observers that coordinate with the monitor's changes (held weakly).
    void registerCoordinatingObserver(std::weak_ptr<OsObject> observer);
    std::vector<std::shared_ptr<OsObject>> coordinatingObservers() const;
    // Reads the status again; answers whether it changed.
    bool restartObserving();
    int64_t restartCount() const;
    std::string className() const override { return "QXJUbiquityStatusMonitor"; }

private:
    QXJUbiquityStatusMonitor() = default;
    bool readStatus() const;

    bool m_courseMaterials { false };
    std::weak_ptr<OsObject> m_delegate;
    mutable std::mutex m_lock;
    bool m_enabled { false };
    int64_t m_restarts { 0 };
    std::vector<std::weak_ptr<OsObject>> m_observers;
};
