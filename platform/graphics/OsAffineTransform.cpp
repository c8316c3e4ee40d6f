#include "OsAffineTransform.h"

#include <algorithm>
#include <cmath>

OsAffineTransform OsAffineTransform::rotation(OsFloat angle)
{
    OsFloat cosine = std::cos(angle);
    OsFloat sine = std::sin(angle);
    return { cosine, sine, -sine, cosine, 0, 0 };
}

OsAffineTransform OsAffineTransform::concatenating(OsAffineTransform const& o) const
{
    return { a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx,
        tx * o.b + ty * o.d + o.ty };
}

bool OsAffineTransform::isInvertible() const
{
    OsFloat determinant = a * d - b * c;
    return std::isfinite(determinant) && std::fabs(determinant) > 1e-12;
}

OsAffineTransform OsAffineTransform::inverted() const
{
    if (!isInvertible())
        return {};
    OsFloat det = a * d - b * c;
    OsAffineTransform r { d / det, -b / det, -c / det, a / det, 0, 0 };
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
}

OsPoint OsAffineTransform::apply(OsPoint p) const
{
    return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty };
}

OsSize OsAffineTransform::apply(OsSize s) const
{
    return { a * s.width + c * s.height, b * s.width + d * s.height };
}

OsRect OsAffineTransform::apply(OsRect const& rect) const
{
    if (rect.isNull())
        return rect;
    OsRect r = rect.standardized();
    OsPoint corners[4] = { apply(OsPoint { r.minX(), r.minY() }), apply(OsPoint { r.maxX(), r.minY() }),
        apply(OsPoint { r.minX(), r.maxY() }), apply(OsPoint { r.maxX(), r.maxY() }) };
    OsFloat minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto const& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return { minX, minY, maxX - minX, maxY - minY };
}
