#include "BookEPUBLocalizedString.h"

#include <cstdlib>
#include <optional>

namespace {

// The engine ships its string table in English only so far, and there every
// text equals its key (keys with a default value are absent: their English
// text is the callers' default), so no key has a text of its own yet.
std::optional<std::string_view> englishTableText(std::string_view)
{
    return std::nullopt;
}

// The localizations the table has.
bool tableHasLocalization(std::string_view language)
{
    return language == "en" || language.starts_with("en-") || language.starts_with("en_");
}

}

std::string bookEPUBLocalizedString(std::string_view key, std::string_view)
{
    if (auto text = englishTableText(key))
        return std::string(*text);
    return std::string(key);
}

std::string bookEPUBLocalizedString(std::string_view key, std::string_view value, std::string_view)
{
    if (auto text = englishTableText(key))
        return std::string(*text);
    return std::string(value);
}

std::string bookEPUBLocalizedString(std::string_view key, std::string_view language, std::string_view value,
    std::string_view comment)
{
    // Only the English localization exists: a matching language reads it, any
    // other reads the table without naming a localization, which is the same
    // table here.
    (void)tableHasLocalization(language);
    return bookEPUBLocalizedString(key, value, comment);
}

bool isRunningUnderTestHarness()
{
    static bool const underHarness = std::getenv("JWTestConfigurationFilePath") != nullptr;
    return underHarness;
}

std::string bookEPUBFormat(std::string_view format, std::vector<std::string> const& arguments)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        std::optional<size_t> position;
        size_t digits = j;
        while (digits < format.size() && format[digits] >= '0' && format[digits] <= '9')
            ++digits;
        if (digits > j && digits < format.size() && format[digits] == '$') {
            position = size_t(std::stoul(std::string(format.substr(j, digits - j))));
            j = digits + 1;
        }
        while (j < format.size() && format[j] == 'l')
            ++j;
        if (j < format.size() && (format[j] == '@' || format[j] == 'd' || format[j] == 'u' || format[j] == 's')) {
            size_t index = position ? *position - 1 : next++;
            if (index < arguments.size())
                out += arguments[index];
            i = j;
            continue;
        }
        out += c;
    }
    return out;
}
