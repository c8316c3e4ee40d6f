#include "OsFileCoordinationRegistryPrivate.h"

#include "OsDeviceFolder.h"
#include "OsDispatch.h"
#include "OsError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OsFileCoordinationRegistryDetail {

bool related(std::string const& a, std::string const& b)
{
    if (a == b || a == "/" || b == "/")
        return true;
    auto inside = [](std::string const& inner, std::string const& outer) {
        return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
    };
    return inside(a, b) || inside(b, a);
}

bool conflict(OsFileCoordinationRegistry::Item const& a, OsFileCoordinationRegistry::Item const& b)
{
    return (a.writing || b.writing) && related(a.path, b.path);
}

// The path with oldPath replaced by newPath when it is oldPath or inside it.
bool rebase(std::string& path, std::string const& oldPath, std::string const& newPath)
{
    if (path == oldPath) {
        path = newPath;
        return true;
    }
    if (path.size() > oldPath.size() && path.compare(0, oldPath.size(), oldPath) == 0 && path[oldPath.size()] == '/') {
        path = newPath + path.substr(oldPath.size());
        return true;
    }
    return false;
}

// A stable name for a path's lock file (FNV-1a, 64 bits): the same in every
// process and build.
std::string lockName(std::string const& path)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::vector<std::string> ancestors(std::string const& path)
{
    std::vector<std::string> out;
    if (path == "/")
        return out;
    out.push_back("/");
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        out.push_back(path.substr(0, slash));
    return out;
}

void prepareFork();
void parentAfterFork();
void childAfterFork();

} // namespace OsFileCoordinationRegistryDetail

OsFileCoordinationRegistry& OsFileCoordinationRegistry::shared()
{
    static OsFileCoordinationRegistry* registry = new OsFileCoordinationRegistry;
    return *registry;
}

OsFileCoordinationRegistry::OsFileCoordinationRegistry()
{
    pthread_atfork(OsFileCoordinationRegistryDetail::prepareFork, OsFileCoordinationRegistryDetail::parentAfterFork,
        OsFileCoordinationRegistryDetail::childAfterFork);
}

namespace OsFileCoordinationRegistryDetail {

// A fork while another thread holds the registry's lock would leave the
// child with a lock nobody releases: hold it across the fork.
void prepareFork()
{
    OsFileCoordinationRegistry::shared().lockForFork();
}

void parentAfterFork()
{
    OsFileCoordinationRegistry::shared().unlockAfterFork();
}

void childAfterFork()
{
    OsFileCoordinationRegistry::shared().unlockAfterFork();
    OsFileCoordinationRegistry::shared().resetAfterFork();
}

} // namespace OsFileCoordinationRegistryDetail

void OsFileCoordinationRegistry::lockForFork()
{
    m_lock.lock();
}

void OsFileCoordinationRegistry::unlockAfterFork()
{
    m_lock.unlock();
}

void OsFileCoordinationRegistry::resetAfterFork()
{
    std::lock_guard guard(m_lock);
    // The parent keeps its own descriptors and locks; closing the child's
    // copies releases nothing the parent holds.
    for (auto& [path, file] : m_lockFiles) {
        if (file.fd >= 0)
            ::close(file.fd);
    }
    m_lockFiles.clear();
    m_heldLockFiles.clear();
    m_requests.clear();
}

bool OsFileCoordinationRegistry::threadHoldsClaim(std::thread::id thread) const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [&](Request const& r) { return r.granted && r.thread == thread; });
}

bool OsFileCoordinationRegistry::grantable(Request const& request) const
{
    bool nested = threadHoldsClaim(request.thread);
    for (auto const& other : m_requests) {
        if (other.token == request.token || other.thread == request.thread)
            continue;
        if (!other.granted && (nested || other.sequence > request.sequence))
            continue;
        for (auto const& a : request.items) {
            for (auto const& b : other.items) {
                if (OsFileCoordinationRegistryDetail::conflict(a, b))
                    return false;
            }
        }
    }
    return true;
}

