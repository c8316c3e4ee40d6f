#pragma once

#include "OsNotificationObserver.h"
#include "OsObject.h"

#include <memory>
#include <string>
#include <vector>

struct OsNotification;

// Throws away what the readers cached for books that a library operation of
// type 0 changed: rendered pages, page snapshots, stored book snapshots and
// text indexes. The application delegate keeps one for the life of the process.
class RDLibraryOperationObserver : public OsObject {
public:
    static std::shared_ptr<RDLibraryOperationObserver> init();
    ~RDLibraryOperationObserver() override;

    void libraryOperationCompleteNotificationReceived(OsNotification const&);
    void invalidateBookIndices(std::vector<std::string> const& assetIDs);

    std::string className() const override { return "RDLibraryOperationObserver"; }

private:
    RDLibraryOperationObserver() = default;
    void setup();
    OsNotificationObserverRef m_observer;
};
