#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsTraitCollection.h"

#include <memory>

// The device's one screen. Its size, scale and orientation come from the
// device profile, read at each call so that a test that changes the profile
// sees the new screen.
class OsScreen : public OsObject {
public:
    static std::shared_ptr<OsScreen> mainScreen();

    // In points, in the current interface orientation.
    OsRect bounds() const;
    OsFloat scale() const;
    OsInterfaceOrientation interfaceOrientation() const;
    OsTraitCollection traitCollection() const;

    bool wantsSoftwareDimming() const { return m_wantsSoftwareDimming; }
    void setWantsSoftwareDimming(bool wants) { m_wantsSoftwareDimming = wants; }

private:
    OsScreen() = default;
    bool m_wantsSoftwareDimming { false };
};
