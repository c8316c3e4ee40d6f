#include "YTTracker.h"

#include "YTEventReporter.h"

std::shared_ptr<YTTracker> YTTracker::create(std::string name, std::shared_ptr<YTEventReporter> reporter)
{
    auto tracker = std::shared_ptr<YTTracker>(new YTTracker);
    tracker->m_name = std::move(name);
    tracker->m_reporter = reporter;
    return tracker;
}

bool YTTracker::optedIn() const
{
    std::lock_guard lock(m_lock);
    return m_optedIn;
}

void YTTracker::setOptedIn(bool optedIn)
{
    std::lock_guard lock(m_lock);
    m_optedIn = optedIn;
}

void YTTracker::pushDataEvent(std::shared_ptr<YTDataEvent const> event, OsDictionary traits, std::string file, int64_t line)
{
    if (!event)
        return;
    std::lock_guard lock(m_lock);
    m_pending.push_back({ std::move(event), std::move(traits), std::move(file), line });
}

void YTTracker::popDataEventType(std::string const& type)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_pending, [&](Pending const& pending) { return pending.event->type() == type; });
}

std::vector<std::shared_ptr<YTDataEvent const>> YTTracker::pendingDataEvents() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<YTDataEvent const>> events;
    for (auto const& pending : m_pending)
        events.push_back(pending.event);
    return events;
}

std::shared_ptr<YTDataEvent const> YTTracker::pendingDataEventOfType(std::string const& type) const
{
    std::lock_guard lock(m_lock);
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        if (it->event->type() == type)
            return it->event;
    return nullptr;
}

void YTTracker::submitEventType(std::string const& type)
{
    submit(type, std::nullopt);
}

void YTTracker::timeEventType(std::string const& type)
{
    std::lock_guard lock(m_lock);
    m_timed[type] = OsClock::now();
}

bool YTTracker::isTimingEventType(std::string const& type) const
{
    std::lock_guard lock(m_lock);
    return m_timed.contains(type);
}

bool YTTracker::submitTimedEventType(std::string const& type)
{
    std::optional<double> duration;
    {
        std::lock_guard lock(m_lock);
        auto it = m_timed.find(type);
        if (it == m_timed.end())
            return false;
        duration = std::chrono::duration<double>(OsClock::now() - it->second).count();
        m_timed.erase(it);
    }
    submit(type, duration);
    return true;
}

void YTTracker::submit(std::string type, std::optional<double> duration)
{
    YTReportedEvent event;
    event.name = std::move(type);
    event.tracker = m_name;
    event.duration = duration;
    {
        std::lock_guard lock(m_lock);
        if (!m_optedIn)
            return;
        for (auto const& pending : m_pending)
            event.dataEvents.push_back(pending.event);
    }
    std::vector<std::weak_ptr<YTEventProcessor>> processors;
    {
        std::lock_guard lock(m_lock);
        processors = m_processors;
    }
    for (auto const& weak : processors)
        if (auto processor = weak.lock())
            processor->processEvent(event);
    if (auto reporter = m_reporter.lock())
        reporter->recordEvent(std::move(event));
}

void YTTracker::onSessionChangeWithBlock(std::function<void(int64_t)> block)
{
    if (!block)
        return;
    std::lock_guard lock(m_lock);
    m_sessionChangeBlocks.push_back(std::move(block));
}

void YTTracker::sessionDidChange(int64_t change)
{
    std::vector<std::function<void(int64_t)>> blocks;
    {
        std::lock_guard lock(m_lock);
        blocks = m_sessionChangeBlocks;
    }
    for (auto const& block : blocks)
        block(change);
}

void YTTracker::addEventProcessor(std::weak_ptr<YTEventProcessor> processor)
{
    std::lock_guard lock(m_lock);
    m_processors.push_back(std::move(processor));
}
