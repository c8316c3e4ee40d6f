#pragma once

class OsLog;

// Log handles of the book-core framework: the application log and the
// signpost logs that mark launch steps for tracing tools.
OsLog const& HXIMLog();
OsLog const& HXSignpostLaunch();
OsLog const& HXSignpostPreLaunchQueue();
OsLog const& HXSignpostLibrarySetupQueue();
OsLog const& HXSignpostStartupQueue();
OsLog const& HXSignpostLibraryDataSource();
OsLog const& HXSignpostLibrary();
// Windows and their requests.
OsLog const& HXSceneLog();
// Voice-assistant requests.
OsLog const& FoliraVocenaLog();
