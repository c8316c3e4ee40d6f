#include "OsValue.h"

#include "OsError.h"
#include "OsResult.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <unordered_map>

// ---- OsDictionary -------------------------------------------------------------

struct OsDictionary::Index {
    std::unordered_map<std::string_view, size_t> positions;
};

static constexpr size_t OsDictionaryIndexThreshold = 12;

OsDictionary::OsDictionary() = default;
OsDictionary::~OsDictionary() = default;
OsDictionary::OsDictionary(OsDictionary&&) noexcept = default;
OsDictionary& OsDictionary::operator=(OsDictionary&&) noexcept = default;

OsDictionary::OsDictionary(std::initializer_list<Entry> entries)
{
    for (auto const& entry : entries)
        set(entry.first, entry.second);
}

OsDictionary::OsDictionary(OsDictionary const& other)
    : m_entries(other.m_entries)
{
    reindex();
}

OsDictionary& OsDictionary::operator=(OsDictionary const& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        reindex();
    }
    return *this;
}

void OsDictionary::reindex()
{
    if (m_entries.size() < OsDictionaryIndexThreshold) {
        m_index.reset();
        return;
    }
    if (!m_index)
        m_index = std::make_unique<Index>();
    m_index->positions.clear();
    m_index->positions.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index->positions.emplace(m_entries[i].first, i);
}

OsValue const* OsDictionary::find(std::string_view key) const
{
    if (m_index) {
        auto it = m_index->positions.find(key);
        return it == m_index->positions.end() ? nullptr : &m_entries[it->second].second;
    }
    for (auto const& entry : m_entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

OsValue* OsDictionary::find(std::string_view key)
{
    return const_cast<OsValue*>(static_cast<OsDictionary const*>(this)->find(key));
}

OsValue const& OsDictionary::operator[](std::string_view key) const
{
    auto value = find(key);
    return value ? *value : OsValue::null();
}

OsValue& OsDictionary::operator[](std::string_view key)
{
    if (auto value = find(key))
        return *value;
    set(key, OsValue());
    return m_entries.back().second;
}

void OsDictionary::set(std::string_view key, OsValue value)
{
    if (auto existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    auto const oldCapacity = m_entries.capacity();
    m_entries.emplace_back(std::string(key), std::move(value));
    // Keys in the index are views into the entries: a reallocation moves the
    // strings (small ones live inline), so rebuild then.
    if (m_entries.capacity() != oldCapacity || m_entries.size() == OsDictionaryIndexThreshold)
        reindex();
    else if (m_index)
        m_index->positions.emplace(m_entries.back().first, m_entries.size() - 1);
}

bool OsDictionary::remove(std::string_view key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.erase(it);
            reindex();
            return true;
        }
    }
    return false;
}

void OsDictionary::clear()
{
    m_entries.clear();
    m_index.reset();
}

std::vector<std::string> OsDictionary::keys() const
{
    std::vector<std::string> result;
    result.reserve(m_entries.size());
    for (auto const& entry : m_entries)
        result.push_back(entry.first);
    return result;
}

bool OsDictionary::operator==(OsDictionary const& other) const
{
    if (size() != other.size())
        return false;
    for (auto const& entry : m_entries) {
        auto value = other.find(entry.first);
        if (!value || !(*value == entry.second))
            return false;
    }
    return true;
}

// ---- OsValue --------------------------------------------------------------------

// File-local helpers live in a named namespace: unity builds compile several
// sources as one, where anonymous namespaces and statics would collide.
namespace OsValueDetail {
OsArray const& emptyArray()
{
    static OsArray const value;
    return value;
}
OsDictionary const& emptyDictionary()
{
    static OsDictionary const value;
    return value;
}
OsData const& emptyData()
{
    static OsData const value;
    return value;
}
} // namespace OsValueDetail

OsValue::OsValue(OsArray v)
    : m_v(std::make_shared<OsArray>(std::move(v)))
{
}

OsValue::OsValue(OsDictionary v)
    : m_v(std::make_shared<OsDictionary>(std::move(v)))
{
}

OsValue const& OsValue::null()
{
    static OsValue const value;
    return value;
}

char const* OsValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "boolean";
    case Kind::Integer: return "integer";
    case Kind::Real: return "real";
    case Kind::String: return "string";
    case Kind::Data: return "data";
    case Kind::Date: return "date";
    case Kind::Array: return "array";
    case Kind::Dictionary: return "dictionary";
    case Kind::UID: return "uid";
    }
    return "unknown";
}

