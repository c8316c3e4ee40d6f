#pragma once

#include "YTDataEvent.h"

#include "OsObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One analytics event as it was handed to the reporter.
struct YTReportedEvent {
    std::string name;
    std::optional<std::string> tracker;
    std::vector<std::string> contentIDs;
    int64_t contentAcquisitionType { 0 };
    int64_t contentType { 0 };
    int64_t supplementalContentCount { 0 };
    int64_t seriesType { 0 };
    int64_t productionType { 0 };
    // Submitted through a tracker: the data events pending there, and the
    // time since the event was timed (for timed events).
    std::vector<std::shared_ptr<YTDataEvent const>> dataEvents;
    std::optional<double> duration;
    std::shared_ptr<YTDataEvent const> dataEventOfType(std::string const& type) const
    {
        for (auto it = dataEvents.rbegin(); it != dataEvents.rend(); ++it)
            if ((*it)->type() == type)
                return *it;
        return nullptr;
    }
    bool operator==(YTReportedEvent const&) const = default;
};

class YTEventReporter;

// Answers what the reporter cannot know itself.
class YTEventReporterDataProvider {
public:
    virtual ~YTEventReporterDataProvider() = default;
    virtual std::optional<int64_t> eventReporterPageCountForPDFContentID(YTEventReporter&, std::string const& contentID) = 0;
};

// Receives every event a controller's trackers submit.
class YTEventProcessor {
public:
    virtual ~YTEventProcessor() = default;
    virtual void processEvent(YTReportedEvent const&) = 0;
};

// Collects the analytics events of the running session. Events are kept in
// memory for the session and never leave the device here. Thread-safe.
class YTEventReporter : public OsObject {
public:
    static std::shared_ptr<YTEventReporter> sharedInstance();

    void emitMarkAsFinishedEvent(std::optional<std::string> tracker, std::string contentID, int64_t contentAcquisitionType,
        int64_t contentType, int64_t supplementalContentCount, int64_t seriesType, int64_t productionType);
    void emitDragDropEvent(std::vector<std::string> contentIDs);

    void recordEvent(YTReportedEvent);
    std::vector<YTReportedEvent> reportedEvents() const;
    std::vector<YTReportedEvent> reportedEventsNamed(std::string const& name) const;

    // Providers are held weakly and asked in the order they were added.
    void addDataProvider(std::weak_ptr<YTEventReporterDataProvider>);
    void removeDataProvider(YTEventReporterDataProvider const*);
    std::optional<int64_t> pageCountForPDFContentID(std::string const& contentID);
    void removeAllReportedEvents();
    std::string className() const override { return "YTEventReporter"; }

private:
    YTEventReporter() = default;
    void record(YTReportedEvent);
    mutable std::mutex m_lock;
    std::vector<YTReportedEvent> m_events;
    std::vector<std::weak_ptr<YTEventReporterDataProvider>> m_dataProviders;
};
