#include "OsGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace OsGeometryDetail {

std::string formatFloat(OsFloat value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

size_t combine(size_t seed, double value)
{
    // 0.0 and -0.0 compare equal, so they must hash alike.
    size_t h = std::hash<double> {}(value == 0 ? 0.0 : value);
    return seed ^ (h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

} // namespace OsGeometryDetail

OsRect OsRect::standardized() const
{
    if (isNull())
        return OsRectNull;
    OsRect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

OsFloat OsRect::minX() const { return standardized().origin.x; }
OsFloat OsRect::minY() const { return standardized().origin.y; }
OsFloat OsRect::maxX() const
{
    auto r = standardized();
    return r.origin.x + r.size.width;
}
OsFloat OsRect::maxY() const
{
    auto r = standardized();
    return r.origin.y + r.size.height;
}
OsFloat OsRect::midX() const
{
    auto r = standardized();
    return r.origin.x + r.size.width / 2;
}
OsFloat OsRect::midY() const
{
    auto r = standardized();
    return r.origin.y + r.size.height / 2;
}
OsFloat OsRect::width() const { return std::fabs(size.width); }
OsFloat OsRect::height() const { return std::fabs(size.height); }

bool OsRect::isNull() const
{
    constexpr auto inf = std::numeric_limits<OsFloat>::infinity();
    return origin.x == inf || origin.y == inf;
}

bool OsRect::isEmpty() const
{
    // Written so that a NaN size counts as empty.
    return isNull() || !(size.width != 0 && size.height != 0 && !std::isnan(size.width) && !std::isnan(size.height));
}

bool OsRect::isInfinite() const
{
    return origin == OsRectInfinite.origin && size == OsRectInfinite.size;
}

OsRect OsRect::integral() const
{
    if (isNull())
        return OsRectNull;
    auto r = standardized();
    OsFloat x0 = std::floor(r.origin.x);
    OsFloat y0 = std::floor(r.origin.y);
    OsFloat x1 = std::ceil(r.origin.x + r.size.width);
    OsFloat y1 = std::ceil(r.origin.y + r.size.height);
    return { x0, y0, x1 - x0, y1 - y0 };
}

OsRect OsRect::insetBy(OsFloat dx, OsFloat dy) const
{
    if (isNull())
        return OsRectNull;
    auto r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0)
        return OsRectNull;
    return r;
}

OsRect OsRect::insetBy(OsEdgeInsets const& insets) const
{
    return { origin.x + insets.left, origin.y + insets.top, size.width - insets.left - insets.right,
        size.height - insets.top - insets.bottom };
}

OsRect OsRect::offsetBy(OsFloat dx, OsFloat dy) const
{
    if (isNull())
        return OsRectNull;
    return { origin.x + dx, origin.y + dy, size.width, size.height };
}

OsRect OsRect::unionWith(OsRect const& other) const
{
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    auto a = standardized();
    auto b = other.standardized();
    OsFloat x0 = std::min(a.origin.x, b.origin.x);
    OsFloat y0 = std::min(a.origin.y, b.origin.y);
    OsFloat x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    OsFloat y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return { x0, y0, x1 - x0, y1 - y0 };
}

bool OsRect::intersects(OsRect const& other) const
{
    if (isNull() || other.isNull())
        return false;
    auto a = standardized();
    auto b = other.standardized();
    // Positive comparisons only, so that NaN never intersects.
    return a.origin.x + a.size.width > b.origin.x && b.origin.x + b.size.width > a.origin.x
        && a.origin.y + a.size.height > b.origin.y && b.origin.y + b.size.height > a.origin.y;
}

OsRect OsRect::intersection(OsRect const& other) const
{
    if (!intersects(other))
        return OsRectNull;
    auto a = standardized();
    auto b = other.standardized();
    OsFloat x0 = std::max(a.origin.x, b.origin.x);
    OsFloat y0 = std::max(a.origin.y, b.origin.y);
    OsFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    OsFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return { x0, y0, x1 - x0, y1 - y0 };
}

bool OsRect::contains(OsPoint p) const
{
    if (isNull())
        return false;
    auto r = standardized();
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y && p.y < r.origin.y + r.size.height;
}

bool OsRect::contains(OsRect const& other) const
{
    if (isNull() || other.isNull())
        return false;
    auto a = standardized();
    auto b = other.standardized();
    return b.origin.x >= a.origin.x && b.origin.y >= a.origin.y
        && b.origin.x + b.size.width <= a.origin.x + a.size.width
        && b.origin.y + b.size.height <= a.origin.y + a.size.height;
}

bool OsRect::operator==(OsRect const& other) const
{
    if (isNull() || other.isNull())
        return isNull() && other.isNull();
    return origin == other.origin && size == other.size;
}

bool OsRect::equalTo(OsRect const& other) const
{
    return standardized() == other.standardized();
}

std::string OsStringFromFloat(OsFloat value)
{
    return OsGeometryDetail::formatFloat(value);
}

bool OsPointIsFinite(OsPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool OsSizeIsFinite(OsSize s) { return std::isfinite(s.width) && std::isfinite(s.height); }
bool OsRectIsFinite(OsRect const& r) { return OsPointIsFinite(r.origin) && OsSizeIsFinite(r.size); }

std::string OsStringFromPoint(OsPoint p)
{
    using OsGeometryDetail::formatFloat;
    return "(" + formatFloat(p.x) + ", " + formatFloat(p.y) + ")";
}

std::string OsStringFromSize(OsSize s)
{
    using OsGeometryDetail::formatFloat;
    return "(" + formatFloat(s.width) + ", " + formatFloat(s.height) + ")";
}

std::string OsStringFromRect(OsRect const& r)
{
    using OsGeometryDetail::formatFloat;
    return "(" + formatFloat(r.origin.x) + ", " + formatFloat(r.origin.y) + ", " + formatFloat(r.size.width) + ", "
        + formatFloat(r.size.height) + ")";
}

std::string OsStringFromEdgeInsets(OsEdgeInsets const& e)
{
    using OsGeometryDetail::formatFloat;
    return "(" + formatFloat(e.top) + ", " + formatFloat(e.left) + ", " + formatFloat(e.bottom) + ", "
        + formatFloat(e.right) + ")";
}

std::ostream& operator<<(std::ostream& out, OsPoint p) { return out << OsStringFromPoint(p); }
std::ostream& operator<<(std::ostream& out, OsSize s) { return out << OsStringFromSize(s); }
std::ostream& operator<<(std::ostream& out, OsRect const& r) { return out << OsStringFromRect(r); }
std::ostream& operator<<(std::ostream& out, OsEdgeInsets const& e) { return out << OsStringFromEdgeInsets(e); }

size_t OsHashPoint(OsPoint p)
{
    return OsGeometryDetail::combine(OsGeometryDetail::combine(0, p.x), p.y);
}

size_t OsHashSize(OsSize s)
{
    return OsGeometryDetail::combine(OsGeometryDetail::combine(1, s.width), s.height);
}

size_t OsHashRect(OsRect const& r)
{
    if (r.isNull())
        return 0x6e756c6c;
    return OsGeometryDetail::combine(OsHashPoint(r.origin), OsHashSize(r.size) + 1);
}