bool OsValue::isUnsignedInteger() const
{
    auto i = std::get_if<Integer>(&m_v);
    return i && i->isUnsigned;
}

bool OsValue::boolValue(bool fallback) const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_v);
    case Kind::Integer: return std::get<Integer>(m_v).value != 0;
    case Kind::Real: return std::get<double>(m_v) != 0;
    default: return fallback;
    }
}

int64_t OsValue::integerValue(int64_t fallback) const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Integer: {
        auto i = std::get<Integer>(m_v);
        return i.isUnsigned ? INT64_MAX : i.value;
    }
    case Kind::Real: {
        double d = std::get<double>(m_v);
        if (std::isnan(d))
            return fallback;
        if (d >= 9.2233720368547758e18)
            return INT64_MAX;
        if (d <= -9.2233720368547758e18)
            return INT64_MIN;
        return int64_t(d);
    }
    default: return fallback;
    }
}

uint64_t OsValue::unsignedValue(uint64_t fallback) const
{
    if (auto i = std::get_if<Integer>(&m_v))
        return uint64_t(i->value);
    if (isReal() || isBool())
        return uint64_t(integerValue(0));
    return fallback;
}

double OsValue::realValue(double fallback) const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Integer: {
        auto i = std::get<Integer>(m_v);
        return i.isUnsigned ? double(uint64_t(i.value)) : double(i.value);
    }
    case Kind::Real: return std::get<double>(m_v);
    default: return fallback;
    }
}

std::string OsValue::stringValue(std::string_view fallback) const
{
    if (auto s = std::get_if<std::string>(&m_v))
        return *s;
    return std::string(fallback);
}

std::string const* OsValue::ifString() const { return std::get_if<std::string>(&m_v); }
OsData const* OsValue::ifData() const { return std::get_if<OsData>(&m_v); }
OsDate const* OsValue::ifDate() const { return std::get_if<OsDate>(&m_v); }
OsUID const* OsValue::ifUID() const { return std::get_if<OsUID>(&m_v); }

OsArray const* OsValue::ifArray() const
{
    auto p = std::get_if<std::shared_ptr<OsArray>>(&m_v);
    return p ? p->get() : nullptr;
}

OsDictionary const* OsValue::ifDictionary() const
{
    auto p = std::get_if<std::shared_ptr<OsDictionary>>(&m_v);
    return p ? p->get() : nullptr;
}

// Containers are shared between copies; a writer detaches first.
OsArray* OsValue::ifArray()
{
    auto p = std::get_if<std::shared_ptr<OsArray>>(&m_v);
    if (!p)
        return nullptr;
    if (p->use_count() > 1)
        *p = std::make_shared<OsArray>(**p);
    return p->get();
}

OsDictionary* OsValue::ifDictionary()
{
    auto p = std::get_if<std::shared_ptr<OsDictionary>>(&m_v);
    if (!p)
        return nullptr;
    if (p->use_count() > 1)
        *p = std::make_shared<OsDictionary>(**p);
    return p->get();
}

OsArray const& OsValue::arrayValue() const
{
    auto a = ifArray();
    return a ? *a : OsValueDetail::emptyArray();
}

OsDictionary const& OsValue::dictionaryValue() const
{
    auto d = ifDictionary();
    return d ? *d : OsValueDetail::emptyDictionary();
}

OsData const& OsValue::dataValue() const
{
    auto d = ifData();
    return d ? *d : OsValueDetail::emptyData();
}

OsDate OsValue::dateValue() const
{
    auto d = ifDate();
    return d ? *d : OsDate {};
}

