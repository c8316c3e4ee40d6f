#include "OsLog.h"

#include "OsBase64.h"
#include "OsClock.h"
#include "OsDigest.h"
#include "OsDispatch.h"
#include "OsUUID.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace OsLogImpl {

// The shared state of logging. Created on first use and never destroyed, so
// that objects logging from static constructors or destructors find it.
struct State {
    std::mutex mutex;
    std::vector<OsLogEntry> ring; // circular once full
    size_t next { 0 };
    std::atomic<int> standardErrorLevel { int(OsLogLevel::Default) };
    std::shared_ptr<std::function<void(OsLogEntry const&)>> observer;

    std::mutex signpostMutex;
    std::vector<OsSignpostRecord> signposts;
    size_t nextSignpost { 0 };

    std::once_flag saltOnce;
    OsData salt;
};

State& state()
{
    static State* instance = new State;
    return *instance;
}

std::atomic<uint64_t> assertionFailures { 0 };
std::atomic<uint64_t> nextSignpostID { 1 };

template<class T> void appendToRing(std::vector<T>& ring, size_t& next, T&& entry)
{
    if (ring.size() < OsLogStore::capacity) {
        ring.push_back(std::move(entry));
        return;
    }
    ring[next] = std::move(entry);
    next = (next + 1) % OsLogStore::capacity;
}

template<class T> std::vector<T> ringInOrder(std::vector<T> const& ring, size_t next)
{
    std::vector<T> out;
    out.reserve(ring.size());
    for (size_t i = 0; i < ring.size(); ++i)
        out.push_back(ring[(next + i) % ring.size()]);
    return out;
}

// A per-process random salt: equal values give equal masks within a run, so
// lines can be correlated, but the mask cannot be reversed by hashing guesses
// offline with a salt known in advance.
std::string hashMask(std::string const& text)
{
    auto& s = state();
    std::call_once(s.saltOnce, [&] { s.salt = OsRandomBytes(16); });
    OsDigester digester(OsDigestAlgorithm::SHA256);
    digester.update(s.salt);
    digester.update(text);
    auto digest = digester.finish();
    digest.resize(16);
    return "<mask.hash: '" + OsBase64Encode(digest) + "'>";
}

std::string timestampText(double unixSeconds)
{
    double whole = std::floor(unixSeconds);
    auto micros = int((unixSeconds - whole) * 1e6);
    std::time_t t = std::time_t(whole);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    std::snprintf(buffer + n, sizeof buffer - n, ".%06d+0000", std::min(micros, 999999));
    return buffer;
}

