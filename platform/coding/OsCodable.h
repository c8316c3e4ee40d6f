#pragma once

// Everything a coded type needs: the encoder and decoder with their
// containers, and the ready codings of the platform's own types: bool,
// integers of every width (range-checked on reading), double, float,
// std::string, OsData, OsDate, OsValue (stored as it is), std::optional,
// std::vector, std::set, std::map with string keys or integer keys (written
// as decimal text), std::shared_ptr of classes that code themselves,
// enumerations by raw value (OsEnumRawValues), and the geometry values.

#include "OsDecoder.h"
#include "OsEncoder.h"
#include "OsKeyedDecodingContainer.h"
#include "OsKeyedEncodingContainer.h"
#include "OsObject.h"
#include "OsSingleValueDecodingContainer.h"
#include "OsSingleValueEncodingContainer.h"
#include "OsUnkeyedDecodingContainer.h"
#include "OsUnkeyedEncodingContainer.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

// A type with encode(OsEncoder&) const and static decode(OsDecoder&) -> OsResult<T>.
template<class T> concept OsSelfCodable = requires(T const& value, OsEncoder& encoder, OsDecoder& decoder) {
    value.encode(encoder);
    { T::decode(decoder) } -> std::same_as<OsResult<T>>;
};

// A class held by shared_ptr whose decode answers OsResult<std::shared_ptr<T>>.
template<class T> concept OsSharedCodable = requires(T const& value, OsEncoder& encoder, OsDecoder& decoder) {
    value.encode(encoder);
    { T::decode(decoder) } -> std::same_as<OsResult<std::shared_ptr<T>>>;
};

template<class T> concept OsCodableInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template<class E> concept OsRawValueEnum = std::is_enum_v<E> && requires { OsEnumRawValues<E>::cases; };

template<OsSelfCodable T> struct OsCodableTraits<T, void> {
    static void encode(T const& value, OsEncoder& encoder) { value.encode(encoder); }
    static OsResult<T> decode(OsDecoder& decoder) { return T::decode(decoder); }
};

template<OsSharedCodable T> struct OsCodableTraits<std::shared_ptr<T>, void> {
    static void encode(std::shared_ptr<T> const& value, OsEncoder& encoder)
    {
        if (value)
            value->encode(encoder);
        else
            encoder.singleValueContainer().encodeNil();
    }
    static OsResult<std::shared_ptr<T>> decode(OsDecoder& decoder) { return T::decode(decoder); }
};

template<> struct OsCodableTraits<bool> {
    static void encode(bool value, OsEncoder& encoder) { encoder.singleValueContainer().encodeBool(value); }
    static OsResult<bool> decode(OsDecoder& decoder) { return decoder.singleValueContainer().decodeBool(); }
};

template<OsCodableInteger T> struct OsCodableTraits<T, void> {
    static void encode(T value, OsEncoder& encoder)
    {
        if constexpr (std::is_signed_v<T>)
            encoder.singleValueContainer().encodeInt64(int64_t(value));
        else
            encoder.singleValueContainer().encodeUInt64(uint64_t(value));
    }
    static OsResult<T> decode(OsDecoder& decoder)
    {
        auto container = decoder.singleValueContainer();
        if constexpr (std::is_signed_v<T>) {
            int64_t value = TRY(container.decodeInt64());
            if (value < int64_t(std::numeric_limits<T>::min()) || value > int64_t(std::numeric_limits<T>::max()))
                return container.dataCorruptedError(rangeMessage(std::to_string(value)));
            return T(value);
        } else {
            uint64_t value = TRY(container.decodeUInt64());
            if (value > uint64_t(std::numeric_limits<T>::max()))
                return container.dataCorruptedError(rangeMessage(std::to_string(value)));
            return T(value);
        }
    }
    static std::string rangeMessage(std::string const& number)
    {
        return "number " + number + " does not fit in a " + std::to_string(sizeof(T) * 8) + "-bit "
            + (std::is_signed_v<T> ? "signed" : "unsigned") + " integer";
    }
};

