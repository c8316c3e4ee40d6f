#include "BEContentMessageValidation.h"

#include "BEJavascriptProvider.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace BEContentMessageValidationDetail {

OsError refusal(BEContentMessageError code, std::string const& text)
{
    return OsError(BEContentMessageErrorDomain, int64_t(code), text);
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool isStringOrNull(OsValue const& v) { return v.isString() || v.isNull(); }
bool isFiniteNumber(OsValue const& v) { return (v.isInteger() || v.isReal()) && std::isfinite(v.realValue()); }

bool isRect(OsValue const& v, std::vector<char const*> const& keys)
{
    auto const* d = v.ifDictionary();
    if (!d)
        return false;
    for (auto key : keys) {
        auto const* field = d->find(key);
        if (!field || !isFiniteNumber(*field))
            return false;
    }
    return true;
}

bool isRectList(OsValue const& v)
{
    auto const* list = v.ifArray();
    if (!list)
        return false;
    return std::all_of(list->begin(), list->end(), [](OsValue const& r) { return isRect(r, { "top", "left", "width", "height" }); });
}

bool isBookURL(OsValue const& v)
{
    auto const* text = v.ifString();
    if (!text)
        return false;
    auto scheme = lower(text->substr(0, text->find(':')));
    return scheme == "folira" || scheme == "foliraimg";
}

// Field checks: name → test; optional fields may be absent.
struct Field {
    char const* name;
    std::function<bool(OsValue const&)> test;
    bool optional { false };
};

OsResult<OsDictionary> checkFields(OsValue const& body, std::vector<Field> const& fields)
{
    auto const* dictionary = body.ifDictionary();
    if (!dictionary)
        return refusal(BEContentMessageError::MalformedBody, "the body is not an object");
    for (auto const& field : fields) {
        auto const* value = dictionary->find(field.name);
        if (!value) {
            if (field.optional)
                continue;
            return refusal(BEContentMessageError::MalformedBody, std::string("missing ") + field.name);
        }
        if (!field.test(*value))
            return refusal(BEContentMessageError::MalformedBody, std::string("wrong type of ") + field.name);
    }
    OsDictionary kept;
    for (auto const& field : fields) {
        if (auto const* value = dictionary->find(field.name))
            kept.set(field.name, *value);
    }
    return kept;
}

auto const isString = [](OsValue const& v) { return v.isString(); };
auto const isBool = [](OsValue const& v) { return v.isBool(); };
auto const isNumber = [](OsValue const& v) { return isFiniteNumber(v); };
auto const isDict = [](OsValue const& v) { return v.isDictionary(); };

void sanitiseField(OsDictionary& body, char const* name)
{
    if (auto* value = body.find(name); value && value->isString())
        *value = OsValue(BESanitizedContentHTML(value->stringValue()));
}

} // namespace BEContentMessageValidationDetail

std::string BESanitizedContentHTML(std::string_view html)
{
    using namespace BEContentMessageValidationDetail;
    static std::set<std::string> const dropWithContent { "script", "iframe", "frame", "frameset", "object", "embed", "applet",
        "noscript", "template", "link", "meta", "base", "form" };
    std::string out;
    size_t i = 0;
    std::string skipping;  // an element whose content is dropped until its end tag
    while (i < html.size()) {
        if (html[i] != '<') {
            auto next = html.find('<', i);
            if (skipping.empty())
                out.append(html.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
            i = next == std::string_view::npos ? html.size() : next;
            continue;
        }
        if (html.substr(i, 4) == "<!--") {
            auto end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        auto end = i + 1;
        char quote = 0;
        for (; end < html.size(); ++end) {
            char c = html[end];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        std::string_view tag = html.substr(i + 1, end > i + 1 ? end - i - 1 : 0);
        i = end < html.size() ? end + 1 : html.size();
        bool closing = !tag.empty() && tag.front() == '/';
        if (closing)
            tag.remove_prefix(1);
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[nameEnd])) || tag[nameEnd] == ':' || tag[nameEnd] == '-'))
            ++nameEnd;
        auto name = lower(tag.substr(0, nameEnd));
        auto local = name.substr(name.find(':') == std::string::npos ? 0 : name.find(':') + 1);
        if (name.empty() || tag.front() == '!' || tag.front() == '?')
            continue;
        if (!skipping.empty()) {
            if (closing && local == skipping)
                skipping.clear();
            continue;
        }
        if (dropWithContent.count(local)) {
            // Void elements have no content (and no end tag) to skip.
            static std::set<std::string> const voidElements { "embed", "frame", "link", "meta", "base" };
            bool selfClosing = (!tag.empty() && tag.back() == '/') || voidElements.count(local);
            if (!closing && !selfClosing)
                skipping = local;
            continue;
        }
        if (closing) {
            out += "</" + name + ">";
            continue;
        }
        // Attributes: event handlers and script URLs are dropped.
        std::string kept = "<" + name;
        size_t a = nameEnd;
        while (a < tag.size()) {
            while (a < tag.size() && (std::isspace(static_cast<unsigned char>(tag[a])) || tag[a] == '/'))
                ++a;
            size_t nameStart = a;
            while (a < tag.size() && !std::isspace(static_cast<unsigned char>(tag[a])) && tag[a] != '=' && tag[a] != '/')
                ++a;
            auto attribute = lower(tag.substr(nameStart, a - nameStart));
            std::string value;
            bool hasValue = false;
            while (a < tag.size() && std::isspace(static_cast<unsigned char>(tag[a])))
                ++a;
            if (a < tag.size() && tag[a] == '=') {
                hasValue = true;
                ++a;
                while (a < tag.size() && std::isspace(static_cast<unsigned char>(tag[a])))
                    ++a;
                if (a < tag.size() && (tag[a] == '"' || tag[a] == '\'')) {
                    char q = tag[a++];
                    auto close = tag.find(q, a);
                    value = std::string(tag.substr(a, close == std::string_view::npos ? std::string_view::npos : close - a));
                    a = close == std::string_view::npos ? tag.size() : close + 1;
                } else {
                    size_t valueStart = a;
                    while (a < tag.size() && !std::isspace(static_cast<unsigned char>(tag[a])))
                        ++a;
                    value = std::string(tag.substr(valueStart, a - valueStart));
                }
            }
            if (attribute.empty())
                continue;
            auto local2 = attribute.substr(attribute.find(':') == std::string::npos ? 0 : attribute.find(':') + 1);
            if (local2.rfind("on", 0) == 0 || local2 == "srcdoc" || local2 == "formaction")
                continue;
            std::string compact;
            for (char c : value) {
                if (!std::isspace(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) >= 0x20)
                    compact += char(std::tolower(static_cast<unsigned char>(c)));
            }
            if (compact.rfind("javascript:", 0) == 0 || compact.rfind("vbscript:", 0) == 0
                || (compact.rfind("data:", 0) == 0 && compact.rfind("data:image/", 0) != 0))
                continue;
            kept += " " + attribute;
            if (hasValue) {
                std::string escaped;
                for (char c : value)
                    escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
                kept += "=\"" + escaped + "\"";
            }
        }
        kept += !tag.empty() && tag.back() == '/' ? "/>" : ">";
        out += kept;
    }
    return out;
}

