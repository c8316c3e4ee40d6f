#include "YTEventReporter.h"

#include "OsLog.h"

namespace YTEventReporterDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "YTEventReporter");
    return log;
}
// A session keeps at most this many events; the oldest go first.
constexpr size_t maximumKeptEvents = 1000;
}

std::shared_ptr<YTEventReporter> YTEventReporter::sharedInstance()
{
    static auto* shared = new std::shared_ptr<YTEventReporter>(new YTEventReporter);
    return *shared;
}

void YTEventReporter::emitMarkAsFinishedEvent(std::optional<std::string> tracker, std::string contentID, int64_t contentAcquisitionType,
    int64_t contentType, int64_t supplementalContentCount, int64_t seriesType, int64_t productionType)
{
    record({ "markAsFinished", std::move(tracker), { std::move(contentID) }, contentAcquisitionType, contentType, supplementalContentCount,
        seriesType, productionType });
}

void YTEventReporter::emitDragDropEvent(std::vector<std::string> contentIDs)
{
    YTReportedEvent event;
    event.name = "dragDrop";
    event.contentIDs = std::move(contentIDs);
    record(std::move(event));
}

void YTEventReporter::record(YTReportedEvent event)
{
    YTEventReporterDetail::log().debug("Event {}", OsPublic(event.name));
    std::lock_guard lock(m_lock);
    if (m_events.size() >= YTEventReporterDetail::maximumKeptEvents)
        m_events.erase(m_events.begin());
    m_events.push_back(std::move(event));
}

std::vector<YTReportedEvent> YTEventReporter::reportedEvents() const
{
    std::lock_guard lock(m_lock);
    return m_events;
}

void YTEventReporter::removeAllReportedEvents()
{
    std::lock_guard lock(m_lock);
    m_events.clear();
}

void YTEventReporter::recordEvent(YTReportedEvent event)
{
    record(std::move(event));
}

std::vector<YTReportedEvent> YTEventReporter::reportedEventsNamed(std::string const& name) const
{
    std::lock_guard lock(m_lock);
    std::vector<YTReportedEvent> events;
    for (auto const& event : m_events)
        if (event.name == name)
            events.push_back(event);
    return events;
}

void YTEventReporter::addDataProvider(std::weak_ptr<YTEventReporterDataProvider> provider)
{
    std::lock_guard lock(m_lock);
    m_dataProviders.push_back(std::move(provider));
}

void YTEventReporter::removeDataProvider(YTEventReporterDataProvider const* provider)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_dataProviders, [&](auto const& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == provider;
    });
}

std::optional<int64_t> YTEventReporter::pageCountForPDFContentID(std::string const& contentID)
{
    std::vector<std::weak_ptr<YTEventReporterDataProvider>> providers;
    {
        std::lock_guard lock(m_lock);
        providers = m_dataProviders;
    }
    for (auto const& weak : providers)
        if (auto provider = weak.lock())
            if (auto count = provider->eventReporterPageCountForPDFContentID(*this, contentID))
                return count;
    return std::nullopt;
}
