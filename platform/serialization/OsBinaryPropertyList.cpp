#include "OsBinaryPropertyList.h"

#include "OsError.h"
#include "OsUTF16.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace OsBinaryPropertyListDetail {

constexpr size_t headerSize = 8;
constexpr size_t trailerSize = 32;
constexpr int maximumDepth = 512;

enum Marker : uint8_t {
    False = 0x08,
    True = 0x09,
    Integer = 0x10,
    Real = 0x20,
    Date = 0x33,
    Data = 0x40,
    ASCIIString = 0x50,
    UTF16String = 0x60,
    UID = 0x80,
    Array = 0xA0,
    Set = 0xC0,
    Dictionary = 0xD0,
};

OsError malformed(std::string const& why)
{
    return OsError(OsPlatformError::Malformed, "The binary property list is damaged: " + why + ".");
}

uint64_t readUInt(uint8_t const* p, size_t n)
{
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

double readDouble(uint8_t const* p)
{
    return std::bit_cast<double>(readUInt(p, 8));
}

// ---- Reading ---------------------------------------------------------------------

class Reader {
public:
    Reader(uint8_t const* bytes, size_t size)
        : m_bytes(bytes)
        , m_size(size)
        , m_budget(uint64_t(size) * 8 + (uint64_t(256) << 20))
    {
    }

    OsResult<OsValue> read()
    {
        if (m_size < headerSize + 1 + trailerSize || std::memcmp(m_bytes, "bplist00", headerSize) != 0)
            return malformed("it is too short or lacks its header");
        uint8_t const* trailer = m_bytes + m_size - trailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readUInt(trailer + 8, 8);
        uint64_t top = readUInt(trailer + 16, 8);
        m_tableOffset = readUInt(trailer + 24, 8);
        size_t const tableLimit = m_size - trailerSize;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return malformed("its trailer has invalid sizes");
        if (m_count == 0 || top >= m_count)
            return malformed("its trailer names no valid top object");
        if (m_tableOffset <= headerSize || m_tableOffset > tableLimit
            || m_count > (tableLimit - m_tableOffset) / m_offsetSize)
            return malformed("its offset table lies outside the file");
        m_state.assign(size_t(m_count), Unvisited);
        return readObject(top, 0);
    }

private:
    enum State : uint8_t { Unvisited, InProgress, Done };

    // A string or data object referenced many times is copied each time; a
    // small file of such references must not exhaust memory.
    bool spend(uint64_t bytes)
    {
        if (bytes > m_budget)
            return false;
        m_budget -= bytes;
        return true;
    }

    // Objects lie between the header and the offset table.
    bool fits(uint64_t position, uint64_t length) const
    {
        return position <= m_tableOffset && length <= m_tableOffset - position;
    }

    OsResult<uint64_t> objectOffset(uint64_t index) const
    {
        if (index >= m_count)
            return malformed("an object reference is out of range");
        uint64_t offset = readUInt(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize);
        if (offset < headerSize || offset >= m_tableOffset)
            return malformed("an object offset is out of range");
        return offset;
    }

    // The element count of a data, string or container object: in the low
    // nibble, or in an integer object that follows when the nibble is 0xF.
    // Answers the count and the position of the contents.
    OsResult<std::pair<uint64_t, uint64_t>> lengthAndStart(uint64_t offset) const
    {
        uint8_t info = m_bytes[offset] & 0x0F;
        if (info != 0x0F)
            return std::pair<uint64_t, uint64_t>(info, offset + 1);
        if (!fits(offset + 1, 1) || (m_bytes[offset + 1] & 0xF0) != Integer || (m_bytes[offset + 1] & 0x0F) > 3)
            return malformed("an object length is invalid");
        size_t n = size_t(1) << (m_bytes[offset + 1] & 0x0F);
        if (!fits(offset + 2, n))
            return malformed("an object length is truncated");
        return std::pair<uint64_t, uint64_t>(readUInt(m_bytes + offset + 2, n), offset + 2 + n);
    }

    OsResult<OsValue> readInteger(uint64_t offset, uint8_t info) const
    {
        if (info > 4)
            return malformed("an integer has an invalid size");
        size_t n = size_t(1) << info;
        if (!fits(offset + 1, n))
            return malformed("an integer is truncated");
        uint8_t const* p = m_bytes + offset + 1;
        if (n < 8) // one, two and four bytes are unsigned
            return OsValue(int64_t(readUInt(p, n)));
        if (n == 8)
            return OsValue(int64_t(readUInt(p, 8)));
        // Sixteen bytes carry unsigned values above the signed range (high
        // half zero) or, sign-extended, negative ones.
        uint64_t high = readUInt(p, 8), low = readUInt(p + 8, 8);
        if (high == 0 && low > uint64_t(INT64_MAX))
            return OsValue(uint64_t(low));
        if (high == 0)
            return OsValue(int64_t(low));
        if (high == UINT64_MAX && low > uint64_t(INT64_MAX))
            return OsValue(int64_t(low));
        return malformed("an integer does not fit in 64 bits");
    }

    OsResult<std::string> readString(uint64_t offset)
    {
        uint8_t type = m_bytes[offset] & 0xF0;
        auto [length, start] = TRY(lengthAndStart(offset));
        if (type == ASCIIString) {
            if (!fits(start, length))
                return malformed("a string is truncated");
            if (!spend(length))
                return malformed("it expands beyond a sensible size");
            std::string_view text(reinterpret_cast<char const*>(m_bytes + start), size_t(length));
            if (OsIsValidUTF8(text))
                return std::string(text);
            // Not ASCII after all: read the bytes as Latin-1 rather than
            // keep invalid UTF-8.
            std::string out;
            for (unsigned char c : text)
                OsAppendUTF8(out, c);
            return out;
        }
        if (type == UTF16String) {
            if (length > m_tableOffset / 2 || !fits(start, length * 2))
                return malformed("a string is truncated");
            if (!spend(length * 2))
                return malformed("it expands beyond a sensible size");
            std::u16string units(size_t(length), u'\0');
            for (size_t i = 0; i < units.size(); ++i)
                units[i] = char16_t(readUInt(m_bytes + start + 2 * i, 2));
            return OsUTF16ToUTF8(units);
        }
        return malformed("a dictionary key is not a string");
    }

    OsResult<OsValue> readObject(uint64_t index, int depth)
    {
        uint64_t offset = TRY(objectOffset(index));
        uint8_t marker = m_bytes[offset];
        uint8_t info = marker & 0x0F;
        switch (marker & 0xF0) {
        case 0x00:
            if (marker == False || marker == True)
                return OsValue(marker == True);
            return malformed("an object has an unsupported type");
        case Integer:
            return readInteger(offset, info);
        case Real:
            if (info == 2 && fits(offset + 1, 4))
                return OsValue(double(std::bit_cast<float>(uint32_t(readUInt(m_bytes + offset + 1, 4)))));
            if (info == 3 && fits(offset + 1, 8))
                return OsValue(readDouble(m_bytes + offset + 1));
            return malformed("a real is invalid or truncated");
        case Date & 0xF0:
            if (marker == Date && fits(offset + 1, 8))
                return OsValue(OsDate { readDouble(m_bytes + offset + 1) });
            return malformed("a date is invalid or truncated");
        case Data: {
            auto [length, start] = TRY(lengthAndStart(offset));
            if (!fits(start, length))
                return malformed("a data object is truncated");
            if (!spend(length))
                return malformed("it expands beyond a sensible size");
            return OsValue(OsData(m_bytes + start, m_bytes + start + length));
        }
        case ASCIIString:
        case UTF16String:
            return OsValue(TRY(readString(offset)));
        case UID:
            if (!fits(offset + 1, info + 1u) || info > 7)
                return malformed("a UID is invalid or truncated");
            return OsValue(OsUID { readUInt(m_bytes + offset + 1, info + 1u) });
        case Array:
        case Set:
        case Dictionary:
            return readContainer(index, offset, depth);
        default:
            return malformed("an object has an unknown type");
        }
    }

    OsResult<OsValue> readContainer(uint64_t index, uint64_t offset, int depth)
    {
        if (m_state[index] == Done)
            return m_containers.at(index);
        if (m_state[index] == InProgress)
            return malformed("a container contains itself");
        if (depth >= maximumDepth)
            return malformed("containers are nested too deeply");
        bool const isDictionary = (m_bytes[offset] & 0xF0) == Dictionary;
        auto [length, start] = TRY(lengthAndStart(offset));
        uint64_t refs = isDictionary ? length * 2 : length;
        if (length > m_tableOffset || refs > m_tableOffset / m_refSize || !fits(start, refs * m_refSize))
            return malformed("a container is truncated");
        m_state[index] = InProgress;
        auto ref = [this, start = start](uint64_t i) { return readUInt(m_bytes + start + i * m_refSize, m_refSize); };
        OsValue value;
        if (isDictionary) {
            OsDictionary dictionary;
            for (uint64_t i = 0; i < length; ++i) {
                uint64_t keyOffset = TRY(objectOffset(ref(i)));
                uint8_t keyType = m_bytes[keyOffset] & 0xF0;
                if (keyType != ASCIIString && keyType != UTF16String)
                    return malformed("a dictionary key is not a string");
                auto key = TRY(readString(keyOffset));
                dictionary.set(key, TRY(readObject(ref(length + i), depth + 1)));
            }
            value = OsValue(std::move(dictionary));
        } else {
            OsArray array;
            array.reserve(size_t(length));
            for (uint64_t i = 0; i < length; ++i)
                array.push_back(TRY(readObject(ref(i), depth + 1)));
            value = OsValue(std::move(array));
        }
        m_state[index] = Done;
        // Kept so that a container referenced again is shared, not read again:
        // otherwise a small file of repeated references expands exponentially.
        m_containers.emplace(index, value);
        return value;
    }

    uint8_t const* m_bytes;
    size_t m_size;
    size_t m_offsetSize { 0 };
    size_t m_refSize { 0 };
    uint64_t m_count { 0 };
    uint64_t m_tableOffset { 0 };
    uint64_t m_budget;
    std::vector<State> m_state;
    std::unordered_map<uint64_t, OsValue> m_containers;
};

// ---- Writing ---------------------------------------------------------------------

class Writer {
public:
    OsResult<OsData> write(OsValue const& root)
    {
        size_t const estimate = countObjects(root);
        m_objects.reserve(estimate);
        m_refs.reserve(estimate);
        m_strings.reserve(estimate / 4 + 16);
        TRY(flatten(root));
        uint64_t const count = m_objects.size();
        m_refSize = byteCount(count - 1);

        m_out.reserve(m_objects.size() * 12 + 64);
        m_out.insert(m_out.end(), { 'b', 'p', 'l', 'i', 's', 't', '0', '0' });
        std::vector<uint64_t> offsets;
        offsets.reserve(m_objects.size());
        for (auto const& object : m_objects) {
            offsets.push_back(m_out.size());
            writeObject(object);
        }
        uint64_t const tableOffset = m_out.size();
        size_t const offsetSize = byteCount(tableOffset);
        for (auto offset : offsets)
            appendUInt(offset, offsetSize);
        for (int i = 0; i < 6; ++i)
            m_out.push_back(0);
        m_out.push_back(uint8_t(offsetSize));
        m_out.push_back(uint8_t(m_refSize));
        appendUInt(count, 8);
        appendUInt(0, 8); // the top object is written first
        appendUInt(tableOffset, 8);
        return std::move(m_out);
    }

private:
    struct Object {
        OsValue const* value;      // null for a string (key or string value)
        std::string_view string;
        size_t firstRef { 0 };     // containers: their references in m_refs
        size_t refCount { 0 };
    };

    static size_t byteCount(uint64_t v)
    {
        if (v <= 0xFF)
            return 1;
        if (v <= 0xFFFF)
            return 2;
        if (v <= 0xFFFFFFFFull)
            return 4;
        return 8;
    }

    // An upper bound of the objects to write (before strings are shared).
    static size_t countObjects(OsValue const& value)
    {
        size_t count = 1;
        if (auto array = value.ifArray()) {
            for (auto const& element : *array)
                count += countObjects(element);
        } else if (auto dictionary = value.ifDictionary()) {
            for (auto const& entry : *dictionary)
                count += 1 + countObjects(entry.second);
        }
        return count;
    }

    uint64_t addString(std::string_view s)
    {
        auto [it, inserted] = m_strings.try_emplace(s, m_objects.size());
        if (inserted)
            m_objects.push_back({ nullptr, s });
        return it->second;
    }

    OsResult<uint64_t> flatten(OsValue const& value)
    {
        switch (value.kind()) {
        case OsValue::Kind::Null:
            return OsError(OsPlatformError::WrongType, "Null has no property-list form.");
        case OsValue::Kind::String:
            return addString(*value.ifString());
        case OsValue::Kind::Array: {
            uint64_t index = m_objects.size();
            m_objects.push_back({ &value, {} });
            std::vector<uint64_t> children;
            children.reserve(value.count());
            for (auto const& element : value.arrayValue())
                children.push_back(TRY(flatten(element)));
            m_objects[index].firstRef = m_refs.size();
            m_objects[index].refCount = children.size();
            m_refs.insert(m_refs.end(), children.begin(), children.end());
            return index;
        }
        case OsValue::Kind::Dictionary: {
            uint64_t index = m_objects.size();
            m_objects.push_back({ &value, {} });
            auto const& dictionary = value.dictionaryValue();
            std::vector<uint64_t> children;
            children.reserve(dictionary.size() * 2);
            for (auto const& entry : dictionary)
                children.push_back(addString(entry.first));
            for (auto const& entry : dictionary)
                children.push_back(TRY(flatten(entry.second)));
            m_objects[index].firstRef = m_refs.size();
            m_objects[index].refCount = children.size();
            m_refs.insert(m_refs.end(), children.begin(), children.end());
            return index;
        }
        case OsValue::Kind::Data: {
            uint64_t index = m_objects.size();
            m_objects.push_back({ &value, {} });
            return index;
        }
        default:
            return addScalar(value);
        }
    }

    // Equal scalars (the same flag, count or date in every entry of a list)
    // are stored once, like strings.
    uint64_t addScalar(OsValue const& value)
    {
        uint64_t bits = 0;
        switch (value.kind()) {
        case OsValue::Kind::Bool: bits = value.boolValue(); break;
        case OsValue::Kind::Integer: bits = value.unsignedValue(); break;
        case OsValue::Kind::Real: bits = std::bit_cast<uint64_t>(value.realValue()); break;
        case OsValue::Kind::Date: bits = std::bit_cast<uint64_t>(value.dateValue().secondsSinceReferenceDate); break;
        case OsValue::Kind::UID: bits = value.ifUID()->value; break;
        default: break;
        }
        ScalarKey key { bits, uint8_t(int(value.kind()) * 2 + value.isUnsignedInteger()) };
        auto [it, inserted] = m_scalars.try_emplace(key, m_objects.size());
        if (inserted)
            m_objects.push_back({ &value, {} });
        return it->second;
    }

    void appendUInt(uint64_t v, size_t n)
    {
        for (size_t i = n; i-- > 0;)
            m_out.push_back(uint8_t(v >> (8 * i)));
    }

    void appendInteger(uint64_t v)
    {
        size_t n = byteCount(v);
        m_out.push_back(uint8_t(Integer | std::countr_zero(n)));
        appendUInt(v, n);
    }

    void appendMarker(uint8_t type, uint64_t length)
    {
        if (length < 15) {
            m_out.push_back(uint8_t(type | length));
        } else {
            m_out.push_back(uint8_t(type | 0x0F));
            appendInteger(length);
        }
    }

    void writeString(std::string_view s)
    {
        bool ascii = true;
        for (unsigned char c : s) {
            if (c >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            appendMarker(ASCIIString, s.size());
            m_out.insert(m_out.end(), s.begin(), s.end());
            return;
        }
        auto units = OsUTF8ToUTF16(s);
        appendMarker(UTF16String, units.size());
        for (char16_t u : units) {
            m_out.push_back(uint8_t(u >> 8));
            m_out.push_back(uint8_t(u));
        }
    }

    void writeObject(Object const& object)
    {
        if (!object.value)
            return writeString(object.string);
        OsValue const& value = *object.value;
        switch (value.kind()) {
        case OsValue::Kind::Bool:
            m_out.push_back(value.boolValue() ? True : False);
            break;
        case OsValue::Kind::Integer:
            if (value.isUnsignedInteger()) {
                m_out.push_back(Integer | 4);
                appendUInt(0, 8);
                appendUInt(value.unsignedValue(), 8);
            } else if (int64_t v = value.integerValue(); v < 0) {
                m_out.push_back(Integer | 3); // eight bytes are read as signed
                appendUInt(uint64_t(v), 8);
            } else {
                appendInteger(uint64_t(v));
            }
            break;
        case OsValue::Kind::Real:
            m_out.push_back(Real | 3);
            appendUInt(std::bit_cast<uint64_t>(value.realValue()), 8);
            break;
        case OsValue::Kind::Date:
            m_out.push_back(Date);
            appendUInt(std::bit_cast<uint64_t>(value.dateValue().secondsSinceReferenceDate), 8);
            break;
        case OsValue::Kind::Data: {
            auto const& data = value.dataValue();
            appendMarker(Data, data.size());
            m_out.insert(m_out.end(), data.begin(), data.end());
            break;
        }
        case OsValue::Kind::UID: {
            uint64_t v = value.ifUID()->value;
            size_t n = byteCount(v);
            m_out.push_back(uint8_t(UID | (n - 1)));
            appendUInt(v, n);
            break;
        }
        case OsValue::Kind::Array:
        case OsValue::Kind::Dictionary: {
            bool isDictionary = value.isDictionary();
            appendMarker(isDictionary ? Dictionary : Array, isDictionary ? object.refCount / 2 : object.refCount);
            for (size_t i = 0; i < object.refCount; ++i)
                appendUInt(m_refs[object.firstRef + i], m_refSize);
            break;
        }
        case OsValue::Kind::Null:
        case OsValue::Kind::String:
            break; // handled while flattening
        }
    }

    std::vector<Object> m_objects;
    std::vector<uint64_t> m_refs;
    std::unordered_map<std::string_view, uint64_t> m_strings;
    struct ScalarKey {
        uint64_t bits;
        uint8_t kind;
        bool operator==(ScalarKey const&) const = default;
    };
    struct ScalarHash {
        size_t operator()(ScalarKey const& key) const { return std::hash<uint64_t>()(key.bits * 31 + key.kind); }
    };
    std::unordered_map<ScalarKey, uint64_t, ScalarHash> m_scalars;
    size_t m_refSize { 1 };
    OsData m_out;
};

} // namespace OsBinaryPropertyListDetail

OsResult<OsValue> OsBinaryPropertyListRead(uint8_t const* bytes, size_t size)
{
    return OsBinaryPropertyListDetail::Reader(bytes, size).read();
}

OsResult<OsData> OsBinaryPropertyListWrite(OsValue const& value)
{
    return OsBinaryPropertyListDetail::Writer().write(value);
}
