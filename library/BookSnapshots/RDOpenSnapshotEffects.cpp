#include "RDOpenSnapshotEffects.h"

OsEdgeInsets RDOpenSnapshotEffects::snapshotEffectContentInsetsWithSpine(bool spine)
{
    auto insets = treatmentInsets();
    if (spine) {
        insets.left += 8;
        insets.right += 8;
    }
    return insets;
}
