#pragma once

#include "OsLog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Logger helpers of the reader engine.

// A logger of subsystem "com.kestrane.Folira.YQT" with the given category.
OsLog be_logger(std::string_view category);

// The logger for verbose messages. Verbose logging is off in this system, so
// this never yields a logger and whatever a caller would write is dropped.
std::optional<OsLog> loggerVerbose(OsLog const&);

// Throttled logging: the first call with a key in the life of the process
// yields the logger itself and records the key (by its hash) in one
// process-wide set; every later call with the same key yields nothing.
std::optional<OsLog> loggerOnce(OsLog const&, std::string_view key);
// The same, keyed by the exclusive or of the hashes of an optional key (a
// missing key counts as 0), the calling operation's name and a line number.
std::optional<OsLog> loggerOnce(OsLog const&, std::optional<std::string> const& key, std::string_view function,
    int64_t line);
