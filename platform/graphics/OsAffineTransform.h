#pragma once

#include "OsGeometry.h"

// A 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct OsAffineTransform {
    OsFloat a { 1 };
    OsFloat b { 0 };
    OsFloat c { 0 };
    OsFloat d { 1 };
    OsFloat tx { 0 };
    OsFloat ty { 0 };

    static OsAffineTransform identity() { return {}; }
    static OsAffineTransform translation(OsFloat x, OsFloat y) { return { 1, 0, 0, 1, x, y }; }
    static OsAffineTransform scale(OsFloat sx, OsFloat sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Radians; positive angles turn x towards y (clockwise on a y-down screen).
    static OsAffineTransform rotation(OsFloat angle);

    bool isIdentity() const { return *this == OsAffineTransform {}; }
    // This transform followed by other.
    OsAffineTransform concatenating(OsAffineTransform const& other) const;
    OsAffineTransform translatedBy(OsFloat x, OsFloat y) const { return translation(x, y).concatenating(*this); }
    OsAffineTransform scaledBy(OsFloat sx, OsFloat sy) const { return scale(sx, sy).concatenating(*this); }
    OsAffineTransform rotatedBy(OsFloat angle) const { return rotation(angle).concatenating(*this); }
    // The identity when the transform cannot be inverted.
    OsAffineTransform inverted() const;
    bool isInvertible() const;

    OsPoint apply(OsPoint) const;
    OsSize apply(OsSize) const;
    // The bounding box of the transformed rectangle.
    OsRect apply(OsRect const&) const;

    bool operator==(OsAffineTransform const&) const = default;
};
