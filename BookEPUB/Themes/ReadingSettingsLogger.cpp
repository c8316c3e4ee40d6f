#include "ReadingSettingsLogger.h"

#include "OsLog.h"

OsLog const& readingSettingsLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "BookReadingSettings");
    return log;
}
