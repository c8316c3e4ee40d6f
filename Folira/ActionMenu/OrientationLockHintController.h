#pragma once

#include "OrientationLockHintViewModel.h"
#include "OsAnyCancellable.h"
#include "OsDevice.h"
#include "OsObject.h"

#include <memory>
#include <vector>

class BookReaderStateManager;
class EngagementManager;

// Shows the orientation-lock hint for 4 seconds after each rotation, turns
// its icon while the orientation is locked, and reports turns between
// portrait and landscape made while the orientation is free. Main thread.
class OrientationLockHintController : public OsObject, public OrientationLockHandler {
public:
    static constexpr double hintDisplayDuration = 4.0;

    static std::shared_ptr<OrientationLockHintController> create(std::shared_ptr<OrientationLockHintViewModel> viewModel,
        std::shared_ptr<EngagementManager> engagementManager, std::shared_ptr<BookReaderStateManager> orientationLockHandler);

    std::shared_ptr<OrientationLockHintViewModel> const& viewModel() const { return m_viewModel; }
    void lockToPortrait() override;
    void unlock() override;

    // The icon's angle for an orientation's raw value (interface and device
    // share the physical meaning of 2, 3 and 4).
    static double angle(int64_t orientationRawValue);

private:
    OrientationLockHintController() = default;
    void subscribe();
    void deviceOrientationDidChange(OsDeviceOrientation);
    void showHint();
    void updateHint(OsDeviceOrientation);

    std::shared_ptr<OrientationLockHintViewModel> m_viewModel;
    std::shared_ptr<EngagementManager> m_engagementManager;
    std::weak_ptr<BookReaderStateManager> m_orientationLockHandler;
    std::vector<OsAnyCancellable> m_cancellables;
    // Set to true to cancel the pending hide.
    std::shared_ptr<bool> m_delayedHide;
};
