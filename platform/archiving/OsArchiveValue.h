#pragma once

#include "OsResult.h"
#include "OsURL.h"
#include "OsValue.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class OsCoding;

// What a keyed archive holds at one place: nothing (nil), the null object,
// a number, a string, data, a date, a URL, an array or a string-keyed
// dictionary of such values, or an object of an archivable class. Arrays and
// dictionaries are values (copies share their contents, which never
// change); objects keep their identity, so a shared object or a cycle
// survives archiving.
class OsArchiveValue {
public:
    enum class Kind { Nil, Null, Bool, Integer, Real, String, Data, Date, URL, Array, Dictionary, Object };
    using Array = std::vector<OsArchiveValue>;
    // In stored order.
    using Dictionary = std::vector<std::pair<std::string, OsArchiveValue>>;

    OsArchiveValue() = default;
    OsArchiveValue(std::nullptr_t) { }
    static OsArchiveValue null();

    OsArchiveValue(bool v) : m_v(OsValue(v)) { }
    OsArchiveValue(int v) : m_v(OsValue(v)) { }
    OsArchiveValue(long v) : m_v(OsValue(v)) { }
    OsArchiveValue(long long v) : m_v(OsValue(v)) { }
    OsArchiveValue(unsigned v) : m_v(OsValue(v)) { }
    OsArchiveValue(unsigned long v) : m_v(OsValue(v)) { }
    OsArchiveValue(unsigned long long v) : m_v(OsValue(v)) { }
    OsArchiveValue(double v) : m_v(OsValue(v)) { }
    OsArchiveValue(char const* v) : m_v(OsValue(v)) { }
    OsArchiveValue(std::string v) : m_v(OsValue(std::move(v))) { }
    OsArchiveValue(std::string_view v) : m_v(OsValue(v)) { }
    OsArchiveValue(OsData v) : m_v(OsValue(std::move(v))) { }
    OsArchiveValue(OsDate v) : m_v(OsValue(v)) { }
    OsArchiveValue(OsURL v) : m_v(std::move(v)) { }
    OsArchiveValue(Array v) : m_v(std::make_shared<Array const>(std::move(v))) { }
    OsArchiveValue(Dictionary v) : m_v(std::make_shared<Dictionary const>(std::move(v))) { }
    template<class T> requires std::derived_from<T, OsCoding>
    OsArchiveValue(std::shared_ptr<T> object)
    {
        if (object)
            m_v = std::shared_ptr<OsCoding>(std::move(object));
    }

    // A plain value tree as archive values (null becomes the null object).
    static OsArchiveValue fromValue(OsValue const&);
    // The plain tree of a value without objects or URLs (nil and the null
    // object become null); fails naming the first object found.
    OsResult<OsValue> toValue() const;

    Kind kind() const;
    static char const* kindName(Kind);
    bool isNil() const { return kind() == Kind::Nil; }
    bool isNullObject() const { return kind() == Kind::Null; }
    bool isNumber() const;

    // Numbers, strings, data and dates, as the platform's plain value.
    OsValue const* ifScalar() const { return std::get_if<OsValue>(&m_v); }
    std::string const* ifString() const;
    OsData const* ifData() const;
    OsDate const* ifDate() const;
    OsURL const* ifURL() const { return std::get_if<OsURL>(&m_v); }
    Array const* ifArray() const;
    Dictionary const* ifDictionary() const;
    std::shared_ptr<OsCoding> const& object() const;
    template<class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    // Lenient reads, as OsValue's.
    int64_t integerValue(int64_t fallback = 0) const;
    double realValue(double fallback = 0) const;
    bool boolValue(bool fallback = false) const;
    std::string stringValue(std::string_view fallback = {}) const;

    // Dictionary look-up; a shared nil value when absent or no dictionary.
    OsArchiveValue const* find(std::string_view key) const;
    OsArchiveValue const& operator[](std::string_view key) const;
    OsArchiveValue const& operator[](char const* key) const { return (*this)[std::string_view(key)]; }
    // Array element; nil when out of range or no array.
    OsArchiveValue const& operator[](size_t index) const;
    size_t count() const;

    // The class name an archive records for this value ("OsArray",
    // "OsString", the object's class...); empty for nil.
    std::string className() const;

    // Plain values and collections compare by value, objects by identity.
    bool operator==(OsArchiveValue const&) const;

private:
    struct NullObject {
        bool operator==(NullObject const&) const = default;
    };
    std::variant<std::monostate, NullObject, OsValue, OsURL, std::shared_ptr<Array const>, std::shared_ptr<Dictionary const>,
        std::shared_ptr<OsCoding>>
        m_v;
};
