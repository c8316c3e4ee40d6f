#include "GZNetworkMonitor.h"

#include "OsNetworkMonitor.h"
#include "OsNotificationCenter.h"

namespace GZNetworkMonitorDetail {
bool satisfiedNow()
{
    auto state = OsNetworkMonitor::currentState();
    return state.isReachable() && !state.connectionRequired();
}
}

std::shared_ptr<GZNetworkMonitor> GZNetworkMonitor::initWithQueue(OsDispatchQueueRef queue)
{
    auto monitor = std::shared_ptr<GZNetworkMonitor>(new GZNetworkMonitor);
    monitor->m_queue = queue ? std::move(queue) : OsDispatchQueue::create("GZNetworkMonitor");
    monitor->m_satisfied = GZNetworkMonitorDetail::satisfiedNow();
    return monitor;
}

GZNetworkMonitor::~GZNetworkMonitor()
{
    stop();
}

void GZNetworkMonitor::start()
{
    std::lock_guard lock(m_lock);
    if (m_observer)
        return;
    OsNetworkMonitor::startMonitoring();
    m_observer = OsNotificationCenter::defaultCenter()->addObserverForName(std::string(OsNetworkStateDidChangeNotification), nullptr,
        m_queue, [weak = weakAs<GZNetworkMonitor>()](OsNotification const&) {
            if (auto self = weak.lock())
                self->update();
        });
    m_queue->async([weak = weakAs<GZNetworkMonitor>()] {
        if (auto self = weak.lock())
            self->update();
    });
}

void GZNetworkMonitor::stop()
{
    OsNotificationObserverRef observer;
    {
        std::lock_guard lock(m_lock);
        observer = std::exchange(m_observer, nullptr);
    }
    if (!observer)
        return;
    OsNotificationCenter::defaultCenter()->removeObserver(observer);
    OsNetworkMonitor::stopMonitoring();
}

bool GZNetworkMonitor::isStarted() const
{
    std::lock_guard lock(m_lock);
    return m_observer != nullptr;
}

bool GZNetworkMonitor::isSatisfied() const
{
    std::lock_guard lock(m_lock);
    return m_satisfied;
}

void GZNetworkMonitor::setPathUpdateHandler(std::function<void(bool)> handler)
{
    std::lock_guard lock(m_lock);
    m_pathUpdateHandler = std::move(handler);
}

void GZNetworkMonitor::update()
{
    bool satisfied = GZNetworkMonitorDetail::satisfiedNow();
    std::function<void(bool)> handler;
    {
        std::lock_guard lock(m_lock);
        if (!m_observer || satisfied == m_satisfied)
            return;
        m_satisfied = satisfied;
        handler = m_pathUpdateHandler;
    }
    if (handler)
        handler(satisfied);
}
