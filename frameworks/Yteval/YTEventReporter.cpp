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

int64_t YTContentTypeFromAssetType(int64_t assetContentType)
{
    switch (assetContentType) {
    case 3:
        return 3; // PDF
    case 6:
        return 2; // audiobook
    case 5:
        return 4; // series
    default:
        return 1; // book
    }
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