OsValue const& OsValue::operator[](std::string_view key) const
{
    auto d = ifDictionary();
    return d ? (*d)[key] : null();
}

OsValue const& OsValue::operator[](size_t index) const
{
    auto a = ifArray();
    return a && index < a->size() ? (*a)[index] : null();
}

size_t OsValue::count() const
{
    if (auto a = ifArray())
        return a->size();
    if (auto d = ifDictionary())
        return d->size();
    return 0;
}

bool OsValue::operator==(OsValue const& other) const
{
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::Array: return *ifArray() == *other.ifArray();
    case Kind::Dictionary: return *ifDictionary() == *other.ifDictionary();
    default: return m_v == other.m_v;
    }
}

namespace OsValueDetail {
OsError wrongType(char const* expected, OsValue::Kind found)
{
    return OsError(OsPlatformError::WrongType,
        std::string("expected ") + expected + ", found " + OsValue::kindName(found));
}
} // namespace OsValueDetail

template<> OsResult<bool> OsValue::as<bool>() const
{
    if (isBool())
        return std::get<bool>(m_v);
    return OsValueDetail::wrongType("boolean", kind());
}

template<> OsResult<int64_t> OsValue::as<int64_t>() const
{
    if (auto i = std::get_if<Integer>(&m_v)) {
        if (i->isUnsigned)
            return OsError(OsPlatformError::WrongType, "integer does not fit in 64 signed bits");
        return i->value;
    }
    if (auto d = std::get_if<double>(&m_v)) {
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18)
            return int64_t(*d);
        return OsValueDetail::wrongType("integer", kind());
    }
    return OsValueDetail::wrongType("integer", kind());
}

template<> OsResult<int> OsValue::as<int>() const
{
    auto v = as<int64_t>();
    if (!v)
        return v.error();
    if (*v < INT32_MIN || *v > INT32_MAX)
        return OsError(OsPlatformError::WrongType, "integer out of range");
    return int(*v);
}

template<> OsResult<uint64_t> OsValue::as<uint64_t>() const
{
    if (auto i = std::get_if<Integer>(&m_v)) {
        if (!i->isUnsigned && i->value < 0)
            return OsError(OsPlatformError::WrongType, "negative integer where unsigned expected");
        return uint64_t(i->value);
    }
    return OsValueDetail::wrongType("integer", kind());
}

template<> OsResult<double> OsValue::as<double>() const
{
    if (isInteger() || isReal())
        return realValue();
    return OsValueDetail::wrongType("number", kind());
}

template<> OsResult<std::string> OsValue::as<std::string>() const
{
    if (auto s = ifString())
        return *s;
    return OsValueDetail::wrongType("string", kind());
}

template<> OsResult<OsData> OsValue::as<OsData>() const
{
    if (auto d = ifData())
        return *d;
    return OsValueDetail::wrongType("data", kind());
}

template<> OsResult<OsDate> OsValue::as<OsDate>() const
{
    if (auto d = ifDate())
        return *d;
    return OsValueDetail::wrongType("date", kind());
}

template<> OsResult<OsArray> OsValue::as<OsArray>() const
{
    if (auto a = ifArray())
        return *a;
    return OsValueDetail::wrongType("array", kind());
}

template<> OsResult<OsDictionary> OsValue::as<OsDictionary>() const
{
    if (auto d = ifDictionary())
        return *d;
    return OsValueDetail::wrongType("dictionary", kind());
}

template<> OsResult<OsUID> OsValue::as<OsUID>() const
{
    if (auto u = ifUID())
        return *u;
    return OsValueDetail::wrongType("uid", kind());
}

