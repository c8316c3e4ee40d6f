#include "BELoggerExtensions.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace BELoggerExtensionsDetail {

// Whether the hash was not yet recorded; records it.
bool recordFirstUse(size_t hash)
{
    static std::mutex mutex;
    static std::unordered_set<size_t> recorded;
    std::lock_guard lock(mutex);
    return recorded.insert(hash).second;
}

} // namespace BELoggerExtensionsDetail

OsLog be_logger(std::string_view category)
{
    return OsLog("com.kestrane.Folira.YQT", std::string(category));
}

std::optional<OsLog> loggerVerbose(OsLog const&)
{
    return std::nullopt;
}

std::optional<OsLog> loggerOnce(OsLog const& logger, std::string_view key)
{
    if (!BELoggerExtensionsDetail::recordFirstUse(std::hash<std::string_view> {}(key)))
        return std::nullopt;
    return logger;
}

std::optional<OsLog> loggerOnce(OsLog const& logger, std::optional<std::string> const& key, std::string_view function,
    int64_t line)
{
    size_t hash = key ? std::hash<std::string> {}(*key) : 0;
    hash ^= std::hash<std::string_view> {}(function);
    hash ^= std::hash<int64_t> {}(line);
    if (!BELoggerExtensionsDetail::recordFirstUse(hash))
        return std::nullopt;
    return logger;
}
