#pragma once

#include "OsObject.h"
#include "OsURL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// Counts the imports of files handed to the application, so that whoever
// shows import progress can follow them. A batch starts with the first
// import after all earlier ones ended.
class RDLibraryImportStatusController : public OsObject {
public:
    static std::shared_ptr<RDLibraryImportStatusController> sharedController();

    struct Status {
        int64_t started { 0 };
        int64_t completed { 0 };
        int64_t failed { 0 };
        int64_t finished() const { return completed + failed; }
        bool operator==(Status const&) const = default;
    };

    enum class Event { Started, Completed, Failed };
    // The file is passed on to the observer.
    void startImportOperation(OsURL const& = {});
    void completeImportOperation(OsURL const& = {});
    // reason: the failure's short public reason, empty when none is known.
    void failImportOperation(OsURL const& = {}, std::string const& reason = {});
    Status status() const;

    // Called (on the caller's thread) after every change, with the status
    // of the current batch, what happened, to which file, and for a failure
    // its reason (else empty). One observer; an empty function removes it.
    using Observer = std::function<void(Status const&, Event, OsURL const&, std::string const& reason)>;
    void setStatusObserver(Observer);

    std::string className() const override { return "RDLibraryImportStatusController"; }

private:
    RDLibraryImportStatusController() = default;
    void change(Event, OsURL const&, std::string const& reason = {});

    mutable std::mutex m_lock;
    Status m_status;
    Observer m_observer;
};
