#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

enum class OsLogLevel { Debug = 0, Info = 1, Default = 2, Error = 3, Fault = 4 };
char const* OsLogLevelName(OsLogLevel);

// Privacy of a formatted value. Scalars (numbers, booleans) are public by
// default; strings and everything else are private unless marked public.
// Private values print as "<private>"; hashed ones as a stable mask
// "<mask.hash: 'XXXX'>" that lets lines be correlated without the value.
enum class OsLogPrivacy { Public, Private, Hash };

struct OsLogArgument {
    std::string text;
    OsLogPrivacy privacy;
};

template<class T> struct OsLogMarked {
    T const& value;
    OsLogPrivacy privacy;
};
template<class T> OsLogMarked<T> OsPublic(T const& v) { return { v, OsLogPrivacy::Public }; }
template<class T> OsLogMarked<T> OsPrivate(T const& v) { return { v, OsLogPrivacy::Private }; }
template<class T> OsLogMarked<T> OsHashed(T const& v) { return { v, OsLogPrivacy::Hash }; }

namespace OsLogDetail {
template<class T> std::string toText(T const& v)
{
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "YES" : "NO";
    } else if constexpr (std::is_same_v<T, char const*> || std::is_same_v<T, char*>) {
        return v ? std::string(v) : std::string("(null)");
    } else if constexpr (std::is_convertible_v<T const&, std::string_view>) {
        return std::string(std::string_view(v));
    } else {
        std::ostringstream out;
        out << v;
        return out.str();
    }
}
template<class T> OsLogArgument argument(T const& v)
{
    constexpr bool scalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;
    if constexpr (std::is_enum_v<T>)
        return { std::to_string(static_cast<std::underlying_type_t<T>>(v)), OsLogPrivacy::Public };
    else
        return { toText(v), scalar ? OsLogPrivacy::Public : OsLogPrivacy::Private };
}
template<class T> OsLogArgument argument(OsLogMarked<T> const& marked)
{
    return { argument(marked.value).text, marked.privacy };
}
} // namespace OsLogDetail

// One entry of the in-memory ring buffer that tests read back.
struct OsLogEntry {
    double timestamp;       // OsClock::unixNow()
    OsLogLevel level;
    std::string subsystem;
    std::string category;
    std::string message;    // as printed: private values redacted
};

// A log handle by subsystem and category. Messages use "{}" placeholders,
// filled in order by the arguments. Lines at Default level and above go to
// standard error; every line goes to the ring buffer.
//
// A handle only points at an interned, never-freed name pair, so it is
// trivially destructible: a function-local `static OsLog` is never torn down
// at exit, and worker threads that still log while the process's statics are
// being destroyed keep a valid handle.
class OsLog {
public:
    OsLog(std::string subsystem, std::string category);
    static OsLog const& defaultLog();

    std::string const& subsystem() const;
    std::string const& category() const;

    template<class... Args> void log(OsLogLevel level, std::string_view format, Args const&... args) const
    {
        emit(level, format, { OsLogDetail::argument(args)... });
    }
    template<class... Args> void debug(std::string_view f, Args const&... a) const { log(OsLogLevel::Debug, f, a...); }
    template<class... Args> void info(std::string_view f, Args const&... a) const { log(OsLogLevel::Info, f, a...); }
    template<class... Args> void notice(std::string_view f, Args const&... a) const { log(OsLogLevel::Default, f, a...); }
    template<class... Args> void error(std::string_view f, Args const&... a) const { log(OsLogLevel::Error, f, a...); }
    template<class... Args> void fault(std::string_view f, Args const&... a) const { log(OsLogLevel::Fault, f, a...); }

    void emit(OsLogLevel, std::string_view format, std::vector<OsLogArgument> const&) const;

    // Formats without logging (private values redacted), for descriptions.
    static std::string format(std::string_view format, std::vector<OsLogArgument> const&);

    struct Names;

private:
    Names const* m_names;
};
static_assert(std::is_trivially_destructible_v<OsLog>, "log handles must survive static teardown");

// The ring buffer (the last OsLogStore::capacity entries of this process) and
// the standard-error threshold.
struct OsLogStore {
    static constexpr size_t capacity = 4096;
    static std::vector<OsLogEntry> entries();
    // Entries whose message contains the text (and, when given, of one category).
    static std::vector<OsLogEntry> find(std::string_view text, std::string_view category = {});
    static void clear();
    static void setStandardErrorLevel(OsLogLevel); // default: Default
    static OsLogLevel standardErrorLevel();
    // Extra sink (the host may tee to a file); called for every entry.
    static void setObserver(std::function<void(OsLogEntry const&)>);
};

// Signposts: named intervals and events on a log, and kernel-style trace
// points with a code and four arguments. Both are recorded so tests can read
// them back.
using OsSignpostID = uint64_t;
struct OsSignpostRecord {
    enum class Kind { IntervalBegin, IntervalEnd, Event, TracePoint };
    Kind kind;
    std::string subsystem;
    std::string category;
    std::string name;
    OsSignpostID identifier;
    uint64_t code;              // trace points
    uint64_t arguments[4];      // trace points
    double timestamp;
    std::string message;
};

class OsSignpost {
public:
    static OsSignpostID makeID();
    static void beginInterval(OsLog const&, std::string_view name, OsSignpostID = 0, std::string_view message = {});
    static void endInterval(OsLog const&, std::string_view name, OsSignpostID = 0, std::string_view message = {});
    static void event(OsLog const&, std::string_view name, OsSignpostID = 0, std::string_view message = {});
    static void tracePoint(uint64_t code, uint64_t a1 = 0, uint64_t a2 = 0, uint64_t a3 = 0, uint64_t a4 = 0);

    static std::vector<OsSignpostRecord> records();
    static void clearRecords();
};

// Non-fatal assertion report: logs file, line, function, condition and
// message at fault level and returns; the program goes on.
void OsReportAssertionFailure(char const* file, int line, char const* function, char const* condition,
    std::string const& message);
// Number of reports so far in this process, for tests.
uint64_t OsAssertionFailureCount();

inline constexpr char const* OsMainThreadMessage = "This operation must only be performed on the main thread!";
// Reports OsMainThreadMessage when not on the main thread; returns whether on it.
bool OsCheckMainThread(char const* file, int line, char const* function);

[[noreturn]] void OsFatalError(char const* file, int line, std::string const& message);

#define OS_ASSERT_NONFATAL(condition, message) \
    do { \
        if (!(condition)) \
            OsReportAssertionFailure(__FILE__, __LINE__, __func__, #condition, (message)); \
    } while (0)
#define OS_ASSERT_MAIN_THREAD() OsCheckMainThread(__FILE__, __LINE__, __func__)
#define OS_FATAL(message) OsFatalError(__FILE__, __LINE__, (message))