void writeStandardError(OsLogEntry const& entry)
{
    std::string line = timestampText(entry.timestamp);
    line += ' ';
    line += program_invocation_short_name;
    line += '[' + std::to_string(getpid()) + ':' + std::to_string(gettid()) + "] <";
    line += OsLogLevelName(entry.level);
    line += "> ";
    if (!entry.subsystem.empty())
        line += entry.subsystem + '/';
    if (!entry.subsystem.empty() || !entry.category.empty())
        line += entry.category + ": ";
    line += entry.message;
    line += '\n';
    // One write per line, so lines of concurrent threads never interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace OsLogImpl

char const* OsLogLevelName(OsLogLevel level)
{
    switch (level) {
    case OsLogLevel::Debug: return "Debug";
    case OsLogLevel::Info: return "Info";
    case OsLogLevel::Default: return "Default";
    case OsLogLevel::Error: return "Error";
    case OsLogLevel::Fault: return "Fault";
    }
    return "Default";
}

struct OsLog::Names {
    std::string subsystem;
    std::string category;
};

namespace OsLogImpl {
// Name pairs are interned once and never freed: handles only point at them.
OsLog::Names const* internNames(std::string subsystem, std::string category)
{
    static auto* mutex = new std::mutex;
    static auto* table = new std::map<std::pair<std::string, std::string>, OsLog::Names const*>;
    std::lock_guard lock(*mutex);
    auto key = std::make_pair(std::move(subsystem), std::move(category));
    auto found = table->find(key);
    if (found != table->end())
        return found->second;
    auto* names = new OsLog::Names { key.first, key.second };
    table->emplace(std::move(key), names);
    return names;
}
}

OsLog::OsLog(std::string subsystem, std::string category)
    : m_names(OsLogImpl::internNames(std::move(subsystem), std::move(category)))
{
}

std::string const& OsLog::subsystem() const
{
    return m_names->subsystem;
}

std::string const& OsLog::category() const
{
    return m_names->category;
}

OsLog const& OsLog::defaultLog()
{
    static OsLog const* log = new OsLog("", "");
    return *log;
}

std::string OsLog::format(std::string_view format, std::vector<OsLogArgument> const& arguments)
{
    std::string out;
    out.reserve(format.size() + 16 * arguments.size());
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{' && i + 1 < format.size() && format[i + 1] == '}' && next < arguments.size()) {
            auto const& argument = arguments[next++];
            switch (argument.privacy) {
            case OsLogPrivacy::Public: out += argument.text; break;
            case OsLogPrivacy::Private: out += "<private>"; break;
            case OsLogPrivacy::Hash: out += OsLogImpl::hashMask(argument.text); break;
            }
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

void OsLog::emit(OsLogLevel level, std::string_view formatText, std::vector<OsLogArgument> const& arguments) const
{
    OsLogEntry entry { OsClock::unixNow(), level, m_names->subsystem, m_names->category, format(formatText, arguments) };
    auto& s = OsLogImpl::state();
    if (int(level) >= s.standardErrorLevel.load(std::memory_order_relaxed))
        OsLogImpl::writeStandardError(entry);
    std::shared_ptr<std::function<void(OsLogEntry const&)>> observer;
    {
        std::lock_guard lock(s.mutex);
        observer = s.observer;
        if (observer)
            OsLogImpl::appendToRing(s.ring, s.next, OsLogEntry(entry));
        else
            OsLogImpl::appendToRing(s.ring, s.next, std::move(entry));
    }
    // Outside the lock: an observer may log in turn.
    if (observer)
        (*observer)(entry);
}

std::vector<OsLogEntry> OsLogStore::entries()
{
    auto& s = OsLogImpl::state();
    std::lock_guard lock(s.mutex);
    return OsLogImpl::ringInOrder(s.ring, s.next);
}

std::vector<OsLogEntry> OsLogStore::find(std::string_view text, std::string_view category)
{
    std::vector<OsLogEntry> found;
    for (auto& entry : entries()) {
        if (entry.message.find(text) != std::string::npos && (category.empty() || entry.category == category))
            found.push_back(std::move(entry));
    }
    return found;
}

void OsLogStore::clear()
{
    auto& s = OsLogImpl::state();
    std::lock_guard lock(s.mutex);
    s.ring.clear();
    s.next = 0;
}

void OsLogStore::setStandardErrorLevel(OsLogLevel level)
{
    OsLogImpl::state().standardErrorLevel = int(level);
}

OsLogLevel OsLogStore::standardErrorLevel()
{
    return OsLogLevel(OsLogImpl::state().standardErrorLevel.load());
}

void OsLogStore::setObserver(std::function<void(OsLogEntry const&)> observer)
{
    auto& s = OsLogImpl::state();
    auto shared = observer ? std::make_shared<std::function<void(OsLogEntry const&)>>(std::move(observer)) : nullptr;
    std::lock_guard lock(s.mutex);
    s.observer = std::move(shared);
}

// ---- Signposts and trace points ----------------------------------------------

namespace OsLogImpl {
void record(OsSignpostRecord::Kind kind, OsLog const* log, std::string_view name, OsSignpostID identifier,
    std::string_view message, uint64_t code = 0, uint64_t a1 = 0, uint64_t a2 = 0, uint64_t a3 = 0, uint64_t a4 = 0)
{
    OsSignpostRecord record {
        kind,
        log ? log->subsystem() : std::string(),
        log ? log->category() : std::string(),
        std::string(name),
        identifier,
        code,
        { a1, a2, a3, a4 },
        OsClock::unixNow(),
        std::string(message),
    };
    auto& s = state();
    std::lock_guard lock(s.signpostMutex);
    appendToRing(s.signposts, s.nextSignpost, std::move(record));
}
} // namespace OsLogImpl

OsSignpostID OsSignpost::makeID()
{
    return OsLogImpl::nextSignpostID.fetch_add(1, std::memory_order_relaxed);
}

void OsSignpost::beginInterval(OsLog const& log, std::string_view name, OsSignpostID identifier, std::string_view message)
{
    OsLogImpl::record(OsSignpostRecord::Kind::IntervalBegin, &log, name, identifier, message);
}

void OsSignpost::endInterval(OsLog const& log, std::string_view name, OsSignpostID identifier, std::string_view message)
{
    OsLogImpl::record(OsSignpostRecord::Kind::IntervalEnd, &log, name, identifier, message);
}

void OsSignpost::event(OsLog const& log, std::string_view name, OsSignpostID identifier, std::string_view message)
{
    OsLogImpl::record(OsSignpostRecord::Kind::Event, &log, name, identifier, message);
}

void OsSignpost::tracePoint(uint64_t code, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4)
{
    OsLogImpl::record(OsSignpostRecord::Kind::TracePoint, nullptr, {}, 0, {}, code, a1, a2, a3, a4);
}

std::vector<OsSignpostRecord> OsSignpost::records()
{
    auto& s = OsLogImpl::state();
    std::lock_guard lock(s.signpostMutex);
    return OsLogImpl::ringInOrder(s.signposts, s.nextSignpost);
}

void OsSignpost::clearRecords()
{
    auto& s = OsLogImpl::state();
    std::lock_guard lock(s.signpostMutex);
    s.signposts.clear();
    s.nextSignpost = 0;
}

// ---- Assertions and fatal errors -------------------------------------------------

namespace OsLogImpl {
OsLog const& assertionLog()
{
    static OsLog const* log = new OsLog("", "Assertions");
    return *log;
}
char const* orEmpty(char const* text)
{
    return text ? text : "";
}
} // namespace OsLogImpl

void OsReportAssertionFailure(char const* file, int line, char const* function, char const* condition,
    std::string const& message)
{
    OsLogImpl::assertionFailures.fetch_add(1, std::memory_order_relaxed);
    // Source locations and the developer's message are not user data.
    OsLogImpl::assertionLog().fault("Assertion failure: {} in {} at {}:{}: {}", OsPublic(OsLogImpl::orEmpty(condition)),
        OsPublic(OsLogImpl::orEmpty(function)), OsPublic(OsLogImpl::orEmpty(file)), line, OsPublic(message));
}

uint64_t OsAssertionFailureCount()
{
    return OsLogImpl::assertionFailures.load();
}

bool OsCheckMainThread(char const* file, int line, char const* function)
{
    if (OsDispatchQueue::isMainThread())
        return true;
    OsReportAssertionFailure(file, line, function, "isMainThread", OsMainThreadMessage);
    return false;
}

void OsFatalError(char const* file, int line, std::string const& message)
{
    OsLogImpl::assertionLog().fault("Fatal error: {} at {}:{}", OsPublic(message), OsPublic(OsLogImpl::orEmpty(file)), line);
    std::fflush(stderr);
    std::abort();
}
