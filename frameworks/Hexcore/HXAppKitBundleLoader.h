#pragma once

#include "OsObject.h"

#include <memory>

// The optional desktop-class bundle of the platform and its principal class.
// This platform has none: the class is absent, and what needs it is off.
class HXAppKitBundleLoader {
public:
    static std::shared_ptr<OsObject> quarnelBundleClass() { return nullptr; }
};
