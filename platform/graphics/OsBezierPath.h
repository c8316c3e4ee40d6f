#pragma once

#include "OsAffineTransform.h"
#include "OsGeometry.h"

#include <vector>

enum class OsLineCap : int64_t { Butt = 0, Round = 1, Square = 2 };
enum class OsLineJoin : int64_t { Miter = 0, Round = 1, Bevel = 2 };

// Which corners a rounded rectangle rounds; raw values are the platform's.
using OsRectCorner = uint64_t;
inline constexpr OsRectCorner OsRectCornerTopLeft = 1 << 0;
inline constexpr OsRectCorner OsRectCornerTopRight = 1 << 1;
inline constexpr OsRectCorner OsRectCornerBottomLeft = 1 << 2;
inline constexpr OsRectCorner OsRectCornerBottomRight = 1 << 3;
inline constexpr OsRectCorner OsRectCornerAll = 15;

// A path of lines and cubic curves, in the coordinates of whatever draws it.
class OsBezierPath {
public:
    enum class Element { MoveTo, LineTo, CurveTo, Close };
    struct Segment {
        Element element;
        OsPoint points[3];
    };

    static OsBezierPath rect(OsRect const&);
    static OsBezierPath oval(OsRect const&);
    // Corners of the radius (clamped to half the shorter side). Continuous
    // corners blend the straight edge into the curve over a longer run, as
    // the platform's squircle-like corners do.
    static OsBezierPath roundedRect(OsRect const&, OsFloat cornerRadius, OsRectCorner = OsRectCornerAll, bool continuous = false);

    void moveTo(OsPoint);
    void lineTo(OsPoint);
    void curveTo(OsPoint end, OsPoint control1, OsPoint control2);
    void quadCurveTo(OsPoint end, OsPoint control);
    // An arc around center from startAngle to endAngle (radians, y down).
    void addArc(OsPoint center, OsFloat radius, OsFloat startAngle, OsFloat endAngle, bool clockwise);
    void close();
    void append(OsBezierPath const&);
    void applyTransform(OsAffineTransform const&);

    bool isEmpty() const { return m_segments.empty(); }
    OsRect bounds() const;
    std::vector<Segment> const& segments() const { return m_segments; }

    OsFloat lineWidth { 1 };
    OsLineCap lineCap { OsLineCap::Butt };
    OsLineJoin lineJoin { OsLineJoin::Miter };
    std::vector<OsFloat> lineDash;
    bool usesEvenOddFillRule { false };

private:
    std::vector<Segment> m_segments;
    OsPoint m_current;
};
