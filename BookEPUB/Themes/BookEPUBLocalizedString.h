#pragma once

#include <string>
#include <string_view>

// The localized text of a key of the reader engine's string table "BookEPUB".
// The comment is for translators and plays no part in the look-up. A key the
// table does not have gives the key itself.
std::string bookEPUBLocalizedString(std::string_view key, std::string_view comment = {});
