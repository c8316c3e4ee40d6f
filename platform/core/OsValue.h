#pragma once

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class OsValue;
template<class T> class OsResult;

using OsData = std::vector<uint8_t>;

// A point in time as the platform counts it: seconds since the reference date
// 2001-01-01 00:00:00 UTC.
struct OsDate {
    double secondsSinceReferenceDate { 0 };

    static constexpr double referenceDateUnixSeconds = 978307200.0;

    // Wall-clock now, through OsClock (so a virtual clock moves it too).
    static OsDate now();
    static OsDate fromTimeIntervalSince1970(double seconds) { return { seconds - referenceDateUnixSeconds }; }
    static OsDate distantPast() { return { -63114076800.0 }; }
    static OsDate distantFuture() { return { 63113904000.0 }; }
    double timeIntervalSince1970() const { return secondsSinceReferenceDate + referenceDateUnixSeconds; }
    double timeIntervalSinceDate(OsDate other) const { return secondsSinceReferenceDate - other.secondsSinceReferenceDate; }
    OsDate addingTimeInterval(double seconds) const { return { secondsSinceReferenceDate + seconds }; }

    // ISO 8601 in UTC with a "Z" suffix and whole seconds ("2024-05-01T10:00:00Z");
    // parsing also accepts fractional seconds and numeric offsets. Only
    // finite dates in the years 0 to 9999 have that form (year 0 holds the
    // distant past); for any other date iso8601() answers an empty string.
    std::string iso8601() const;
    bool hasISO8601Form() const;
    static std::optional<OsDate> fromISO8601(std::string_view);

    auto operator<=>(OsDate const&) const = default;
    bool operator==(OsDate const&) const = default;
};

// The one key of the dictionary that stands for a reference in the text forms
// (JSON and XML property lists).
inline constexpr char const* OsUIDKey = "$uid";

// The reference kind of keyed archives: an index into the archive's objects.
struct OsUID {
    uint64_t value { 0 };
    auto operator<=>(OsUID const&) const = default;
    bool operator==(OsUID const&) const = default;
};

using OsArray = std::vector<OsValue>;

// A dictionary with string keys that keeps the order in which keys were
// inserted; property lists, JSON and coded forms write keys in that order.
class OsDictionary {
public:
    using Entry = std::pair<std::string, OsValue>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    OsDictionary();
    OsDictionary(std::initializer_list<Entry>);
    OsDictionary(OsDictionary const&);
    OsDictionary(OsDictionary&&) noexcept;
    OsDictionary& operator=(OsDictionary const&);
    OsDictionary& operator=(OsDictionary&&) noexcept;
    ~OsDictionary();

    // Out of line: they need the complete OsValue.
    size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    OsValue const* find(std::string_view key) const;
    OsValue* find(std::string_view key);
    // The value for key, or a shared null value when absent.
    OsValue const& operator[](std::string_view key) const;
    // Inserts null at the end when absent.
    OsValue& operator[](std::string_view key);

    // Replaces in place (keeping the key's position) or appends.
    void set(std::string_view key, OsValue value);
    bool remove(std::string_view key);
    void clear();

    std::vector<std::string> keys() const;
    std::vector<Entry> const& entries() const { return m_entries; }
    const_iterator begin() const;
    const_iterator end() const;
    iterator begin();
    iterator end();

    // Equal when the same keys map to equal values; order does not count.
    bool operator==(OsDictionary const&) const;

private:
    void reindex();
    std::vector<Entry> m_entries;
    // Built once a dictionary grows past a few entries, so that large
    // dictionaries (library property lists) look keys up in constant time.
    struct Index;
    std::unique_ptr<Index> m_index;
};

// The platform's dynamic value: what property lists, JSON, defaults, coded
// forms and notification user info carry.
class OsValue {
public:
    enum class Kind { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, UID };

