#include "OrientationLockHintViewModel.h"

std::shared_ptr<OrientationLockHintViewModel> OrientationLockHintViewModel::create()
{
    return std::shared_ptr<OrientationLockHintViewModel>(new OrientationLockHintViewModel());
}

void OrientationLockHintViewModel::toggleOrientationLock()
{
    auto handler = orientationLockHandler.lock();
    if (!handler)
        return;
    if (isOrientationLocked.value())
        handler->unlock();
    else
        handler->lockToPortrait();
}
