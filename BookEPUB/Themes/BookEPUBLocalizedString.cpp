#include "BookEPUBLocalizedString.h"

std::string bookEPUBLocalizedString(std::string_view key, std::string_view)
{
    // The engine ships its string table in English only so far, where every
    // text equals its key.
    return std::string(key);
}
