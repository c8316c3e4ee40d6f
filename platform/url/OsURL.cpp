#include "OsURL.h"
#include "OsStringUtilities.h"

#include "OsUTF16.h"

#include <uriparser/Uri.h>

#include <climits>
#include <unistd.h>

namespace OsURLDetail {

struct Range {
    size_t start { std::string::npos };
    size_t length { 0 };
    bool present() const { return start != std::string::npos; }
};

// The components of a URL reference, split as RFC 3986 appendix B does. The
// string was validated by the parser, so this split is exact.
struct Split {
    Range scheme, authority, userInfo, host, port, path, query, fragment;
};

Split split(std::string_view s)
{
    Split out;
    size_t i = 0;
    size_t stop = s.find_first_of(":/?#");
    if (stop != std::string_view::npos && stop > 0 && s[stop] == ':') {
        out.scheme = { 0, stop };
        i = stop + 1;
    }
    if (s.substr(i, 2) == "//") {
        i += 2;
        size_t end = std::min(s.find_first_of("/?#", i), s.size());
        out.authority = { i, end - i };
        std::string_view authority = s.substr(i, end - i);
        size_t hostStart = 0;
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            out.userInfo = { i, at };
            hostStart = at + 1;
        }
        std::string_view hostPort = authority.substr(hostStart);
        size_t colon;
        if (!hostPort.empty() && hostPort[0] == '[') {
            size_t close = hostPort.find(']');
            close = close == std::string_view::npos ? hostPort.size() : close;
            out.host = { i + hostStart + 1, close - 1 }; // without the brackets
            colon = hostPort.find(':', close);
        } else {
            colon = hostPort.rfind(':');
            out.host = { i + hostStart, std::min(colon, hostPort.size()) };
        }
        if (colon != std::string_view::npos)
            out.port = { i + hostStart + colon + 1, hostPort.size() - colon - 1 };
        i = end;
    }
    size_t pathEnd = std::min(s.find_first_of("?#", i), s.size());
    out.path = { i, pathEnd - i };
    i = pathEnd;
    if (i < s.size() && s[i] == '?') {
        size_t end = std::min(s.find('#', i), s.size());
        out.query = { i + 1, end - i - 1 };
        i = end;
    }
    if (i < s.size() && s[i] == '#')
        out.fragment = { i + 1, s.size() - i - 1 };
    return out;
}

std::string_view text(std::string const& s, Range r)
{
    return r.present() ? std::string_view(s).substr(r.start, r.length) : std::string_view();
}

std::string decodedOrRaw(std::string_view s)
{
    auto decoded = OsPercentDecode(s);
    return decoded ? *decoded : std::string(s);
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
        || c == '~';
}

bool isSubDelimiter(unsigned char c)
{
    return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ','
        || c == ';' || c == '=';
}

bool isAllowed(unsigned char c, OsURLCharacterSet set)
{
    if (isUnreserved(c))
        return true;
    switch (set) {
    case OsURLCharacterSet::Unreserved: return false;
    case OsURLCharacterSet::UserAllowed: return isSubDelimiter(c);
    case OsURLCharacterSet::HostAllowed: return isSubDelimiter(c) || c == ':' || c == '[' || c == ']';
    case OsURLCharacterSet::PathAllowed: return isSubDelimiter(c) || c == ':' || c == '@' || c == '/';
    case OsURLCharacterSet::QueryAllowed:
    case OsURLCharacterSet::FragmentAllowed:
        return isSubDelimiter(c) || c == ':' || c == '@' || c == '/' || c == '?';
    }
    return false;
}

bool validates(std::string_view s)
{
    if (s.empty())
        return false;
    UriUriA uri;
    char const* errorPosition = nullptr;
    bool ok = uriParseSingleUriExA(&uri, s.data(), s.data() + s.size(), &errorPosition) == URI_SUCCESS;
    if (ok)
        uriFreeUriMembersA(&uri);
    return ok;
}

// RFC 3986 section 5.2.4, also for relative paths: there a leading ".."
// that has nothing to remove is kept.
std::string removeDotSegments(std::string_view path)
{
    bool const absolute = !path.empty() && path[0] == '/';
    std::vector<std::string_view> segments;
    bool trailingSlash = false;
    size_t i = absolute ? 1 : 0;
    while (i <= path.size()) {
        size_t end = std::min(path.find('/', i), path.size());
        std::string_view segment = path.substr(i, end - i);
        bool last = end == path.size();
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(segment);
            trailingSlash = last;
        } else {
            segments.push_back(segment);
            trailingSlash = false;
        }
        i = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < segments.size(); ++k) {
        if (k)
            out += '/';
        out += segments[k];
    }
    if (trailingSlash && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

} // namespace OsURLDetail

