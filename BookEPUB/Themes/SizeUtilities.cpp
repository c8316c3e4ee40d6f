#include "SizeUtilities.h"

#include <algorithm>

namespace {

struct SpanOnAxis {
    double low;
    double high;
};

SpanOnAxis normalisedSpan(double extent)
{
    return extent < 0 ? SpanOnAxis { extent, 0 } : SpanOnAxis { 0, extent };
}

double unitedExtent(double a, double b)
{
    auto first = normalisedSpan(a);
    auto second = normalisedSpan(b);
    return std::max(first.high, second.high) - std::min(first.low, second.low);
}

}

OsSize sizeUnion(OsSize size, std::optional<OsSize> other)
{
    if (!other)
        return size;
    return { unitedExtent(size.width, other->width), unitedExtent(size.height, other->height) };
}

bool sizeIsLessThan(OsSize size, OsSize other)
{
    return size.width < other.width || size.height < other.height;
}
