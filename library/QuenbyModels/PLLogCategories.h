#pragma once

class OsLog;

// The plug-in reader module's general log category. (The EPUB parsing
// category, ZCEpubParsingLog, lives with the package parsers.)
OsLog const& PLLog();
// Annotation changes that cloud sync follows.
OsLog const& RDMobileCloudSyncAnnotationsLog();
