#include "OrientationLockHintController.h"

#include "BookReaderStateManager.h"
#include "EngagementManager.h"
#include "OsDispatch.h"

double OrientationLockHintController::angle(int64_t raw)
{
    switch (raw) {
    case 2: return 180;
    case 3: return 270;
    case 4: return 90;
    default: return 0;
    }
}

std::shared_ptr<OrientationLockHintController> OrientationLockHintController::create(std::shared_ptr<OrientationLockHintViewModel> viewModel,
    std::shared_ptr<EngagementManager> engagementManager, std::shared_ptr<BookReaderStateManager> orientationLockHandler)
{
    auto controller = std::shared_ptr<OrientationLockHintController>(new OrientationLockHintController());
    controller->m_viewModel = std::move(viewModel);
    controller->m_engagementManager = std::move(engagementManager);
    controller->m_orientationLockHandler = orientationLockHandler;
    if (orientationLockHandler)
        controller->m_viewModel->isOrientationLocked = orientationLockHandler->isOrientationLocked();
    controller->subscribe();
    return controller;
}

void OrientationLockHintController::subscribe()
{
    auto owner = m_orientationLockHandler.lock();
    if (!owner)
        return;
    std::weak_ptr<OrientationLockHintController> weak = sharedAs<OrientationLockHintController>();
    m_cancellables.push_back(owner->isOrientationLockedPublisher().sink([weak](bool locked) {
        if (auto self = weak.lock())
            self->m_viewModel->isOrientationLocked = locked;
    }));
    auto tracker = owner->orientationTracker();
    if (!tracker)
        return;
    m_cancellables.push_back(tracker->currentDeviceOrientationPublisher().sink([weak](OsDeviceOrientation orientation) {
        if (auto self = weak.lock())
            self->deviceOrientationDidChange(orientation);
    }));
    std::weak_ptr<BookOrientationTracker> weakTracker = tracker;
    m_cancellables.push_back(tracker->currentInterfaceOrientationPublisher().sink([weak, weakTracker](OsInterfaceOrientation orientation) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_viewModel->currentInterfaceOrientation = orientation;
        auto tracker = weakTracker.lock();
        self->updateHint(tracker ? tracker->currentDeviceOrientation() : OsDeviceOrientation::Unknown);
    }));
}

void OrientationLockHintController::deviceOrientationDidChange(OsDeviceOrientation orientation)
{
    auto owner = m_orientationLockHandler.lock();
    if (!owner || owner->orientationTracker()->previousInterfaceOrientation() != OsInterfaceOrientation::Unknown)
        showHint();
    updateHint(orientation);
}

void OrientationLockHintController::showHint()
{
    if (m_delayedHide)
        *m_delayedHide = true;
    auto cancelled = std::make_shared<bool>(false);
    m_delayedHide = cancelled;
    m_viewModel->isHintShown = true;
    auto self = sharedAs<OrientationLockHintController>();
    OsDispatchQueue::main()->after(OsSeconds(hintDisplayDuration), [self, cancelled] {
        if (!*cancelled)
            self->m_viewModel->isHintShown = false;
    });
}

void OrientationLockHintController::updateHint(OsDeviceOrientation device)
{
    auto owner = m_orientationLockHandler.lock();
    auto isLandscape = [](int64_t raw) { return raw == 3 || raw == 4; };
    int64_t d = int64_t(device);
    if (!m_viewModel->isOrientationLocked.value() && d != 0 && owner) {
        int64_t p = int64_t(owner->orientationTracker()->previousDeviceOrientation());
        if (p != 0 && isLandscape(d) != isLandscape(p) && m_engagementManager)
            m_engagementManager->reportReadingEvent("orientationDidChangeWhileReading", OsDictionary {});
    }
    double rotation = 0;
    if (m_viewModel->isOrientationLocked.value()) {
        if (!owner)
            return;
        rotation = angle(int64_t(owner->orientationTracker()->currentInterfaceOrientation())) - angle(d);
    }
    if (m_viewModel->hintRotationDegrees.value() != rotation)
        m_viewModel->hintRotationDegrees = rotation;
}

void OrientationLockHintController::lockToPortrait()
{
    if (auto owner = m_orientationLockHandler.lock())
        owner->lockOrientationToPortrait();
}

void OrientationLockHintController::unlock()
{
    if (auto owner = m_orientationLockHandler.lock())
        owner->unlockOrientation();
}
