#pragma once

class OsLog;

// Log of the package parsers (subsystem "com.kestrane.Folira", category
// "BookEPUB").
OsLog const& ZCEpubPackageParserLog();
// Log of the book parsers (category "ZCEpubParsing").
OsLog const& ZCEpubParsingLog();

// Process switches. This platform has no internal-install device property,
// so an install counts as internal only when FOLIRA_INTERNAL_INSTALL is "1".
bool BEIsInternalInstall();
bool BEShouldEnableDeveloperExtrasSettings(bool flag);
// The boolean standard default "_BEAlwaysFullParse".
bool BEAlwaysFullParseEPUB();
