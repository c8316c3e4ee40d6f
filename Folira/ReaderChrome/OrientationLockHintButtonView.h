#pragma once

#include "OsDeclView.h"

// The small round button that, for a moment after the device turned, offers
// to lock the reader to portrait (or to release the lock). Reads the chrome
// style and the hint's view model from the environment.
struct OrientationLockHintButtonView : OsDeclComponentOf<OrientationLockHintButtonView> {
    bool operator==(OrientationLockHintButtonView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};
