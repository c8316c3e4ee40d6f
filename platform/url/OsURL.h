#pragma once

#include "OsResult.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An absolute or relative URL (RFC 3986). Components are kept
// percent-encoded as written; the accessors that say "decoded" decode.
class OsURL {
public:
    OsURL() = default;
    // Parses a URL string (absolute, or a relative reference); empty optional
    // when it is not one under RFC 3986: spaces, characters outside ASCII and
    // malformed escapes must be percent-encoded first (OsPercentEncode).
    static std::optional<OsURL> parse(std::string_view);
    // Resolves a reference against a base (RFC 3986 section 5).
    static std::optional<OsURL> parse(std::string_view reference, OsURL const& base);
    // A file URL from an absolute or relative path (relative paths are made
    // absolute against the working directory); isDirectory adds a trailing slash.
    static OsURL fileURL(std::string_view path, bool isDirectory = false);

    bool isValid() const { return !m_string.empty(); }
    std::string const& absoluteString() const { return m_string; }
    std::string scheme() const;          // lower-cased
    std::string host() const;            // decoded
    std::optional<int> port() const;
    std::string user() const;
    std::string password() const;
    std::string path() const;            // decoded, without a trailing slash (except "/")
    std::string percentEncodedPath() const;
    std::optional<std::string> query() const;      // as written
    std::optional<std::string> fragment() const;   // decoded
    std::vector<std::pair<std::string, std::string>> queryItems() const; // decoded
    std::string lastPathComponent() const;
    std::string pathExtension() const;
    bool isFileURL() const { return scheme() == "file"; }
    bool hasDirectoryPath() const;
    // The file-system path of a file URL (decoded); empty for other schemes.
    std::string filePath() const;

    OsURL appendingPathComponent(std::string_view component, bool isDirectory = false) const;
    OsURL deletingLastPathComponent() const;
    OsURL appendingPathExtension(std::string_view extension) const;
    OsURL deletingPathExtension() const;
    // Removes "." and ".." steps.
    OsURL standardized() const;

    bool operator==(OsURL const& other) const { return m_string == other.m_string; }
    auto operator<=>(OsURL const& other) const { return m_string <=> other.m_string; }

private:
    explicit OsURL(std::string s) : m_string(std::move(s)) { }
    // The same URL with another path (already percent-encoded).
    OsURL withPercentEncodedPath(std::string_view) const;
    std::string m_string;
};

// Percent-encoding. The allowed set is the characters left as they are.
enum class OsURLCharacterSet { PathAllowed, QueryAllowed, FragmentAllowed, HostAllowed, UserAllowed, Unreserved };
std::string OsPercentEncode(std::string_view, OsURLCharacterSet);
// Empty optional when the input has a malformed escape.
std::optional<std::string> OsPercentDecode(std::string_view);
