#pragma once

#include "YTDataEvent.h"

#include "OsClock.h"
#include "OsObject.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class YTEventReporter;

// Where events are submitted: it keeps the data events pushed onto it,
// hands every submitted event with those data events to the reporter, and
// times events that are submitted later. Thread-safe.
class YTTracker : public OsObject {
public:
    static std::shared_ptr<YTTracker> create(std::string name, std::shared_ptr<YTEventReporter> reporter);

    std::string const& name() const { return m_name; }
    bool optedIn() const;
    void setOptedIn(bool);

    // The pushing source's file and line are kept as diagnostic labels.
    void pushDataEvent(std::shared_ptr<YTDataEvent const> event, OsDictionary traits, std::string file, int64_t line);
    // Removes every pending data event of the type.
    void popDataEventType(std::string const& type);
    std::vector<std::shared_ptr<YTDataEvent const>> pendingDataEvents() const;
    std::shared_ptr<YTDataEvent const> pendingDataEventOfType(std::string const& type) const;

    void submitEventType(std::string const& type);
    // Starts the clock of an event submitted later with submitTimedEventType.
    void timeEventType(std::string const& type);
    bool isTimingEventType(std::string const& type) const;
    // Submits a timed event with its duration; nothing when it was not timed.
    bool submitTimedEventType(std::string const& type);

    // Called with the change (1 started, 2 ended) when the owning
    // controller's session changes.
    void onSessionChangeWithBlock(std::function<void(int64_t change)> block);
    void sessionDidChange(int64_t change);
    // Every submitted event goes to these too (held weakly).
    void addEventProcessor(std::weak_ptr<class YTEventProcessor>);

    std::string className() const override { return "YTTracker"; }

private:
    YTTracker() = default;
    void submit(std::string type, std::optional<double> duration);
    struct Pending {
        std::shared_ptr<YTDataEvent const> event;
        OsDictionary traits;
        std::string file;
        int64_t line { 0 };
    };
    std::string m_name;
    std::weak_ptr<YTEventReporter> m_reporter;
    mutable std::mutex m_lock;
    bool m_optedIn { true };
    std::vector<Pending> m_pending;
    std::map<std::string, OsTimePoint> m_timed;
    std::vector<std::function<void(int64_t)>> m_sessionChangeBlocks;
    std::vector<std::weak_ptr<class YTEventProcessor>> m_processors;
};