template<> struct OsCodableTraits<double> {
    static void encode(double value, OsEncoder& encoder) { encoder.singleValueContainer().encodeDouble(value); }
    static OsResult<double> decode(OsDecoder& decoder) { return decoder.singleValueContainer().decodeDouble(); }
};

template<> struct OsCodableTraits<float> {
    static void encode(float value, OsEncoder& encoder) { encoder.singleValueContainer().encodeDouble(double(value)); }
    static OsResult<float> decode(OsDecoder& decoder)
    {
        double value = TRY(decoder.singleValueContainer().decodeDouble());
        if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
            return decoder.dataCorruptedError("number " + std::to_string(value) + " does not fit in a 32-bit real");
        return float(value);
    }
};

template<> struct OsCodableTraits<std::string> {
    static void encode(std::string const& value, OsEncoder& encoder) { encoder.singleValueContainer().encodeString(value); }
    static OsResult<std::string> decode(OsDecoder& decoder) { return decoder.singleValueContainer().decodeString(); }
};

// Literals and C strings can be written (not read).
template<size_t N> struct OsCodableTraits<char[N], void> {
    static void encode(char const (&value)[N], OsEncoder& encoder)
    {
        encoder.singleValueContainer().encodeString(std::string_view(value, strnlen(value, N)));
    }
};
template<> struct OsCodableTraits<char const*> {
    static void encode(char const* value, OsEncoder& encoder)
    {
        if (value)
            encoder.singleValueContainer().encodeString(value);
        else
            encoder.singleValueContainer().encodeNil();
    }
};
template<> struct OsCodableTraits<std::string_view> {
    static void encode(std::string_view value, OsEncoder& encoder) { encoder.singleValueContainer().encodeString(value); }
};

template<> struct OsCodableTraits<OsData> {
    static void encode(OsData const& value, OsEncoder& encoder) { encoder.singleValueContainer().encodeData(value); }
    static OsResult<OsData> decode(OsDecoder& decoder) { return decoder.singleValueContainer().decodeData(); }
};

template<> struct OsCodableTraits<OsDate> {
    static void encode(OsDate value, OsEncoder& encoder) { encoder.singleValueContainer().encodeDate(value); }
    static OsResult<OsDate> decode(OsDecoder& decoder) { return decoder.singleValueContainer().decodeDate(); }
};

// A value tree is stored as it is and read back as it was found.
template<> struct OsCodableTraits<OsValue> {
    static void encode(OsValue const& value, OsEncoder& encoder) { encoder.singleValueContainer().encodeValue(value); }
    static OsResult<OsValue> decode(OsDecoder& decoder) { return decoder.value(); }
};

template<class T> struct OsCodableTraits<std::optional<T>, void> {
    static void encode(std::optional<T> const& value, OsEncoder& encoder)
    {
        if (value)
            OsCodableTraits<T>::encode(*value, encoder);
        else
            encoder.singleValueContainer().encodeNil();
    }
    static OsResult<std::optional<T>> decode(OsDecoder& decoder)
    {
        if (decoder.value().isNull())
            return std::optional<T>();
        auto result = OsCodableTraits<T>::decode(decoder);
        if (!result)
            return std::move(result).error();
        return std::optional<T>(std::move(*result));
    }
};

template<class T, class Allocator> struct OsCodableTraits<std::vector<T, Allocator>, void> {
    static void encode(std::vector<T, Allocator> const& values, OsEncoder& encoder)
    {
        auto container = encoder.unkeyedContainer();
        for (T const& value : values)
            container.encode(value);
    }
    static OsResult<std::vector<T, Allocator>> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.unkeyedContainer());
        std::vector<T, Allocator> values;
        values.reserve(container.count());
        while (!container.isAtEnd())
            values.push_back(TRY(container.template decode<T>()));
        return values;
    }
};