OsResult<OsValue> BEValidatedContentMessageBody(OsWebScriptMessage const& message, std::set<std::string> const& allowedSelectors)
{
    using namespace BEContentMessageValidationDetail;
    if (!(message.world == BEEngineContentWorld()))
        return refusal(BEContentMessageError::WrongWorld, "message from outside the engine's script world: " + message.name);
    auto const& body = message.body;
    auto const& name = message.name;
    auto const isRects = [](OsValue const& v) { return isRectList(v); };
    auto const isSize = [](OsValue const& v) {
        return v.isArray() && v.arrayValue().size() == 2 && isFiniteNumber(v.arrayValue()[0]) && isFiniteNumber(v.arrayValue()[1]);
    };
    if (name == "BENavigationHandlerJSLoadComplete") {
        if (!body.isBool())
            return refusal(BEContentMessageError::MalformedBody, "the load signal carries a boolean");
        return body;
    }
    if (name == "showHighlightMenu" || name == "checkOperation" || name == "selectionCleared")
        return OsValue();
    if (name == "toggleBookmark")
        return OsValue(OsDictionary {});
    if (name == "mediaPlaybackStateChanged") {
        if (!isFiniteNumber(body) || body.realValue() < 0)
            return refusal(BEContentMessageError::MalformedBody, "a playing count");
        return body;
    }
    if (name == "turnPage") {
        auto checked = TRY(checkFields(body, { { "direction", [](OsValue const& v) { return v.isString() || isFiniteNumber(v); } } }));
        return OsValue(checked);
    }
    if (name == "performOperation") {
        auto checked = TRY(checkFields(body, { { "selector", isString } }));
        if (!allowedSelectors.count(checked["selector"].stringValue()))
            return refusal(BEContentMessageError::SelectorNotAllowed, "operation not allowed: " + checked["selector"].stringValue());
        return OsValue(checked);
    }
    if (name == "expandContent") {
        auto checked = TRY(checkFields(body, { { "src", isString, true }, { "title", isStringOrNull, true },
            { "location", isStringOrNull, true }, { "rects", isRects, true }, { "usdzSource", isString, true },
            { "documentURL", isBookURL, true }, { "html", isString, true }, { "contentType", isString, true }, { "size", isSize, true },
            { "zoomScale", isString, true } }));
        sanitiseField(checked, "html");
        return OsValue(checked);
    }
    if (name == "showAside") {
        auto checked = TRY(checkFields(body, { { "location", isStringOrNull, true }, { "html", isString },
            { "documentURL", isBookURL, true }, { "contentType", isString, true }, { "title", isStringOrNull, true },
            { "rect", [](OsValue const& v) { return isRect(v, { "top", "left", "width", "height" }); }, true } }));
        sanitiseField(checked, "html");
        return OsValue(checked);
    }
    if (name == "selectionChange") {
        auto checked = TRY(checkFields(body, { { "selectionText", isString }, { "contextText", isString, true },
            { "rects", isRects, true }, { "cfi", isStringOrNull }, { "containsAnchor", isBool, true },
            { "ordinal", [](OsValue const& v) { return v.isNull() || isFiniteNumber(v); }, true } }));
        return OsValue(checked);
    }
    if (name == "cfiUpdate") {
        auto checked = TRY(checkFields(body, { { "event", isString }, { "visibleCFIs", isDict } }));
        return OsValue(checked);
    }
    if (name == "readAloudHandler") {
        static std::set<std::string> const events { "media_source_load", "click", "action", "audio-ended" };
        auto checked = TRY(checkFields(body, { { "event", isString }, { "data", isDict } }));
        if (!events.count(checked["event"].stringValue()))
            return refusal(BEContentMessageError::MalformedBody, "unknown read-aloud event");
        for (auto const& [key, value] : checked["data"].dictionaryValue()) {
            if (!value.isString())
                return refusal(BEContentMessageError::MalformedBody, "read-aloud data holds texts only: " + key);
        }
        return OsValue(checked);
    }
    return refusal(BEContentMessageError::UnknownMessage, "unknown message " + name);
}
