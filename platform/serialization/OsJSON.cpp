#include "OsJSON.h"

#include "OsBase64.h"
#include "OsError.h"
#include "OsUTF16.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace OsJSONDetail {

constexpr size_t maximumDepth = 512;

OsError malformed(size_t offset, std::string const& why)
{
    OsError error(OsPlatformError::Malformed,
        "The data is not valid JSON: " + why + " (at byte " + std::to_string(offset) + ").");
    error.userInfo().set(OsJSONErrorOffsetKey, int64_t(offset));
    return error;
}

// The offset of the bracket that opens the given nesting level.
size_t offsetOfDepth(std::string_view text, size_t level)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth == level)
                return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return 0;
}

// Builds values straight from the parser's events, so objects keep their
// document order and no intermediate JSON tree is made.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Builder(std::string_view text) : m_text(text) { }

    OsValue& result() { return m_result; }
    std::optional<OsError>& error() { return m_error; }

    bool null() override { return add(OsValue()); }
    bool boolean(bool v) override { return add(OsValue(v)); }
    bool number_integer(number_integer_t v) override { return add(OsValue(int64_t(v))); }
    bool number_unsigned(number_unsigned_t v) override
    {
        if (v > uint64_t(INT64_MAX))
            return add(OsValue(uint64_t(v)));
        return add(OsValue(int64_t(v)));
    }
    bool number_float(number_float_t v, string_t const& token) override
    {
        if (!std::isfinite(v)) {
            // The parser reports no position here; the token's first
            // occurrence is where it most likely stands.
            size_t at = m_text.find(token);
            m_error = malformed(at == std::string_view::npos ? 0 : at, "the number " + token + " is out of range");
            return false;
        }
        return add(OsValue(double(v)));
    }
    bool string(string_t& v) override { return add(OsValue(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(OsValue(OsDictionary {})); }
    bool key(string_t& k) override
    {
        m_keys.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(OsValue(OsArray {})); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, std::string const& lastToken, nlohmann::detail::exception const& e) override
    {
        // The position counts the characters read, the failing one included.
        // A number out of range is reported at its end: point at its start.
        size_t offset = position > 0 ? position - 1 : 0;
        if (e.id == 406 && position >= lastToken.size())
            offset = position - lastToken.size();
        std::string why = e.what();
        // Keep the reason, not the library's prefix ("[json.exception...] ").
        if (auto colon = why.find("syntax error"); colon != std::string::npos)
            why = why.substr(colon);
        if (!m_error)
            m_error = malformed(std::min(offset, m_text.size()), why);
        return false;
    }

private:
    bool add(OsValue value)
    {
        if (m_stack.empty()) {
            m_result = std::move(value);
            return true;
        }
        OsValue& top = m_stack.back();
        if (auto array = top.ifArray())
            array->push_back(std::move(value));
        else
            top.ifDictionary()->set(m_keys.back(), std::move(value));
        return true;
    }

    bool open(OsValue container)
    {
        if (m_stack.size() >= maximumDepth) {
            m_error = malformed(offsetOfDepth(m_text, maximumDepth + 1), "containers are nested too deeply");
            return false;
        }
        m_stack.push_back(std::move(container));
        m_keys.emplace_back();
        return true;
    }

    bool close()
    {
        OsValue done = std::move(m_stack.back());
        m_stack.pop_back();
        m_keys.pop_back();
        return add(std::move(done));
    }

    std::string_view m_text;
    OsValue m_result;
    std::vector<OsValue> m_stack;
    std::vector<std::string> m_keys;
    std::optional<OsError> m_error;
};

class Writer {
public:
    explicit Writer(OsJSONWriteOptions options) : m_options(options) { }

    OsResult<std::string> write(OsValue const& value)
    {
        TRY(writeValue(value, 0));
        return std::move(m_out);
    }

private:
    void newline(int depth)
    {
        if (!m_options.prettyPrinted)
            return;
        m_out += '\n';
        m_out.append(size_t(depth) * 2, ' ');
    }

    void writeString(std::string_view text)
    {
        std::string sanitized;
        if (!OsIsValidUTF8(text)) {
            sanitized = OsUTF8Sanitized(text);
            text = sanitized;
        }
        m_out += '"';
        for (char c : text) {
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\b': m_out += "\\b"; break;
            case '\f': m_out += "\\f"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
                    m_out += buffer;
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    OsStatus writeReal(double v)
    {
        if (!std::isfinite(v))
            return OsError(OsPlatformError::InvalidArgument, "JSON cannot hold the number " + std::to_string(v) + ".");
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        std::string_view text(buffer, size_t(end - buffer));
        m_out += text;
        if (text.find_first_of(".eE") == std::string_view::npos)
            m_out += ".0";
        return {};
    }

    OsStatus writeValue(OsValue const& value, int depth)
    {
        switch (value.kind()) {
        case OsValue::Kind::Null: m_out += "null"; return {};
        case OsValue::Kind::Bool: m_out += value.boolValue() ? "true" : "false"; return {};
        case OsValue::Kind::Integer:
            m_out += value.isUnsignedInteger() ? std::to_string(value.unsignedValue()) : std::to_string(value.integerValue());
            return {};
        case OsValue::Kind::Real: return writeReal(value.realValue());
        case OsValue::Kind::String: writeString(*value.ifString()); return {};
        case OsValue::Kind::Data: writeString(OsBase64Encode(value.dataValue())); return {};
        case OsValue::Kind::Date:
            if (!value.dateValue().hasISO8601Form())
                return OsError(OsPlatformError::InvalidArgument, "JSON cannot hold a date outside the years 0 to 9999.");
            writeString(value.dateValue().iso8601());
            return {};
        case OsValue::Kind::UID:
            m_out += '{';
            newline(depth + 1);
            writeString(OsUIDKey);
            m_out += m_options.prettyPrinted ? ": " : ":";
            m_out += std::to_string(value.ifUID()->value);
            newline(depth);
            m_out += '}';
            return {};
        case OsValue::Kind::Array: {
            auto const& array = value.arrayValue();
            m_out += '[';
            for (size_t i = 0; i < array.size(); ++i) {
                if (i)
                    m_out += ',';
                newline(depth + 1);
                TRY(writeValue(array[i], depth + 1));
            }
            if (!array.empty())
                newline(depth);
            m_out += ']';
            return {};
        }
        case OsValue::Kind::Dictionary: {
            auto const& dictionary = value.dictionaryValue();
            std::vector<OsDictionary::Entry const*> entries;
            entries.reserve(dictionary.size());
            for (auto const& entry : dictionary)
                entries.push_back(&entry);
            if (m_options.sortedKeys)
                std::stable_sort(entries.begin(), entries.end(), [](auto a, auto b) { return a->first < b->first; });
            m_out += '{';
            for (size_t i = 0; i < entries.size(); ++i) {
                if (i)
                    m_out += ',';
                newline(depth + 1);
                writeString(entries[i]->first);
                m_out += m_options.prettyPrinted ? ": " : ":";
                TRY(writeValue(entries[i]->second, depth + 1));
            }
            if (!entries.empty())
                newline(depth);
            m_out += '}';
            return {};
        }
        }
        return {};
    }

    OsJSONWriteOptions m_options;
    std::string m_out;
};

} // namespace OsJSONDetail

OsResult<OsValue> OsJSONParse(std::string_view text)
{
    OsJSONDetail::Builder builder(text);
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    if (auto& error = builder.error())
        return *error;
    if (!ok)
        return OsJSONDetail::malformed(0, "unreadable text");
    return std::move(builder.result());
}

OsResult<std::string> OsJSONSerialize(OsValue const& value, OsJSONWriteOptions options)
{
    return OsJSONDetail::Writer(options).write(value);
}
