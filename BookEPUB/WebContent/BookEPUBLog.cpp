#include "BookEPUBLog.h"

OsLog const& BookEPUBLog()
{
    static OsLog const log("com.kestrane.Folira", "BookEPUB");
    return log;
}