    OsValue() = default;
    OsValue(std::nullptr_t) { }
    OsValue(bool v) : m_v(v) { }
    OsValue(int v) : m_v(Integer { v, false }) { }
    OsValue(long v) : m_v(Integer { int64_t(v), false }) { }
    OsValue(long long v) : m_v(Integer { int64_t(v), false }) { }
    OsValue(unsigned v) : m_v(Integer { int64_t(v), false }) { }
    OsValue(unsigned long v) : m_v(Integer { int64_t(v), v > uint64_t(INT64_MAX) }) { }
    OsValue(unsigned long long v) : m_v(Integer { int64_t(v), v > uint64_t(INT64_MAX) }) { }
    OsValue(double v) : m_v(v) { }
    OsValue(float v) : m_v(double(v)) { }
    OsValue(char const* v) : m_v(std::string(v)) { }
    OsValue(std::string v) : m_v(std::move(v)) { }
    OsValue(std::string_view v) : m_v(std::string(v)) { }
    OsValue(OsData v) : m_v(std::move(v)) { }
    OsValue(OsDate v) : m_v(v) { }
    OsValue(OsUID v) : m_v(v) { }
    OsValue(OsArray v);
    OsValue(OsDictionary v);

    Kind kind() const { return Kind(m_v.index()); }
    static char const* kindName(Kind);
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isInteger() || isReal() || isBool(); }
    bool isString() const { return kind() == Kind::String; }
    bool isData() const { return kind() == Kind::Data; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isUID() const { return kind() == Kind::UID; }
    // An integer above INT64_MAX (property lists carry unsigned 64-bit values).
    bool isUnsignedInteger() const;

    // Lenient reads: numbers convert between one another (booleans are 0 and
    // 1, a nonzero number is true); any other mismatch yields the fallback.
    bool boolValue(bool fallback = false) const;
    int64_t integerValue(int64_t fallback = 0) const;
    uint64_t unsignedValue(uint64_t fallback = 0) const;
    double realValue(double fallback = 0) const;
    // Strings only; other kinds give the fallback.
    std::string stringValue(std::string_view fallback = {}) const;

    // Checked access without copying: null when the kind differs.
    std::string const* ifString() const;
    OsData const* ifData() const;
    OsDate const* ifDate() const;
    OsArray const* ifArray() const;
    OsDictionary const* ifDictionary() const;
    OsUID const* ifUID() const;
    OsArray* ifArray();
    OsDictionary* ifDictionary();

    // References to the contents; an empty shared value when the kind differs.
    OsArray const& arrayValue() const;
    OsDictionary const& dictionaryValue() const;
    OsData const& dataValue() const;
    OsDate dateValue() const;

    // Strict reads with an OsError of OsPlatformError::WrongType naming the
    // expected and found kinds. Numbers: as<int64_t>() accepts an integer (or a
    // real with no fraction), as<double>() any number.
    template<class T> OsResult<T> as() const;

    // Dictionary look-up: null when this is no dictionary or the key is absent.
    OsValue const& operator[](std::string_view key) const;
    OsValue const& operator[](char const* key) const { return (*this)[std::string_view(key)]; }
    // Array element: null when out of range or this is no array.
    OsValue const& operator[](size_t index) const;
    OsValue const& operator[](int index) const { return (*this)[size_t(index)]; }

    size_t count() const; // elements of an array or dictionary, else 0

    bool operator==(OsValue const&) const;

    // A short human-readable form for logs and test messages.
    std::string debugDescription() const;

    static OsValue const& null();

private:
    struct Integer {
        int64_t value;
        bool isUnsigned; // value holds a uint64_t above INT64_MAX
        bool operator==(Integer const&) const = default;
    };
    std::variant<std::monostate, bool, Integer, double, std::string, OsData, OsDate, std::shared_ptr<OsArray>,
        std::shared_ptr<OsDictionary>, OsUID>
        m_v;
};

std::ostream& operator<<(std::ostream&, OsValue const&);
