#pragma once

// The standard coded forms of the geometry values: a point is [x, y], a
// size [width, height], a rectangle [[x, y], [width, height]], edge insets
// [top, left, bottom, right]. Included by OsCodable.h.

#include "OsGeometry.h"

template<> struct OsCodableTraits<OsPoint> {
    static void encode(OsPoint const& point, OsEncoder& encoder)
    {
        auto container = encoder.unkeyedContainer();
        container.encode(point.x);
        container.encode(point.y);
    }
    static OsResult<OsPoint> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.unkeyedContainer());
        OsPoint point;
        point.x = TRY(container.decode<double>());
        point.y = TRY(container.decode<double>());
        return point;
    }
};

template<> struct OsCodableTraits<OsSize> {
    static void encode(OsSize const& size, OsEncoder& encoder)
    {
        auto container = encoder.unkeyedContainer();
        container.encode(size.width);
        container.encode(size.height);
    }
    static OsResult<OsSize> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.unkeyedContainer());
        OsSize size;
        size.width = TRY(container.decode<double>());
        size.height = TRY(container.decode<double>());
        return size;
    }
};

template<> struct OsCodableTraits<OsRect> {
    static void encode(OsRect const& rect, OsEncoder& encoder)
    {
        auto container = encoder.unkeyedContainer();
        container.encode(rect.origin);
        container.encode(rect.size);
    }
    static OsResult<OsRect> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.unkeyedContainer());
        OsPoint origin = TRY(container.decode<OsPoint>());
        OsSize size = TRY(container.decode<OsSize>());
        return OsRect(origin, size);
    }
};

template<> struct OsCodableTraits<OsEdgeInsets> {
    static void encode(OsEdgeInsets const& insets, OsEncoder& encoder)
    {
        auto container = encoder.unkeyedContainer();
        container.encode(insets.top);
        container.encode(insets.left);
        container.encode(insets.bottom);
        container.encode(insets.right);
    }
    static OsResult<OsEdgeInsets> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.unkeyedContainer());
        OsEdgeInsets insets;
        insets.top = TRY(container.decode<double>());
        insets.left = TRY(container.decode<double>());
        insets.bottom = TRY(container.decode<double>());
        insets.right = TRY(container.decode<double>());
        return insets;
    }
};
