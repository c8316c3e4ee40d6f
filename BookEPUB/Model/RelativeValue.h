#pragma once

#include "CFI.h"
#include "DocumentEntityID.h"
#include "OsCodable.h"
#include "OsGeometry.h"

#include <concepts>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

// A point or rectangle together with the coordinate system it is expressed
// in: a spine document (DocumentEntityID), or a coordinate space of the user
// interface. Values of different bases are never mixed without converting.
// Coded as a keyed container with "base", then "value".
template<class Base, class Value>
struct RelativeValue {
    Base base;
    Value value;

    // Equal bases (document identity, or the same interface object) and equal values.
    bool operator==(RelativeValue const&) const = default;

    // "RelativeValue(base: ..., value: ...)".
    std::string description() const;
    // "RelativeValue(\n    base: ...,\n    value: ...\n)", CFI-redacted.
    std::string debugDescription() const;

    // Corners of a rectangle value, in the same base: the origin, and the
    // origin moved by the (signed) size.
    RelativeValue<Base, OsPoint> originCorner() const requires std::same_as<Value, OsRect>
    {
        return { base, value.origin };
    }
    RelativeValue<Base, OsPoint> farCorner() const requires std::same_as<Value, OsRect>
    {
        return { base, { value.origin.x + value.size.width, value.origin.y + value.size.height } };
    }

    // Document-relative rectangles. Rectangles of different documents never
    // contain, intersect or unite with each other.
    bool contains(RelativeValue<DocumentEntityID, OsPoint> const& point) const
        requires std::same_as<Base, DocumentEntityID> && std::same_as<Value, OsRect>
    {
        return point.base == base && value.contains(point.value);
    }
    bool intersects(RelativeValue const& other) const
        requires std::same_as<Base, DocumentEntityID> && std::same_as<Value, OsRect>
    {
        return other.base == base && value.intersects(other.value);
    }
    RelativeValue<DocumentEntityID, OsPoint> origin() const
        requires std::same_as<Base, DocumentEntityID> && std::same_as<Value, OsRect>
    {
        return { base, value.origin };
    }
    // Nothing when the documents differ or the rectangles do not intersect.
    std::optional<RelativeValue> intersection(RelativeValue const& other) const
        requires std::same_as<Base, DocumentEntityID> && std::same_as<Value, OsRect>
    {
        if (other.base != base || !value.intersects(other.value))
            return std::nullopt;
        return RelativeValue { base, value.intersection(other.value) };
    }
    // Nothing when the documents differ.
    std::optional<RelativeValue> unionWith(RelativeValue const& other) const
        requires std::same_as<Base, DocumentEntityID> && std::same_as<Value, OsRect>
    {
        if (other.base != base)
            return std::nullopt;
        return RelativeValue { base, value.unionWith(other.value) };
    }
    // The union of a sequence: nothing when it is empty or when any element
    // belongs to another document than the first.
    template<class Range>
    static std::optional<RelativeValue> unionOf(Range const& rects)
        requires std::same_as<Base, DocumentEntityID> && std::same_as<Value, OsRect>
    {
        std::optional<RelativeValue> accumulator;
        bool first = true;
        for (auto const& rect : rects) {
            if (first) {
                accumulator = rect;
                first = false;
            } else if (accumulator) {
                accumulator = accumulator->unionWith(rect);
            }
        }
        return accumulator;
    }

    void encode(OsEncoder& encoder) const
    {
        auto container = encoder.container();
        container.encode(base, "base");
        container.encode(value, "value");
    }
    static OsResult<RelativeValue> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.container());
        Base decodedBase = TRY(container.template decode<Base>("base"));
        Value decodedValue = TRY(container.template decode<Value>("value"));
        return RelativeValue { std::move(decodedBase), std::move(decodedValue) };
    }
};

using DocumentRelativePoint = RelativeValue<DocumentEntityID, OsPoint>;
using DocumentRelativeRect = RelativeValue<DocumentEntityID, OsRect>;

// The general text forms that descriptions use for bases and values.
std::string RelativeValueText(DocumentEntityID const&);
std::string RelativeValueText(OsPoint const&);
std::string RelativeValueText(OsRect const&);
template<class T> std::string RelativeValueText(std::shared_ptr<T> const& object)
{
    if (!object)
        return "nil";
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(object.get()));
    if constexpr (requires { object->className(); })
        return "<" + object->className() + ": " + address + ">";
    else
        return std::string("<object: ") + address + ">";
}

template<class Base, class Value>
std::string RelativeValue<Base, Value>::description() const
{
    return "RelativeValue(base: " + RelativeValueText(base) + ", value: " + RelativeValueText(value) + ")";
}

template<class Base, class Value>
std::string RelativeValue<Base, Value>::debugDescription() const
{
    return "RelativeValue(\n    base: " + redactedCFI(RelativeValueText(base)) + ",\n    value: "
        + redactedCFI(RelativeValueText(value)) + "\n)";
}

template<class Base, class Value> struct std::hash<RelativeValue<Base, Value>> {
    size_t operator()(RelativeValue<Base, Value> const& v) const
    {
        size_t h = std::hash<Base> {}(v.base);
        return h ^ (std::hash<Value> {}(v.value) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};
