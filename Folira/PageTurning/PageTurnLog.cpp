#include "PageTurnLog.h"

std::atomic<bool> PAGETURNLOG_ENABLED { true };

OsLog const& _PageTurnLog()
{
    static OsLog const log { "com.kestrane.Folira.YQT", "PageTurn" };
    return log;
}

OsLog const& PageTurnLogger()
{
    return _PageTurnLog();
}

OsLog const& PageCurlLogger()
{
    static OsLog const log { "com.kestrane.Folira.YQT", "PageCurl" };
    return log;
}

namespace {

OsSignpostID pageTurnSignpostID()
{
    // One exclusive identifier for the log's intervals.
    return 0x5054;
}

} // namespace

void PageTurnLogSignPostBegin(std::string_view name)
{
    OsSignpost::beginInterval(_PageTurnLog(), name, pageTurnSignpostID());
}

void PageTurnLogSignPostEvent(std::string_view name)
{
    OsSignpost::event(_PageTurnLog(), name, pageTurnSignpostID());
}

void PageTurnLogSignPostEnd(std::string_view name)
{
    OsSignpost::endInterval(_PageTurnLog(), name, pageTurnSignpostID());
}
