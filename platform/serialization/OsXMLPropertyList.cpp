#include "OsXMLPropertyList.h"

#include "OsBase64.h"
#include "OsError.h"
#include "OsUTF16.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

namespace OsXMLPropertyListDetail {

constexpr int maximumDepth = 512;
constexpr std::string_view uidKey = OsUIDKey;

OsError malformed(std::string const& why)
{
    return OsError(OsPlatformError::Malformed, "The XML property list is damaged: " + why + ".");
}

bool isBlank(std::string_view s)
{
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.substr(0, 1)))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.substr(s.size() - 1)))
        s.remove_suffix(1);
    return s;
}

bool named(xmlNode const* node, char const* name)
{
    return std::strcmp(reinterpret_cast<char const*>(node->name), name) == 0;
}

// ---- Reading ---------------------------------------------------------------------

// The element children of a container, in order. Text other than white space,
// and entity references, make the document malformed.
OsResult<std::vector<xmlNode*>> elementChildren(xmlNode* parent)
{
    std::vector<xmlNode*> children;
    for (xmlNode* child = parent->children; child; child = child->next) {
        switch (child->type) {
        case XML_ELEMENT_NODE:
            children.push_back(child);
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (child->content && !isBlank(reinterpret_cast<char const*>(child->content)))
                return malformed(std::string("unexpected text in <") + reinterpret_cast<char const*>(parent->name) + ">");
            break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            break;
        default:
            return malformed("entity references are not allowed");
        }
    }
    return children;
}

// The text of a scalar element: its text and CDATA children joined.
OsResult<std::string> textOf(xmlNode* element)
{
    std::string text;
    for (xmlNode* child = element->children; child; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (child->content)
                text += reinterpret_cast<char const*>(child->content);
            break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            break;
        case XML_ELEMENT_NODE:
            return malformed(std::string("unexpected element inside <") + reinterpret_cast<char const*>(element->name) + ">");
        default:
            return malformed("entity references are not allowed");
        }
    }
    return text;
}

OsResult<OsValue> parseInteger(std::string_view text)
{
    auto s = trimmed(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return malformed("invalid integer '" + std::string(text) + "'");
    if (!negative && magnitude > uint64_t(INT64_MAX))
        return OsValue(magnitude);
    if (!negative)
        return OsValue(int64_t(magnitude));
    if (magnitude > uint64_t(INT64_MAX) + 1)
        return malformed("integer '" + std::string(text) + "' is out of range");
    return OsValue(int64_t(0 - magnitude));
}

OsResult<OsValue> parseReal(std::string_view text)
{
    auto s = trimmed(text);
    std::string lower;
    for (char c : s)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "nan")
        return OsValue(std::nan(""));
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity")
        return OsValue(HUGE_VAL);
    if (lower == "-inf" || lower == "-infinity")
        return OsValue(-HUGE_VAL);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return malformed("invalid real '" + std::string(text) + "'");
    return OsValue(value);
}

OsResult<OsValue> parseValue(xmlNode* element, int depth)
{
    if (depth >= maximumDepth)
        return malformed("containers are nested too deeply");
    if (named(element, "dict")) {
        auto children = TRY(elementChildren(element));
        if (children.size() % 2)
            return malformed("a <dict> has a key without a value");
        OsDictionary dictionary;
        for (size_t i = 0; i < children.size(); i += 2) {
            if (!named(children[i], "key"))
                return malformed("a <dict> holds a value where a <key> belongs");
            auto key = TRY(textOf(children[i]));
            dictionary.set(key, TRY(parseValue(children[i + 1], depth + 1)));
        }
        // Keyed archives in XML write their references this way.
        if (dictionary.size() == 1 && dictionary.begin()->first == uidKey && dictionary.begin()->second.isInteger()
            && !(dictionary.begin()->second.integerValue() < 0))
            return OsValue(OsUID { dictionary.begin()->second.unsignedValue() });
        return OsValue(std::move(dictionary));
    }
    if (named(element, "array")) {
        auto children = TRY(elementChildren(element));
        OsArray array;
        array.reserve(children.size());
        for (auto child : children)
            array.push_back(TRY(parseValue(child, depth + 1)));
        return OsValue(std::move(array));
    }
    if (named(element, "true") || named(element, "false")) {
        auto text = TRY(textOf(element));
        if (!isBlank(text))
            return malformed("a boolean element has contents");
        return OsValue(named(element, "true"));
    }
    if (named(element, "string"))
        return OsValue(TRY(textOf(element)));
    if (named(element, "integer"))
        return parseInteger(TRY(textOf(element)));
    if (named(element, "real"))
        return parseReal(TRY(textOf(element)));
    if (named(element, "date")) {
        auto text = TRY(textOf(element));
        auto date = OsDate::fromISO8601(trimmed(text));
        if (!date)
            return malformed("invalid date '" + text + "'");
        return OsValue(*date);
    }
    if (named(element, "data")) {
        auto data = OsBase64Decode(TRY(textOf(element)), OsBase64DecodeOptions::IgnoreWhitespace);
        if (!data)
            return malformed("invalid base64 in <data>");
        return OsValue(std::move(*data));
    }
    return malformed(std::string("unknown element <") + reinterpret_cast<char const*>(element->name) + ">");
}

struct DocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

