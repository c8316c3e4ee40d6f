#pragma once

#include "OsObject.h"
#include "OsTraitCollection.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <memory>

class TapActionViewListener;

// Locks and releases the reader's orientation.
class OrientationLockHandler {
public:
    virtual ~OrientationLockHandler() = default;
    virtual void unlock() = 0;
    virtual void lockToPortrait() = 0;
};

// What the orientation-lock hint shows: whether it is shown, how far its
// glyph turns, and whether the orientation is locked.
class OrientationLockHintViewModel : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<OrientationLockHintViewModel> create();

    OsPublished<OsInterfaceOrientation> currentInterfaceOrientation { this, OsInterfaceOrientation::Unknown };
    OsPublished<bool> isOrientationLocked { this, false };
    OsPublished<bool> isHintShown { this, false };
    OsPublished<double> hintRotationDegrees { this, 0 };
    std::weak_ptr<TapActionViewListener> tapActionViewListener;
    std::weak_ptr<OrientationLockHandler> orientationLockHandler;

    // Unlocks when locked, else locks to portrait; nothing once the handler
    // has gone.
    void toggleOrientationLock();

private:
    OrientationLockHintViewModel() = default;
};
