#include "OsSecurityScopedAccess.h"

#include "OsLog.h"

#include <map>
#include <mutex>
#include <string>

namespace OsSecurityScopedAccessDetail {
struct Ledger {
    std::mutex lock;
    // Per URL, so that a stop for another URL than the one started is caught.
    std::map<std::string, int64_t> open;
    int64_t outstanding { 0 };
    int64_t unbalancedStops { 0 };
};

Ledger& ledger()
{
    static Ledger ledger;
    return ledger;
}

OsLog const& log()
{
    static OsLog const log("com.kestrane.platform", "SecurityScopedAccess");
    return log;
}
}

bool OsURLStartAccessingSecurityScopedResource(OsURL const& url)
{
    if (!url.isFileURL() || url.filePath().empty())
        return false;
    auto& ledger = OsSecurityScopedAccessDetail::ledger();
    std::lock_guard lock(ledger.lock);
    ++ledger.open[url.filePath()];
    ++ledger.outstanding;
    return true;
}

void OsURLStopAccessingSecurityScopedResource(OsURL const& url)
{
    auto& ledger = OsSecurityScopedAccessDetail::ledger();
    std::unique_lock lock(ledger.lock);
    auto found = ledger.open.find(url.filePath());
    if (found == ledger.open.end()) {
        ++ledger.unbalancedStops;
        lock.unlock();
        OsSecurityScopedAccessDetail::log().fault("Stopped access to {} that was not started", OsPrivate(url.absoluteString()));
        return;
    }
    if (--found->second == 0)
        ledger.open.erase(found);
    --ledger.outstanding;
}

int64_t OsSecurityScopedAccessOutstandingCount()
{
    auto& ledger = OsSecurityScopedAccessDetail::ledger();
    std::lock_guard lock(ledger.lock);
    return ledger.outstanding;
}

int64_t OsSecurityScopedAccessUnbalancedStopCount()
{
    auto& ledger = OsSecurityScopedAccessDetail::ledger();
    std::lock_guard lock(ledger.lock);
    return ledger.unbalancedStops;
}