OsResult<OsValue> read(std::string_view bytes)
{
    static std::once_flag initialized;
    std::call_once(initialized, [] { xmlInitParser(); });
    if (bytes.size() > size_t(INT_MAX))
        return malformed("it is too large");
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    if (!context)
        return OsError(OsPlatformError::Unknown, "Could not create an XML parser.");
    // No XML_PARSE_NOENT (entity substitution), no DTD loading or validation,
    // no network, and no reports on standard error: failures come back as
    // errors.
    int const options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocumentDeleter> doc(
        xmlCtxtReadMemory(context.get(), bytes.data(), int(bytes.size()), nullptr, nullptr, options));
    if (!doc) {
        std::string why = "it is not well-formed XML";
        if (auto error = xmlCtxtGetLastError(context.get()); error && error->message) {
            std::string message = error->message;
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
            why += " (line " + std::to_string(error->line) + ": " + message + ")";
        }
        return malformed(why);
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return malformed("it has no root element");
    if (!named(root, "plist"))
        return malformed(std::string("its root element is <") + reinterpret_cast<char const*>(root->name) + ">, not <plist>");
    auto children = TRY(elementChildren(root));
    if (children.size() != 1)
        return malformed("<plist> must hold exactly one value");
    return parseValue(children[0], 0);
}

// ---- Writing ---------------------------------------------------------------------

class Writer {
public:
    OsResult<std::string> write(OsValue const& root)
    {
        m_out.reserve(256);
        m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
        TRY(writeValue(root, 0));
        m_out += "</plist>\n";
        return std::move(m_out);
    }

private:
    void indent(int depth) { m_out.append(size_t(depth), '\t'); }

    // XML 1.0 cannot carry most control characters, not even as references:
    // writing them would make a file that can never be read back.
    OsStatus appendEscaped(std::string_view text)
    {
        std::string sanitized;
        if (!OsIsValidUTF8(text)) {
            sanitized = OsUTF8Sanitized(text);
            text = sanitized;
        }
        for (char c : text) {
            switch (c) {
            case '&': m_out += "&amp;"; break;
            case '<': m_out += "&lt;"; break;
            case '>': m_out += "&gt;"; break;
            case '\r': m_out += "&#13;"; break; // parsers turn a raw CR into LF
            case '\t':
            case '\n':
                m_out += c;
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    return OsError(OsPlatformError::InvalidArgument,
                        "The string contains a control character that an XML property list cannot hold.");
                m_out += c;
            }
        }
        return {};
    }

    OsStatus element(char const* name, std::string_view text, int depth)
    {
        indent(depth);
        m_out += '<';
        m_out += name;
        m_out += '>';
        TRY(appendEscaped(text));
        m_out += "</";
        m_out += name;
        m_out += ">\n";
        return {};
    }

    static std::string realText(double v)
    {
        if (std::isnan(v))
            return "nan";
        if (std::isinf(v))
            return v > 0 ? "+infinity" : "-infinity";
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, result.ptr);
    }

    OsStatus writeValue(OsValue const& value, int depth)
    {
        switch (value.kind()) {
        case OsValue::Kind::Null:
            return OsError(OsPlatformError::WrongType, "Null has no property-list form.");
        case OsValue::Kind::Bool:
            indent(depth);
            m_out += value.boolValue() ? "<true/>\n" : "<false/>\n";
            return {};
        case OsValue::Kind::Integer:
            return element("integer",
                value.isUnsignedInteger() ? std::to_string(value.unsignedValue()) : std::to_string(value.integerValue()),
                depth);
        case OsValue::Kind::Real:
            return element("real", realText(value.realValue()), depth);
        case OsValue::Kind::String:
            return element("string", *value.ifString(), depth);
        case OsValue::Kind::Data:
            return element("data", OsBase64Encode(value.dataValue()), depth);
        case OsValue::Kind::Date: {
            // Only years 0 to 9999 have a written form that reads back.
            if (!value.dateValue().hasISO8601Form())
                return OsError(OsPlatformError::InvalidArgument, "The date is outside the years an XML property list can hold.");
            return element("date", value.dateValue().iso8601(), depth);
        }
        case OsValue::Kind::UID:
            indent(depth);
            m_out += "<dict>\n";
            TRY(element("key", uidKey, depth + 1));
            TRY(element("integer", std::to_string(value.ifUID()->value), depth + 1));
            indent(depth);
            m_out += "</dict>\n";
            return {};
        case OsValue::Kind::Array: {
            indent(depth);
            if (value.arrayValue().empty()) {
                m_out += "<array/>\n";
                return {};
            }
            m_out += "<array>\n";
            for (auto const& element : value.arrayValue())
                TRY(writeValue(element, depth + 1));
            indent(depth);
            m_out += "</array>\n";
            return {};
        }
        case OsValue::Kind::Dictionary: {
            indent(depth);
            if (value.dictionaryValue().empty()) {
                m_out += "<dict/>\n";
                return {};
            }
            m_out += "<dict>\n";
            for (auto const& [key, element] : value.dictionaryValue()) {
                TRY(this->element("key", key, depth + 1));
                TRY(writeValue(element, depth + 1));
            }
            indent(depth);
            m_out += "</dict>\n";
            return {};
        }
        }
        return {};
    }

    std::string m_out;
};

} // namespace OsXMLPropertyListDetail

OsResult<OsValue> OsXMLPropertyListRead(std::string_view bytes)
{
    return OsXMLPropertyListDetail::read(bytes);
}

OsResult<std::string> OsXMLPropertyListWrite(OsValue const& value)
{
    return OsXMLPropertyListDetail::Writer().write(value);
}
