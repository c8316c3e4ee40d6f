#pragma once

class OsLog;

// The reading-settings code's shared log category "BookReadingSettings".
OsLog const& readingSettingsLogger();