// Written as a list in the set's order; a value listed twice counts once.
template<class T, class Compare, class Allocator> struct OsCodableTraits<std::set<T, Compare, Allocator>, void> {
    static void encode(std::set<T, Compare, Allocator> const& values, OsEncoder& encoder)
    {
        auto container = encoder.unkeyedContainer();
        for (T const& value : values)
            container.encode(value);
    }
    static OsResult<std::set<T, Compare, Allocator>> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.unkeyedContainer());
        std::set<T, Compare, Allocator> values;
        while (!container.isAtEnd())
            values.insert(TRY(container.template decode<T>()));
        return values;
    }
};

template<class T, class Compare, class Allocator> struct OsCodableTraits<std::map<std::string, T, Compare, Allocator>, void> {
    using Map = std::map<std::string, T, Compare, Allocator>;
    static void encode(Map const& values, OsEncoder& encoder)
    {
        auto container = encoder.container();
        for (auto const& [key, value] : values)
            container.encode(value, key);
    }
    static OsResult<Map> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.container());
        Map values;
        for (auto const& key : container.allKeys())
            values.emplace(key, TRY(container.template decode<T>(key)));
        return values;
    }
};

// Integer keys are written as decimal text ("12": ...).
template<OsCodableInteger K, class T, class Compare, class Allocator> struct OsCodableTraits<std::map<K, T, Compare, Allocator>, void> {
    using Map = std::map<K, T, Compare, Allocator>;
    static void encode(Map const& values, OsEncoder& encoder)
    {
        auto container = encoder.container();
        for (auto const& [key, value] : values)
            container.encode(value, std::to_string(key));
    }
    static OsResult<Map> decode(OsDecoder& decoder)
    {
        auto container = TRY(decoder.container());
        Map values;
        for (auto const& text : container.allKeys()) {
            K key {};
            auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), key);
            if (status != std::errc() || end != text.data() + text.size() || text.empty()) {
                auto path = decoder.codingPath();
                path.push_back(OsCodingKey::key(text));
                return OsCodingMakeError(OsCodingError::dataCorrupted, path, "key \"" + text + "\" is not an integer of the map's key type");
            }
            values.emplace(key, TRY(container.template decode<T>(text)));
        }
        return values;
    }
};

template<OsRawValueEnum E> struct OsCodableTraits<E, void> {
    using Raw = std::remove_cvref_t<decltype(OsEnumRawValues<E>::cases[0].raw)>;
    static constexpr bool stringRaw = std::is_same_v<Raw, char const*>;
    static_assert(stringRaw || std::is_integral_v<Raw>, "raw values are strings or integers");

    static void encode(E value, OsEncoder& encoder)
    {
        for (auto const& entry : OsEnumRawValues<E>::cases) {
            if (entry.value != value)
                continue;
            if constexpr (stringRaw)
                encoder.singleValueContainer().encodeString(entry.raw);
            else
                OsCodableTraits<Raw>::encode(entry.raw, encoder);
            return;
        }
        encoder.fail(OsCodingMakeError(OsCodingError::invalidValue, encoder.codingPath(),
            "value " + std::to_string(int64_t(std::underlying_type_t<E>(value))) + " of " + OsDemangle(typeid(E).name())
                + " has no raw value"));
        encoder.singleValueContainer().encodeNil();
    }
    static OsResult<E> decode(OsDecoder& decoder)
    {
        if constexpr (stringRaw) {
            std::string raw = TRY(decoder.singleValueContainer().decodeString());
            for (auto const& entry : OsEnumRawValues<E>::cases) {
                if (raw == entry.raw)
                    return entry.value;
            }
            return decoder.dataCorruptedError("cannot make " + OsDemangle(typeid(E).name()) + " from the raw value \"" + raw + "\"");
        } else {
            Raw raw = TRY(OsCodableTraits<Raw>::decode(decoder));
            for (auto const& entry : OsEnumRawValues<E>::cases) {
                if (raw == entry.raw)
                    return entry.value;
            }
            return decoder.dataCorruptedError("cannot make " + OsDemangle(typeid(E).name()) + " from the raw value " + std::to_string(raw));
        }
    }
};

#include "OsGeometryCoding.h"
