#include "OsApplicationCommandLine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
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

static bool parsePoint(std::string const& text, double& x, double& y)
{
    auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    try {
        size_t used = 0;
        x = std::stod(text.substr(0, comma), &used);
        if (used != comma)
            return false;
        std::string rest = text.substr(comma + 1);
        y = std::stod(rest, &used);
        return used == rest.size() && std::isfinite(x) && std::isfinite(y);
    } catch (...) {
        return false;
    }
}

static std::optional<std::string> checkAction(OsApplicationCommandLine::Action const& action)
{
    using Kind = OsApplicationCommandLine::Action::Kind;
    double x, y;
    switch (action.kind) {
    case Kind::Tap:
        if (!parsePoint(action.value, x, y))
            return "--tap wants X,Y, not \"" + action.value + "\"";
        break;
    case Kind::Drag: {
        auto colon = action.value.find(':');
        if (colon == std::string::npos || !parsePoint(action.value.substr(0, colon), x, y) || !parsePoint(action.value.substr(colon + 1), x, y))
            return "--drag wants X1,Y1:X2,Y2, not \"" + action.value + "\"";
        break;
    }
    case Kind::Press:
        if (action.value.empty())
            return std::string("--press wants a key");
        break;
    case Kind::Screenshot:
        if (action.value.empty())
            return std::string("--screenshot wants a file name");
        break;
    }
    return std::nullopt;
}
} // namespace OsApplicationCommandLineDetail

bool OsApplicationCommandLine::parsePointText(std::string const& text, double& x, double& y)
{
    return OsApplicationCommandLineDetail::parsePoint(text, x, y);
}

OsResult<OsApplicationCommandLine> OsApplicationCommandLine::parse(std::vector<std::string> const& arguments,
    std::vector<std::string> const& knownOptions)
{
    using namespace OsApplicationCommandLineDetail;
    OsApplicationCommandLine result;
    bool optionsEnded = false;
    for (size_t index = 0; index < arguments.size(); ++index) {
        auto const& argument = arguments[index];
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
            if (name == "stay" || name == "dump-screen" || name == "headless") {
                if (hasValue)
                    return usageError("option --" + name + " takes no value");
                (name == "stay" ? result.stay : name == "headless" ? result.headless : result.dumpScreen) = true;
                continue;
            }
            using Kind = Action::Kind;
            static std::pair<char const*, Kind> const driverOptions[] = { { "tap", Kind::Tap }, { "drag", Kind::Drag },
                { "press", Kind::Press }, { "screenshot", Kind::Screenshot } };
            auto driver = std::find_if(std::begin(driverOptions), std::end(driverOptions), [&](auto const& o) { return name == o.first; });
            if (driver != std::end(driverOptions)) {
                if (!hasValue) {
                    if (index + 1 >= arguments.size())
                        return usageError("option --" + name + " needs a value");
                    value = arguments[++index];
                }
                Action action { driver->second, value };
                if (auto problem = checkAction(action))
                    return usageError(*problem);
                result.actions.push_back(action);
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