OsResult<uint64_t> OsFileCoordinationRegistry::acquire(std::vector<Item> items, OsFileCoordinator const* coordinator)
{
    std::unique_lock lock(m_lock);
    Request request;
    request.token = m_nextToken++;
    request.sequence = m_nextSequence++;
    request.items = std::move(items);
    request.thread = std::this_thread::get_id();
    request.coordinator = coordinator;
    uint64_t token = request.token;
    m_requests.push_back(std::move(request));
    auto find = [&]() -> Request& {
        return *std::find_if(m_requests.begin(), m_requests.end(), [&](Request const& r) { return r.token == token; });
    };
    if (!grantable(find())) {
        OsBlockingScope blocking;
        m_changed.wait(lock, [&] {
            auto& r = find();
            return r.cancelled || grantable(r);
        });
    }
    auto& r = find();
    if (r.cancelled) {
        m_requests.erase(std::find_if(m_requests.begin(), m_requests.end(), [&](Request const& q) { return q.token == token; }));
        m_changed.notify_all();
        return OsError(OsPlatformError::Cancelled, "file coordination was cancelled");
    }
    r.granted = true;
    return token;
}

std::vector<OsFileCoordinationRegistry::Item> OsFileCoordinationRegistry::granted(uint64_t token)
{
    std::lock_guard guard(m_lock);
    for (auto const& r : m_requests) {
        if (r.token == token)
            return r.items;
    }
    return {};
}

void OsFileCoordinationRegistry::release(uint64_t token)
{
    std::lock_guard guard(m_lock);
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(), [&](Request const& r) { return r.token == token; }),
        m_requests.end());
    m_changed.notify_all();
}

void OsFileCoordinationRegistry::cancel(OsFileCoordinator const* coordinator)
{
    std::lock_guard guard(m_lock);
    for (auto& r : m_requests) {
        if (r.coordinator == coordinator && !r.granted)
            r.cancelled = true;
    }
    ++m_cancelGenerations[coordinator];
    m_changed.notify_all();
}

void OsFileCoordinationRegistry::forget(OsFileCoordinator const* coordinator)
{
    std::lock_guard guard(m_lock);
    m_cancelGenerations.erase(coordinator);
}

void OsFileCoordinationRegistry::itemDidMove(std::string const& oldPath, std::string const& newPath)
{
    std::lock_guard guard(m_lock);
    for (auto& r : m_requests) {
        if (r.granted)
            continue;
        for (auto& item : r.items)
            OsFileCoordinationRegistryDetail::rebase(item.path, oldPath, newPath);
    }
    m_changed.notify_all();
}

size_t OsFileCoordinationRegistry::waitingCount() const
{
    std::lock_guard guard(m_lock);
    return size_t(std::count_if(m_requests.begin(), m_requests.end(), [](Request const& r) { return !r.granted; }));
}

