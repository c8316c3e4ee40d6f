#pragma once

#include "OsGeometry.h"

inline constexpr char const* RDOpenSnapshotEffectsOptionTreatmentScale = "RDOpenSnapshotEffectsOptionTreatmentScale";

// The open-book treatment drawn around a page snapshot.
class RDOpenSnapshotEffects {
public:
    // The page area's insets inside the treatment; a spine adds 8 points left and right.
    static OsEdgeInsets snapshotEffectContentInsetsWithSpine(bool spine);
    static OsEdgeInsets treatmentInsets() { return { 4, 4, 4, 4 }; }
};
