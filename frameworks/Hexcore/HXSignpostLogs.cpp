#include "HXSignpostLogs.h"

#include "OsLog.h"

OsLog const& HXIMLog()
{
    static OsLog const log("com.kestrane.Folira", "Hexcore");
    return log;
}

OsLog const& HXSignpostLaunch()
{
    static OsLog const log("com.kestrane.Folira", "Launch");
    return log;
}

OsLog const& HXSignpostPreLaunchQueue()
{
    static OsLog const log("com.kestrane.Folira", "PreLaunchQueue");
    return log;
}

OsLog const& HXSignpostLibrarySetupQueue()
{
    static OsLog const log("com.kestrane.Folira", "LibrarySetupQueue");
    return log;
}

OsLog const& HXSignpostStartupQueue()
{
    static OsLog const log("com.kestrane.Folira", "StartupQueue");
    return log;
}

OsLog const& HXSignpostLibraryDataSource()
{
    static OsLog const log("com.kestrane.Folira", "LibraryDataSource");
    return log;
}

OsLog const& HXSignpostLibrary()
{
    static OsLog const log("com.kestrane.Folira", "Library");
    return log;
}

OsLog const& HXSceneLog()
{
    static OsLog const log("com.kestrane.Folira", "Scene");
    return log;
}

OsLog const& FoliraVocenaLog()
{
    static OsLog const log("com.kestrane.Folira", "Vocena");
    return log;
}
