#include "OsApplicationCommandLine.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace OsApplicationCommandLineDetail {
// RFC 3986: a scheme is a letter followed by letters, digits, "+", "-", ".".
static bool hasScheme(std::string const& text)
{
    auto colon = text.find(':');
    if (colon == std::string::npos || colon < 2)
        return false; // one letter before ":" is no scheme worth guessing at
    if (!std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    return std::all_of(text.begin(), text.begin() + long(colon), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
}

static OsError usageError(std::string message)
{
    return OsError(OsPlatformError::InvalidArgument, message);
}
} // namespace OsApplicationCommandLineDetail

OsResult<OsApplicationCommandLine> OsApplicationCommandLine::parse(std::vector<std::string> const& arguments,
    std::vector<std::string> const& knownOptions)
{
    using namespace OsApplicationCommandLineDetail;
    OsApplicationCommandLine result;
    bool optionsEnded = false;
    for (auto const& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && !argument.empty() && argument[0] == '-') {
            if (argument == "-h" || argument == "--help") {
                result.help = true;
                continue;
            }
            if (argument.size() < 3 || argument[1] != '-')
                return usageError("unknown option " + argument);
            auto equals = argument.find('=');
            std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            bool hasValue = equals != std::string::npos;
            std::string value = hasValue ? argument.substr(equals + 1) : std::string();
            if (name == "stay" || name == "dump-screen") {
                if (hasValue)
                    return usageError("option --" + name + " takes no value");
                (name == "stay" ? result.stay : result.dumpScreen) = true;
                continue;
            }
            if (std::find(knownOptions.begin(), knownOptions.end(), name) == knownOptions.end())
                return usageError("unknown option --" + name);
            result.options.emplace_back(name, value);
            continue;
        }
        if (argument.empty())
            return usageError("an empty argument is neither a file nor a URL");
        struct stat info;
        if (::stat(argument.c_str(), &info) == 0) {
            result.items.push_back({ argument, OsURL::fileURL(argument, S_ISDIR(info.st_mode)), true });
            continue;
        }
        if (hasScheme(argument)) {
            auto url = OsURL::parse(argument);
            if (!url || !url->isValid())
                return usageError("not a valid URL: " + argument);
            result.items.push_back({ argument, *url, url->isFileURL() });
            continue;
        }
        return usageError("no such file or folder: " + argument);
    }
    return result;
}
