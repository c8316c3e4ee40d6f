#include "OsBezierPath.h"

#include <algorithm>
#include <cmath>

OsBezierPath OsBezierPath::rect(OsRect const& r)
{
    OsBezierPath path;
    OsRect s = r.standardized();
    path.moveTo({ s.minX(), s.minY() });
    path.lineTo({ s.maxX(), s.minY() });
    path.lineTo({ s.maxX(), s.maxY() });
    path.lineTo({ s.minX(), s.maxY() });
    path.close();
    return path;
}

OsBezierPath OsBezierPath::oval(OsRect const& r)
{
    // Four cubic quarter arcs.
    constexpr double k = 0.5522847498;
    OsRect s = r.standardized();
    double cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
    OsBezierPath path;
    path.moveTo({ cx + rx, cy });
    path.curveTo({ cx, cy + ry }, { cx + rx, cy + k * ry }, { cx + k * rx, cy + ry });
    path.curveTo({ cx - rx, cy }, { cx - k * rx, cy + ry }, { cx - rx, cy + k * ry });
    path.curveTo({ cx, cy - ry }, { cx - rx, cy - k * ry }, { cx - k * rx, cy - ry });
    path.curveTo({ cx + rx, cy }, { cx + k * rx, cy - ry }, { cx + rx, cy - k * ry });
    path.close();
    return path;
}

OsBezierPath OsBezierPath::roundedRect(OsRect const& r, OsFloat radius, OsRectCorner corners, bool continuous)
{
    OsRect s = r.standardized();
    radius = std::clamp(radius, 0.0, std::min(s.width(), s.height()) / 2);
    if (radius <= 0)
        return rect(s);
    // A circular corner starts `radius` from the corner; a continuous one
    // starts further out (up to 1.528 radius) and bends in more gently.
    double start = continuous ? std::min(radius * 1.528665, std::min(s.width(), s.height()) / 2) : radius;
    double handle = continuous ? start * 0.36 : radius * (1 - 0.5522847498);
    OsBezierPath path;
    auto corner = [&](OsRectCorner flag, OsPoint c, OsPoint in, OsPoint out) {
        // in/out: unit directions from the corner along the incoming and outgoing edges.
        if (!(corners & flag)) {
            path.lineTo(c);
            return;
        }
        OsPoint a { c.x + in.x * start, c.y + in.y * start };
        OsPoint b { c.x + out.x * start, c.y + out.y * start };
        path.lineTo(a);
        path.curveTo(b, { c.x + in.x * handle, c.y + in.y * handle }, { c.x + out.x * handle, c.y + out.y * handle });
    };
    path.moveTo({ s.minX() + ((corners & OsRectCornerTopLeft) ? start : 0), s.minY() });
    corner(OsRectCornerTopRight, { s.maxX(), s.minY() }, { -1, 0 }, { 0, 1 });
    corner(OsRectCornerBottomRight, { s.maxX(), s.maxY() }, { 0, -1 }, { -1, 0 });
    corner(OsRectCornerBottomLeft, { s.minX(), s.maxY() }, { 1, 0 }, { 0, -1 });
    corner(OsRectCornerTopLeft, { s.minX(), s.minY() }, { 0, 1 }, { 1, 0 });
    path.close();
    return path;
}

void OsBezierPath::moveTo(OsPoint p)
{
    m_segments.push_back({ Element::MoveTo, { p } });
    m_current = p;
}

void OsBezierPath::lineTo(OsPoint p)
{
    if (m_segments.empty())
        return moveTo(p);
    m_segments.push_back({ Element::LineTo, { p } });
    m_current = p;
}

void OsBezierPath::curveTo(OsPoint end, OsPoint control1, OsPoint control2)
{
    if (m_segments.empty())
        moveTo(m_current);
    m_segments.push_back({ Element::CurveTo, { control1, control2, end } });
    m_current = end;
}

void OsBezierPath::quadCurveTo(OsPoint end, OsPoint control)
{
    OsPoint p0 = m_current;
    curveTo(end, { p0.x + 2.0 / 3 * (control.x - p0.x), p0.y + 2.0 / 3 * (control.y - p0.y) },
        { end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y) });
}

void OsBezierPath::addArc(OsPoint center, OsFloat radius, OsFloat startAngle, OsFloat endAngle, bool clockwise)
{
    // Clockwise on a y-down screen means increasing angles.
    double sweep = endAngle - startAngle;
    if (clockwise) {
        while (sweep < 0)
            sweep += 2 * M_PI;
    } else {
        while (sweep > 0)
            sweep -= 2 * M_PI;
    }
    if (std::fabs(sweep) > 2 * M_PI)
        sweep = std::copysign(2 * M_PI, sweep);
    OsPoint first { center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle) };
    if (m_segments.empty())
        moveTo(first);
    else
        lineTo(first);
    int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2))));
    double step = sweep / pieces;
    double k = 4.0 / 3 * std::tan(step / 4);
    double angle = startAngle;
    for (int i = 0; i < pieces; ++i) {
        double a0 = angle, a1 = angle + step;
        OsPoint p0 { center.x + radius * std::cos(a0), center.y + radius * std::sin(a0) };
        OsPoint p3 { center.x + radius * std::cos(a1), center.y + radius * std::sin(a1) };
        OsPoint c1 { p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0) };
        OsPoint c2 { p3.x + k * radius * std::sin(a1), p3.y - k * radius * std::cos(a1) };
        curveTo(p3, c1, c2);
        angle = a1;
    }
}

void OsBezierPath::close()
{
    if (!m_segments.empty())
        m_segments.push_back({ Element::Close, {} });
}

void OsBezierPath::append(OsBezierPath const& other)
{
    m_segments.insert(m_segments.end(), other.m_segments.begin(), other.m_segments.end());
    m_current = other.m_current;
}

void OsBezierPath::applyTransform(OsAffineTransform const& t)
{
    for (auto& segment : m_segments) {
        for (auto& p : segment.points)
            p = t.apply(p);
    }
    m_current = t.apply(m_current);
}

OsRect OsBezierPath::bounds() const
{
    if (m_segments.empty())
        return OsRectNull;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (auto const& segment : m_segments) {
        int count = segment.element == Element::CurveTo ? 3 : segment.element == Element::Close ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            minX = std::min(minX, segment.points[i].x);
            minY = std::min(minY, segment.points[i].y);
            maxX = std::max(maxX, segment.points[i].x);
            maxY = std::max(maxY, segment.points[i].y);
        }
    }
    return { minX, minY, maxX - minX, maxY - minY };
}
