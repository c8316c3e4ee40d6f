#pragma once

#include "OsURL.h"

#include <cstdint>

// Access to a file handed over from outside the application (a security-
// scoped URL). This platform grants access to every file URL, but callers
// still pair every successful start with one stop: the counts below let
// tests check that no access is left open.
//
// Starting answers false for a URL that is not a file URL; such a start must
// not be stopped.
bool OsURLStartAccessingSecurityScopedResource(OsURL const&);
void OsURLStopAccessingSecurityScopedResource(OsURL const&);

// Accesses started and not yet stopped, over the whole process.
int64_t OsSecurityScopedAccessOutstandingCount();
// Stops that had no start to match (each is also logged as a fault).
int64_t OsSecurityScopedAccessUnbalancedStopCount();

// Holds access to a URL for a scope; stops it on leaving when it started.
class OsSecurityScopedAccessScope {
public:
    explicit OsSecurityScopedAccessScope(OsURL url)
        : m_url(std::move(url))
        , m_started(OsURLStartAccessingSecurityScopedResource(m_url))
    {
    }
    ~OsSecurityScopedAccessScope()
    {
        if (m_started)
            OsURLStopAccessingSecurityScopedResource(m_url);
    }
    OsSecurityScopedAccessScope(OsSecurityScopedAccessScope const&) = delete;
    OsSecurityScopedAccessScope& operator=(OsSecurityScopedAccessScope const&) = delete;

    bool started() const { return m_started; }

private:
    OsURL m_url;
    bool m_started;
};
