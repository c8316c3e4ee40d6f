#include "HXAssertionReporting.h"

#include "OsDispatch.h"
#include "OsLog.h"

void HXReportAssertionFailureWithMessage(char const* file, int line, char const* function, char const* condition,
    std::string const& message)
{
    OsReportAssertionFailure(file, line, function, condition, message);
}

bool HXCheckMainThread(char const* file, int line, char const* function)
{
    if (OsDispatchQueue::isMainThread())
        return true;
    HXReportAssertionFailureWithMessage(file, line, function, "[OsThread isMainThread]", OsMainThreadMessage);
    return false;
}
