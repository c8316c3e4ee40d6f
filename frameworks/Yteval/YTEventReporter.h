#pragma once

#include "OsObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The analytics content type of a library asset's content type.
int64_t YTContentTypeFromAssetType(int64_t assetContentType);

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
    bool operator==(YTReportedEvent const&) const = default;
};

// Collects the analytics events of the running session. Events are kept in
// memory for the session and never leave the device here. Thread-safe.
class YTEventReporter : public OsObject {
public:
    static std::shared_ptr<YTEventReporter> sharedInstance();

    void emitMarkAsFinishedEvent(std::optional<std::string> tracker, std::string contentID, int64_t contentAcquisitionType,
        int64_t contentType, int64_t supplementalContentCount, int64_t seriesType, int64_t productionType);
    void emitDragDropEvent(std::vector<std::string> contentIDs);

    std::vector<YTReportedEvent> reportedEvents() const;
    void removeAllReportedEvents();
    std::string className() const override { return "YTEventReporter"; }

private:
    YTEventReporter() = default;
    void record(YTReportedEvent);
    mutable std::mutex m_lock;
    std::vector<YTReportedEvent> m_events;
};