std::string OsPercentEncode(std::string_view s, OsURLCharacterSet set)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (OsURLDetail::isAllowed(c, set)) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::optional<std::string> OsPercentDecode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size())
            return std::nullopt;
        int high = OsHexDigitValue(s[i + 1]);
        int low = OsHexDigitValue(s[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high << 4 | low);
        i += 2;
    }
    // Escapes that spell invalid UTF-8 have no text form.
    if (!OsIsValidUTF8(out))
        return std::nullopt;
    return out;
}

std::optional<OsURL> OsURL::parse(std::string_view s)
{
    if (!OsURLDetail::validates(s))
        return std::nullopt;
    return OsURL(std::string(s));
}

std::optional<OsURL> OsURL::parse(std::string_view reference, OsURL const& base)
{
    if (!base.isValid() || base.scheme().empty())
        return std::nullopt;
    if (reference.empty()) // the base without its fragment
        return parse(std::string_view(base.m_string).substr(0, base.m_string.find('#')));

    UriUriA relative, absolute, resolved;
    char const* errorPosition = nullptr;
    if (uriParseSingleUriExA(&relative, reference.data(), reference.data() + reference.size(), &errorPosition) != URI_SUCCESS)
        return std::nullopt;
    auto const& b = base.m_string;
    if (uriParseSingleUriExA(&absolute, b.data(), b.data() + b.size(), &errorPosition) != URI_SUCCESS) {
        uriFreeUriMembersA(&relative);
        return std::nullopt;
    }
    std::optional<OsURL> result;
    if (uriAddBaseUriExA(&resolved, &relative, &absolute, URI_RESOLVE_STRICTLY) == URI_SUCCESS) {
        int required = 0;
        if (uriToStringCharsRequiredA(&resolved, &required) == URI_SUCCESS) {
            std::string text(size_t(required) + 1, '\0');
            int written = 0;
            if (uriToStringA(text.data(), &resolved, required + 1, &written) == URI_SUCCESS) {
                text.resize(size_t(written > 0 ? written - 1 : 0));
                result = parse(text);
            }
        }
        uriFreeUriMembersA(&resolved);
    }
    uriFreeUriMembersA(&relative);
    uriFreeUriMembersA(&absolute);
    return result;
}

OsURL OsURL::fileURL(std::string_view path, bool isDirectory)
{
    std::string absolute;
    if (path.empty() || path[0] != '/') {
        char buffer[PATH_MAX];
        absolute = getcwd(buffer, sizeof buffer) ? buffer : "/";
        if (absolute.back() != '/')
            absolute += '/';
    }
    absolute += path;
    if (isDirectory && absolute.back() != '/')
        absolute += '/';
    return OsURL("file://" + OsPercentEncode(absolute, OsURLCharacterSet::PathAllowed));
}