OsResult<uint64_t> OsFileCoordinationRegistry::acquireLockFiles(std::vector<Item> const& items, OsFileCoordinator const* coordinator)
{
    using namespace OsFileCoordinationRegistryDetail;
    std::string folder = OsDeviceFolder::temporaryPath() + "/.coordination";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return OsError::posix(errno, "cannot create the file-coordination folder", folder);

    // Per path two lock files: ".m" claims the item itself (shared by
    // readers and by claims inside it, exclusive for a writer), ".s" the
    // items inside it (exclusive for a writer of anything inside, shared for
    // a reader of the folder itself), so that a writer inside a folder and
    // a reader of the whole folder exclude one another too.
    std::map<std::string, int> modes;
    auto need = [&](std::string const& path, char kind, int mode) {
        auto& m = modes[folder + "/" + lockName(path) + "." + kind];
        m = std::max(m, mode);
    };
    for (auto const& item : items) {
        for (auto const& ancestor : ancestors(item.path)) {
            need(ancestor, 'm', 1);
            if (item.writing)
                need(ancestor, 's', 2);
        }
        need(item.path, 'm', item.writing ? 2 : 1);
        struct stat info;
        if (!item.writing && ::stat(item.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            need(item.path, 's', 1);
    }

    uint64_t token;
    {
        std::lock_guard guard(m_lock);
        token = m_nextToken++;
        m_heldLockFiles[token];
    }
    // In one global order (the map's), so that two processes claiming
    // overlapping sets never wait for each other in a cycle.
    for (auto const& [path, mode] : modes) {
        auto status = lockFile(path, mode, coordinator);
        if (!status) {
            releaseLockFiles(token);
            return status.error();
        }
        std::lock_guard guard(m_lock);
        m_heldLockFiles[token].push_back(path);
    }
    return token;
}

void OsFileCoordinationRegistry::releaseLockFiles(uint64_t token)
{
    std::vector<std::string> paths;
    {
        std::lock_guard guard(m_lock);
        auto it = m_heldLockFiles.find(token);
        if (it == m_heldLockFiles.end())
            return;
        paths = std::move(it->second);
        m_heldLockFiles.erase(it);
    }
    for (auto const& path : paths)
        unlockFile(path);
}

OsStatus OsFileCoordinationRegistry::lockFile(std::string const& path, int mode, OsFileCoordinator const* coordinator)
{
    std::unique_lock lock(m_lock);
    uint64_t generation = m_cancelGenerations[coordinator];
    while (true) {
        auto& file = m_lockFiles[path];
        if (file.acquiring) {
            OsBlockingScope blocking;
            m_changed.wait(lock);
            continue;
        }
        if (file.heldMode >= mode) {
            ++file.holders;
            return {};
        }
        if (file.fd < 0) {
            file.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (file.fd < 0) {
                int error = errno;
                if (file.holders == 0)
                    m_lockFiles.erase(path);
                return OsError::posix(error, "cannot open the file-coordination lock", path);
            }
        }
        file.acquiring = true;
        int fd = file.fd;
        lock.unlock();

        // Another process may hold it: poll, so that cancel() is heard.
        int result = 0;
        int error = 0;
        {
            OsBlockingScope blocking;
            auto pause = std::chrono::milliseconds(1);
            while (true) {
                result = ::flock(fd, (mode == 2 ? LOCK_EX : LOCK_SH) | LOCK_NB);
                if (result == 0)
                    break;
                error = errno;
                if (error != EWOULDBLOCK && error != EINTR)
                    break;
                if (isCancelled(coordinator, generation)) {
                    error = ECANCELED;
                    break;
                }
                std::this_thread::sleep_for(pause);
                pause = std::min(pause * 2, std::chrono::milliseconds(20));
            }
        }

        lock.lock();
        auto& after = m_lockFiles[path];
        after.acquiring = false;
        m_changed.notify_all();
        if (result != 0) {
            if (after.holders == 0) {
                ::close(after.fd);
                m_lockFiles.erase(path);
            }
            if (error == ECANCELED)
                return OsError(OsPlatformError::Cancelled, "file coordination was cancelled");
            return OsError::posix(error, "cannot lock the file-coordination lock", path);
        }
        after.heldMode = mode;
        ++after.holders;
        return {};
    }
}

void OsFileCoordinationRegistry::unlockFile(std::string const& path)
{
    std::lock_guard guard(m_lock);
    auto it = m_lockFiles.find(path);
    if (it == m_lockFiles.end())
        return;
    if (--it->second.holders > 0)
        return;
    if (it->second.acquiring)
        return; // the acquiring thread takes it over
    ::flock(it->second.fd, LOCK_UN);
    ::close(it->second.fd);
    m_lockFiles.erase(it);
    m_changed.notify_all();
}

bool OsFileCoordinationRegistry::isCancelled(OsFileCoordinator const* coordinator, uint64_t sinceGeneration) const
{
    std::lock_guard guard(m_lock);
    auto it = m_cancelGenerations.find(coordinator);
    return it != m_cancelGenerations.end() && it->second != sinceGeneration;
}

void OsFileCoordinationRegistry::addPresenter(std::shared_ptr<OsFilePresenter> const& presenter)
{
    if (!presenter)
        return;
    std::lock_guard guard(m_lock);
    for (auto const& [identity, weak] : m_presenters) {
        if (identity == presenter.get() && !weak.expired())
            return;
    }
    m_presenters.emplace_back(presenter.get(), presenter);
}

void OsFileCoordinationRegistry::removePresenter(OsFilePresenter const* presenter)
{
    std::lock_guard guard(m_lock);
    m_presenters.erase(std::remove_if(m_presenters.begin(), m_presenters.end(),
                           [&](auto const& entry) { return entry.first == presenter || entry.second.expired(); }),
        m_presenters.end());
}

std::vector<std::shared_ptr<OsFilePresenter>> OsFileCoordinationRegistry::presenters()
{
    std::lock_guard guard(m_lock);
    std::vector<std::shared_ptr<OsFilePresenter>> out;
    for (auto const& [identity, weak] : m_presenters) {
        if (auto presenter = weak.lock())
            out.push_back(std::move(presenter));
    }
    return out;
}
