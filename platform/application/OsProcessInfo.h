#pragma once

#include <optional>
#include <string>
#include <vector>

// What the process was started with.
class OsProcessInfo {
public:
    // The launch arguments, argument 0 (the program) included: those given
    // to OsApplicationMain, else the process's own command line.
    static std::vector<std::string> arguments();
    static void setArguments(std::vector<std::string>);
    static std::string processName();
    static int64_t processIdentifier();
    static std::optional<std::string> environmentValue(std::string const& name);
};