std::string OsURL::scheme() const
{
    std::string s(OsURLDetail::text(m_string, OsURLDetail::split(m_string).scheme));
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string OsURL::host() const
{
    return OsURLDetail::decodedOrRaw(OsURLDetail::text(m_string, OsURLDetail::split(m_string).host));
}

std::optional<int> OsURL::port() const
{
    auto text = OsURLDetail::text(m_string, OsURLDetail::split(m_string).port);
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string OsURL::user() const
{
    auto info = OsURLDetail::text(m_string, OsURLDetail::split(m_string).userInfo);
    return OsURLDetail::decodedOrRaw(info.substr(0, info.find(':')));
}

std::string OsURL::password() const
{
    auto info = OsURLDetail::text(m_string, OsURLDetail::split(m_string).userInfo);
    auto colon = info.find(':');
    return colon == std::string_view::npos ? std::string() : OsURLDetail::decodedOrRaw(info.substr(colon + 1));
}

std::string OsURL::percentEncodedPath() const
{
    return std::string(OsURLDetail::text(m_string, OsURLDetail::split(m_string).path));
}

std::string OsURL::path() const
{
    auto path = percentEncodedPath();
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return OsURLDetail::decodedOrRaw(path);
}

std::optional<std::string> OsURL::query() const
{
    auto range = OsURLDetail::split(m_string).query;
    if (!range.present())
        return std::nullopt;
    return std::string(OsURLDetail::text(m_string, range));
}

std::optional<std::string> OsURL::fragment() const
{
    auto range = OsURLDetail::split(m_string).fragment;
    if (!range.present())
        return std::nullopt;
    return OsURLDetail::decodedOrRaw(OsURLDetail::text(m_string, range));
}

std::vector<std::pair<std::string, std::string>> OsURL::queryItems() const
{
    std::vector<std::pair<std::string, std::string>> items;
    auto const full = query().value_or(std::string());
    std::string_view query = full;
    size_t i = 0;
    while (i <= query.size() && !query.empty()) {
        size_t end = std::min(query.find('&', i), query.size());
        std::string_view item = query.substr(i, end - i);
        if (!item.empty()) {
            size_t equals = item.find('=');
            items.emplace_back(OsURLDetail::decodedOrRaw(item.substr(0, equals)),
                equals == std::string_view::npos ? std::string() : OsURLDetail::decodedOrRaw(item.substr(equals + 1)));
        }
        i = end + 1;
    }
    return items;
}

std::string OsURL::lastPathComponent() const
{
    auto path = percentEncodedPath();
    if (path.empty())
        return {};
    if (path.find_first_not_of('/') == std::string::npos)
        return "/";
    while (path.back() == '/')
        path.pop_back();
    return OsURLDetail::decodedOrRaw(std::string_view(path).substr(path.rfind('/') + 1));
}

std::string OsURL::pathExtension() const
{
    auto name = lastPathComponent();
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size() || name == "/")
        return {};
    return name.substr(dot + 1);
}

bool OsURL::hasDirectoryPath() const
{
    auto path = OsURLDetail::text(m_string, OsURLDetail::split(m_string).path);
    return !path.empty() && path.back() == '/';
}

std::string OsURL::filePath() const
{
    if (!isFileURL())
        return {};
    auto path = percentEncodedPath();
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto decoded = OsPercentDecode(path);
    return decoded ? *decoded : std::string();
}

OsURL OsURL::withPercentEncodedPath(std::string_view path) const
{
    auto range = OsURLDetail::split(m_string).path;
    std::string s = m_string.substr(0, range.start);
    // A path after an authority must start with a slash.
    if (OsURLDetail::split(m_string).authority.present() && !path.empty() && path[0] != '/')
        s += '/';
    s += path;
    s += m_string.substr(range.start + range.length);
    return OsURL(std::move(s));
}

OsURL OsURL::appendingPathComponent(std::string_view component, bool isDirectory) const
{
    auto path = percentEncodedPath();
    auto encoded = OsPercentEncode(component, OsURLCharacterSet::PathAllowed);
    if (!path.empty() && path.back() != '/')
        path += '/';
    if (!path.empty()) {
        size_t slashes = encoded.find_first_not_of('/');
        encoded.erase(0, slashes == std::string::npos ? encoded.size() : slashes);
    }
    path += encoded;
    if (isDirectory && (path.empty() || path.back() != '/'))
        path += '/';
    return withPercentEncodedPath(path);
}

OsURL OsURL::deletingLastPathComponent() const
{
    auto path = percentEncodedPath();
    if (path.empty() || path.find_first_not_of('/') == std::string::npos)
        return *this;
    while (path.back() == '/')
        path.pop_back();
    auto slash = path.rfind('/');
    path = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    return withPercentEncodedPath(path);
}

OsURL OsURL::appendingPathExtension(std::string_view extension) const
{
    auto path = percentEncodedPath();
    if (extension.empty() || path.find_first_not_of('/') == std::string::npos)
        return *this;
    bool directory = path.back() == '/';
    while (path.back() == '/')
        path.pop_back();
    path += '.' + OsPercentEncode(extension, OsURLCharacterSet::Unreserved);
    if (directory)
        path += '/';
    return withPercentEncodedPath(path);
}

OsURL OsURL::deletingPathExtension() const
{
    auto extension = pathExtension();
    if (extension.empty())
        return *this;
    auto path = percentEncodedPath();
    bool directory = path.back() == '/';
    while (path.back() == '/')
        path.pop_back();
    // The extension was decoded; remove its encoded form after the last dot.
    path.erase(path.rfind('.'));
    if (directory)
        path += '/';
    return withPercentEncodedPath(path);
}

OsURL OsURL::standardized() const
{
    return withPercentEncodedPath(OsURLDetail::removeDotSegments(percentEncodedPath()));
}
