#include "ZCEpubParsingSupport.h"

#include "OsLog.h"
#include "OsUserDefaults.h"

#include <cstdlib>
#include <cstring>

OsLog const& ZCEpubPackageParserLog()
{
    static OsLog const log("com.kestrane.Folira", "BookEPUB");
    return log;
}

OsLog const& ZCEpubParsingLog()
{
    static OsLog const log("com.kestrane.Folira", "ZCEpubParsing");
    return log;
}

bool BEIsInternalInstall()
{
    static bool const internal = [] {
        char const* value = std::getenv("FOLIRA_INTERNAL_INSTALL");
        return value && std::strcmp(value, "1") == 0;
    }();
    return internal;
}

bool BEShouldEnableDeveloperExtrasSettings(bool flag)
{
    return flag || BEIsInternalInstall();
}

bool BEAlwaysFullParseEPUB()
{
    return OsUserDefaults::standardUserDefaults()->boolForKey("_BEAlwaysFullParse");
}
