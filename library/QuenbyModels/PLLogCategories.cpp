#include "PLLogCategories.h"

#include "OsLog.h"

OsLog const& PLLog()
{
    static OsLog log("com.kestrane.Folira", "PLBookPlugins");
    return log;
}

OsLog const& RDMobileCloudSyncAnnotationsLog()
{
    static OsLog log("com.kestrane.Folira", "MobileCloudSyncAnnotations");
    return log;
}
