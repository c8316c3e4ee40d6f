#include "ScrollContainerLog.h"

#include "BELoggerExtensions.h"

OsLog const& scrollContainerLog()
{
    static OsLog const log = be_logger("UberScrollContainerView");
    return log;
}