namespace OsValueDetail {
void describe(std::ostream& out, OsValue const& value, int depth)
{
    switch (value.kind()) {
    case OsValue::Kind::Null: out << "null"; break;
    case OsValue::Kind::Bool: out << (value.boolValue() ? "true" : "false"); break;
    case OsValue::Kind::Integer:
        if (value.isUnsignedInteger())
            out << value.unsignedValue();
        else
            out << value.integerValue();
        break;
    case OsValue::Kind::Real: {
        // Shortest text that reads back exactly, without touching the
        // caller's stream precision.
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value.realValue()).ptr;
        out.write(buffer, end - buffer);
        break;
    }
    case OsValue::Kind::String: out << '"' << *value.ifString() << '"'; break;
    case OsValue::Kind::Data: out << "<" << value.dataValue().size() << " bytes>"; break;
    case OsValue::Kind::Date: out << value.dateValue().iso8601(); break;
    case OsValue::Kind::UID: out << "uid(" << value.ifUID()->value << ")"; break;
    case OsValue::Kind::Array: {
        if (depth > 8) {
            out << "[...]";
            break;
        }
        out << '[';
        bool first = true;
        for (auto const& element : value.arrayValue()) {
            out << (first ? "" : ", ");
            describe(out, element, depth + 1);
            first = false;
        }
        out << ']';
        break;
    }
    case OsValue::Kind::Dictionary: {
        if (depth > 8) {
            out << "{...}";
            break;
        }
        out << '{';
        bool first = true;
        for (auto const& [key, element] : value.dictionaryValue()) {
            out << (first ? "" : ", ") << '"' << key << "\": ";
            describe(out, element, depth + 1);
            first = false;
        }
        out << '}';
        break;
    }
    }
}
} // namespace OsValueDetail

std::string OsValue::debugDescription() const
{
    std::ostringstream out;
    OsValueDetail::describe(out, *this, 0);
    return out.str();
}

std::ostream& operator<<(std::ostream& out, OsValue const& value)
{
    OsValueDetail::describe(out, value, 0);
    return out;
}

// ---- OsDate -----------------------------------------------------------------------

bool OsDate::hasISO8601Form() const
{
    // 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z in seconds since 1970;
    // year 0 holds the platform's distant past.
    constexpr double firstSecond = -62167219200.0;
    constexpr double lastSecond = 253402300799.0;
    double unixSeconds = std::floor(timeIntervalSince1970());
    return std::isfinite(secondsSinceReferenceDate) && unixSeconds >= firstSecond && unixSeconds <= lastSecond;
}

std::string OsDate::iso8601() const
{
    if (!hasISO8601Form())
        return {};
    double unixSeconds = std::floor(timeIntervalSince1970());
    std::time_t t = std::time_t(unixSeconds);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buffer[80];
    // Four digits for every year, as the form demands ("0001", not "1").
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
        tm.tm_sec);
    return buffer;
}

std::optional<OsDate> OsDate::fromISO8601(std::string_view text)
{
    int year, month, day, hour = 0, minute = 0;
    double second = 0;
    std::string s(text);
    int consumed = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &year, &month, &day, &hour, &minute, &second, &consumed) < 6) {
        consumed = 0;
        if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) < 3)
            return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second >= 61 || second < 0)
        return std::nullopt;
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = 0;
    double unixSeconds = double(timegm(&tm)) + second;
    std::string_view rest = text.substr(size_t(consumed));
    if (!rest.empty() && rest != "Z") {
        int offsetHours = 0, offsetMinutes = 0;
        char sign = rest[0];
        if ((sign != '+' && sign != '-')
            || std::sscanf(std::string(rest.substr(1)).c_str(), "%2d:%2d", &offsetHours, &offsetMinutes) < 1)
            return std::nullopt;
        double offset = offsetHours * 3600.0 + offsetMinutes * 60.0;
        unixSeconds -= sign == '+' ? offset : -offset;
    }
    return fromTimeIntervalSince1970(unixSeconds);
}

size_t OsDictionary::size() const { return m_entries.size(); }
bool OsDictionary::empty() const { return m_entries.empty(); }
OsDictionary::const_iterator OsDictionary::begin() const { return m_entries.begin(); }
OsDictionary::const_iterator OsDictionary::end() const { return m_entries.end(); }
OsDictionary::iterator OsDictionary::begin() { return m_entries.begin(); }
OsDictionary::iterator OsDictionary::end() { return m_entries.end(); }
