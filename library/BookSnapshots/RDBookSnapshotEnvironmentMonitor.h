#pragma once

#include "OsNotificationCenter.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>

class RDBookSnapshotEnvironmentMonitor;

inline constexpr char const* RDStyleManagerDidChangeStyleNotification = "RDStyleManagerDidChangeStyleNotification";
inline constexpr char const* PLAssetAppearanceDidChangeNotification = "PLAssetAppearanceDidChangeNotification";
inline constexpr char const* PLAssetSnapshotTHAppearanceDidChangeNotification = "PLAssetSnapshotTHAppearanceDidChangeNotification";

class RDBookSnapshotEnvironmentMonitorDelegate {
public:
    virtual ~RDBookSnapshotEnvironmentMonitorDelegate() = default;
    virtual void snapshotEnvironmentMonitorSnapshotWasInvalidated(RDBookSnapshotEnvironmentMonitor&) = 0;
};

// Tells its owner when the current book's snapshot no longer shows what the
// book would show now: the current book changed, the reading style changed,
// the current book's reader changed its appearance, or the book's library
// record was saved with changes; the owner reports size changes. It only
// signals, on the thread of the trigger.
class RDBookSnapshotEnvironmentMonitor : public OsObject {
public:
    static std::shared_ptr<RDBookSnapshotEnvironmentMonitor> init();

    void setDelegate(std::weak_ptr<RDBookSnapshotEnvironmentMonitorDelegate> delegate) { m_delegate = std::move(delegate); }
    std::optional<std::string> const& currentAssetID() const { return m_currentAssetID; }

    void currentBookDidChangeToAssetID(std::optional<std::string> assetID);
    void viewDidTransitionToSize();

    void styleDidChange(OsNotification const&);
    void appearanceDidChange(OsNotification const&);
    void libraryDidSave(OsNotification const&);

    std::string className() const override { return "RDBookSnapshotEnvironmentMonitor"; }

private:
    RDBookSnapshotEnvironmentMonitor() = default;
    void snapshotWasInvalidated();

    std::weak_ptr<RDBookSnapshotEnvironmentMonitorDelegate> m_delegate;
    std::optional<std::string> m_currentAssetID;
};
