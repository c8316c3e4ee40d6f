#include "OsError.h"

#include "OsResult.h"

#include <cstring>
#include <ostream>

OsError::OsError(std::string domain, int64_t code, OsDictionary userInfo)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_userInfo(std::move(userInfo))
{
}

OsError::OsError(std::string domain, int64_t code, std::string const& description)
    : m_domain(std::move(domain))
    , m_code(code)
{
    if (!description.empty())
        m_userInfo.set(OsLocalizedDescriptionKey, description);
}

OsError::OsError(OsPlatformError code, std::string const& description)
    : OsError(OsPlatformErrorDomain, int64_t(code), description)
{
}

OsError OsError::posix(int errnoValue, std::string const& what, std::string const& path)
{
    std::string description = what;
    if (!path.empty())
        description += " '" + path + "'";
    description += ": ";
    description += std::strerror(errnoValue);
    OsError error(OsPOSIXErrorDomain, errnoValue, description);
    if (!path.empty())
        error.m_userInfo.set(OsFilePathErrorKey, path);
    return error;
}

std::string OsError::localizedDescription() const
{
    if (auto s = m_userInfo[OsLocalizedDescriptionKey].ifString())
        return *s;
    return "The operation couldn't be completed. (" + m_domain + " error " + std::to_string(m_code) + ".)";
}

std::string OsError::description() const
{
    std::string result = m_domain + " (" + std::to_string(m_code) + "): " + localizedDescription();
    if (m_underlying)
        result += " [underlying: " + m_underlying->description() + "]";
    return result;
}

OsError& OsError::withUnderlyingError(OsError const& underlying)
{
    m_underlying = std::make_shared<OsError const>(underlying);
    return *this;
}

std::ostream& operator<<(std::ostream& out, OsError const& error)
{
    return out << error.description();
}

void OsResultAccessFailure(OsError const& error)
{
    // Reading the value of a failed result is a programming error.
    std::fprintf(stderr, "Fatal error: value of a failed OsResult read: %s\n", error.description().c_str());
    std::abort();
}
