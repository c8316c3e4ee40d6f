#pragma once

#include <string>
#include <string_view>

// The localized text of a key of the reader engine's string table "BookEPUB".
// The comment is for translators and plays no part in the look-up. A key the
// table does not have gives the key itself.
std::string bookEPUBLocalizedString(std::string_view key, std::string_view comment = {});
// The same with a default value: a key the table lacks gives the value.
std::string bookEPUBLocalizedString(std::string_view key, std::string_view value, std::string_view comment);
// The same in the table's localization that best matches one language; a
// language the table has no localization for looks the key up without
// naming one.
std::string bookEPUBLocalizedString(std::string_view key, std::string_view language, std::string_view value,
    std::string_view comment);

// Whether the process runs under the platform's test harness (the
// environment names "JWTestConfigurationFilePath"); decided once, at first use.
bool isRunningUnderTestHarness();

#include <vector>

// Fills a localized format: "%@", "%d" and "%ld" take the next argument,
// "%N$@" and "%N$d" the N-th; "%%" is a percent sign. The arguments are
// already texts.
std::string bookEPUBFormat(std::string_view format, std::vector<std::string> const& arguments);
