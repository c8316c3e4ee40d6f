#pragma once

#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OsOperationQueue;

enum class QXJFileWatcherEvent : int64_t { Modified = 1, Deleted = 2, Created = 3 };

// Watches files for changes by looking at them every pollInterval seconds
// (the platform offers no change notices): a watch's block runs on its
// operation queue with each change seen. The interval is longer than the
// application host's horizon for pending delayed work, so that a watch never
// keeps a program that is done from ending.
class QXJFileWatcher : public OsObject {
public:
    static constexpr double pollInterval = 5.0;
    static std::shared_ptr<QXJFileWatcher> shared();

    using Block = std::function<void(QXJFileWatcherEvent)>;
    void watchFileAtPath(std::string const& path, std::shared_ptr<OsOperationQueue> queue, Block block);
    size_t watchCount() const;
    std::string className() const override { return "QXJFileWatcher"; }

private:
    QXJFileWatcher() = default;
    struct Watch;
    void scheduleLook();
    void look();
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<Watch>> m_watches;
    bool m_scheduled { false };
};
