#pragma once

#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <string>

// User-info keys that every component understands.
inline constexpr char const* OsLocalizedDescriptionKey = "OsLocalizedDescription";
inline constexpr char const* OsUnderlyingErrorKey = "OsUnderlyingError";
inline constexpr char const* OsFilePathErrorKey = "OsFilePath";
inline constexpr char const* OsDebugDescriptionKey = "OsDebugDescription";

// Domains of the platform layer itself.
inline constexpr char const* OsPOSIXErrorDomain = "OsPOSIXErrorDomain";
inline constexpr char const* OsPlatformErrorDomain = "OsPlatformErrorDomain";

// Codes of OsPlatformErrorDomain.
enum class OsPlatformError : int64_t {
    Unknown = 1,
    InvalidArgument = 2,
    WrongType = 3,
    Malformed = 4,          // a property list, JSON text, URL, archive... that cannot be read
    NotFound = 5,
    AlreadyExists = 6,
    ReadFailed = 7,
    WriteFailed = 8,
    Cancelled = 9,
    TimedOut = 10,
    NotPermitted = 11,
    Unsupported = 12,
    Corrupt = 13,
};

// An error value: a domain, a code and a user-info dictionary. Each component
// keeps its own domain and codes.
class OsError {
public:
    OsError() = default;
    OsError(std::string domain, int64_t code, OsDictionary userInfo = {});
    OsError(std::string domain, int64_t code, std::string const& description);
    OsError(OsPlatformError code, std::string const& description);

    // An error of OsPOSIXErrorDomain for errno, naming the path involved.
    static OsError posix(int errnoValue, std::string const& what, std::string const& path = {});

    std::string const& domain() const { return m_domain; }
    int64_t code() const { return m_code; }
    OsDictionary const& userInfo() const { return m_userInfo; }
    OsDictionary& userInfo() { return m_userInfo; }

    // The localized description when there is one, else a description built
    // from domain and code.
    std::string localizedDescription() const;
    // "Domain (code): description", for logs and test failures.
    std::string description() const;

    // The error this one wraps, if any.
    std::shared_ptr<OsError const> underlyingError() const { return m_underlying; }
    OsError& withUnderlyingError(OsError const& underlying);

    bool is(std::string_view domain, int64_t code) const { return m_domain == domain && m_code == code; }
    bool is(OsPlatformError code) const { return is(OsPlatformErrorDomain, int64_t(code)); }

    bool operator==(OsError const& other) const { return m_domain == other.m_domain && m_code == other.m_code; }

private:
    std::string m_domain;
    int64_t m_code { 0 };
    OsDictionary m_userInfo;
    std::shared_ptr<OsError const> m_underlying;
};

std::ostream& operator<<(std::ostream&, OsError const&);
