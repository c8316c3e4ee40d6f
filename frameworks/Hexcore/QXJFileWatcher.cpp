#include "QXJFileWatcher.h"

#include "OsDispatch.h"
#include "OsOperationQueue.h"

#include <filesystem>
#include <optional>
#include <system_error>

struct QXJFileWatcher::Watch {
    std::string path;
    std::shared_ptr<OsOperationQueue> queue;
    Block block;
    // What the file looked like at the last look: nothing when absent.
    std::optional<std::pair<std::filesystem::file_time_type, uintmax_t>> seen;
};

namespace {
std::optional<std::pair<std::filesystem::file_time_type, uintmax_t>> qxjLookAt(std::string const& path)
{
    std::error_code error;
    auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    auto size = std::filesystem::file_size(path, error);
    return std::pair { time, error ? uintmax_t(0) : size };
}

OsDispatchQueueRef qxjWatcherQueue()
{
    static auto* queue = new OsDispatchQueueRef(OsDispatchQueue::create("com.kestrane.Hexcore.QXJFileWatcher"));
    return *queue;
}
}

std::shared_ptr<QXJFileWatcher> QXJFileWatcher::shared()
{
    static auto* watcher = new std::shared_ptr<QXJFileWatcher>(new QXJFileWatcher);
    return *watcher;
}

void QXJFileWatcher::watchFileAtPath(std::string const& path, std::shared_ptr<OsOperationQueue> queue, Block block)
{
    auto watch = std::make_shared<Watch>();
    watch->path = path;
    watch->queue = std::move(queue);
    watch->block = std::move(block);
    watch->seen = qxjLookAt(path);
    std::lock_guard lock(m_lock);
    m_watches.push_back(std::move(watch));
    scheduleLook();
}

size_t QXJFileWatcher::watchCount() const
{
    std::lock_guard lock(m_lock);
    return m_watches.size();
}

void QXJFileWatcher::scheduleLook()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    qxjWatcherQueue()->after(OsSeconds(pollInterval), [weak = weakAs<QXJFileWatcher>()] {
        if (auto self = weak.lock())
            self->look();
    });
}

void QXJFileWatcher::look()
{
    std::vector<std::shared_ptr<Watch>> watches;
    {
        std::lock_guard lock(m_lock);
        m_scheduled = false;
        watches = m_watches;
    }
    for (auto const& watch : watches) {
        auto now = qxjLookAt(watch->path);
        if (now == watch->seen)
            continue;
        auto event = !now ? QXJFileWatcherEvent::Deleted : !watch->seen ? QXJFileWatcherEvent::Created : QXJFileWatcherEvent::Modified;
        watch->seen = now;
        auto block = watch->block;
        if (watch->queue)
            watch->queue->addOperationWithBlock([block, event] { block(event); });
        else
            block(event);
    }
    std::lock_guard lock(m_lock);
    scheduleLook();
}
