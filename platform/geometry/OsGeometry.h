#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>

// The platform's 2-D geometry: points, sizes, rectangles and edge insets in
// 64-bit floating point, with the platform's rectangle rules:
// - a rectangle may have a negative width or height; the operations below
//   standardise it first (origin moved, size made positive);
// - the null rectangle (OsRectNull) is "no rectangle": it has an infinite
//   origin, is empty, contains nothing, intersects nothing, and is the
//   identity of union;
// - a point on a rectangle's minimum x or y edge is inside, one on its
//   maximum edge is outside;
// - two rectangles intersect only when they overlap over a positive area or
//   one lies inside the other (rectangles that only touch do not).
// NaN coordinates never compare inside anything and never trap.

using OsFloat = double;

struct OsPoint {
    OsFloat x { 0 };
    OsFloat y { 0 };
    bool operator==(OsPoint const&) const = default;
};

struct OsSize {
    OsFloat width { 0 };
    OsFloat height { 0 };
    bool operator==(OsSize const&) const = default;
};

struct OsEdgeInsets {
    OsFloat top { 0 };
    OsFloat left { 0 };
    OsFloat bottom { 0 };
    OsFloat right { 0 };
    bool operator==(OsEdgeInsets const&) const = default;
};

struct OsRect {
    OsPoint origin;
    OsSize size;

    OsRect() = default;
    constexpr OsRect(OsPoint o, OsSize s) : origin(o), size(s) { }
    constexpr OsRect(OsFloat x, OsFloat y, OsFloat width, OsFloat height) : origin { x, y }, size { width, height } { }

    // Edges of the standardised rectangle.
    OsFloat minX() const;
    OsFloat minY() const;
    OsFloat maxX() const;
    OsFloat maxY() const;
    OsFloat midX() const;
    OsFloat midY() const;
    // Absolute width and height (of the standardised rectangle).
    OsFloat width() const;
    OsFloat height() const;

    bool isNull() const;
    bool isEmpty() const;     // null, or zero (or NaN) width or height
    bool isInfinite() const;  // equal to OsRectInfinite

    OsRect standardized() const;
    // The smallest rectangle with integral origin and size that contains this one.
    OsRect integral() const;
    // Moved in by dx on the left and right and dy on top and bottom (negative
    // values grow it); null when the result would have a negative size.
    OsRect insetBy(OsFloat dx, OsFloat dy) const;
    // Moved in by each inset on its own side.
    OsRect insetBy(OsEdgeInsets const&) const;
    OsRect offsetBy(OsFloat dx, OsFloat dy) const;

    OsRect unionWith(OsRect const&) const;
    // Null when the rectangles do not intersect.
    OsRect intersection(OsRect const&) const;
    bool intersects(OsRect const&) const;
    bool contains(OsPoint) const;
    // Whether the other rectangle lies wholly inside this one (edges included).
    bool contains(OsRect const&) const;

    // Exact field equality; all null rectangles are equal to one another.
    bool operator==(OsRect const&) const;
    // The standardised rectangles are equal.
    bool equalTo(OsRect const&) const;
};

inline constexpr OsPoint OsPointZero {};
inline constexpr OsSize OsSizeZero {};
inline constexpr OsEdgeInsets OsEdgeInsetsZero {};
inline constexpr OsRect OsRectZero { 0, 0, 0, 0 };
inline constexpr OsRect OsRectNull { std::numeric_limits<OsFloat>::infinity(), std::numeric_limits<OsFloat>::infinity(), 0, 0 };
inline constexpr OsRect OsRectInfinite { -std::numeric_limits<OsFloat>::max() / 2, -std::numeric_limits<OsFloat>::max() / 2,
    std::numeric_limits<OsFloat>::max(), std::numeric_limits<OsFloat>::max() };

// Whether every coordinate is a finite number.
bool OsPointIsFinite(OsPoint);
bool OsSizeIsFinite(OsSize);
bool OsRectIsFinite(OsRect const&);

// A coordinate as the text forms print it: "10.0", "0.25", "1e+300", "nan".
std::string OsStringFromFloat(OsFloat);

// Text forms, for logs and descriptions: "(10.0, 20.0)", "(30.0, 40.0)",
// "(10.0, 20.0, 30.0, 40.0)", "(top, left, bottom, right)".
std::string OsStringFromPoint(OsPoint);
std::string OsStringFromSize(OsSize);
std::string OsStringFromRect(OsRect const&);
std::string OsStringFromEdgeInsets(OsEdgeInsets const&);
std::ostream& operator<<(std::ostream&, OsPoint);
std::ostream& operator<<(std::ostream&, OsSize);
std::ostream& operator<<(std::ostream&, OsRect const&);
std::ostream& operator<<(std::ostream&, OsEdgeInsets const&);

// The coded forms of these values (OsCodableTraits) are in OsGeometryCoding.h
// of the coding layer.

// Hashes, so that geometry can key unordered containers.
size_t OsHashPoint(OsPoint);
size_t OsHashSize(OsSize);
size_t OsHashRect(OsRect const&);

template<> struct std::hash<OsPoint> {
    size_t operator()(OsPoint p) const { return OsHashPoint(p); }
};
template<> struct std::hash<OsSize> {
    size_t operator()(OsSize s) const { return OsHashSize(s); }
};
template<> struct std::hash<OsRect> {
    size_t operator()(OsRect const& r) const { return OsHashRect(r); }
};
