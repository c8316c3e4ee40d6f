#include "OsProcessInfo.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace OsProcessInfoDetail {
struct State {
    std::mutex lock;
    std::optional<std::vector<std::string>> arguments;
};
static State& state()
{
    static State state;
    return state;
}

static std::vector<std::string> commandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            arguments.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < bytes.size())
        arguments.push_back(bytes.substr(start));
    return arguments;
}
} // namespace OsProcessInfoDetail

std::vector<std::string> OsProcessInfo::arguments()
{
    auto& state = OsProcessInfoDetail::state();
    std::lock_guard lock(state.lock);
    if (!state.arguments)
        state.arguments = OsProcessInfoDetail::commandLine();
    return *state.arguments;
}

void OsProcessInfo::setArguments(std::vector<std::string> arguments)
{
    auto& state = OsProcessInfoDetail::state();
    std::lock_guard lock(state.lock);
    state.arguments = std::move(arguments);
}

std::string OsProcessInfo::processName()
{
    auto arguments = OsProcessInfo::arguments();
    if (arguments.empty())
        return {};
    auto const& path = arguments.front();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int64_t OsProcessInfo::processIdentifier()
{
    return int64_t(getpid());
}

std::optional<std::string> OsProcessInfo::environmentValue(std::string const& name)
{
    if (char const* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}
