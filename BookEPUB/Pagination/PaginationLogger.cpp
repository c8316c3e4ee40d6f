#include "PaginationLogger.h"

OsLog const& PaginationLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "Pagination");
    return log;
}
