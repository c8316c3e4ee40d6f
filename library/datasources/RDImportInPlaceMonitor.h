#pragma once

#include "RDLibraryAsset.h"

#include "OsObject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct OsNotification;
class RDLibrary;

// Lets the presenter of a book opened in place learn when that book has
// arrived in the library as a local book (listed by the untethered list and
// present). Watches the library's changes; notifies at most once, on the
// main queue, for as long as its owner keeps it.
class RDImportInPlaceMonitor : public OsObject {
public:
    using NotifyBlock = std::function<void(RDLibraryAsset const&)>;

    // Watches the default library.
    static std::shared_ptr<RDImportInPlaceMonitor> create(std::string assetID, NotifyBlock notify);
    static std::shared_ptr<RDImportInPlaceMonitor> create(std::shared_ptr<RDLibrary> const&, std::string assetID, NotifyBlock notify);

    std::string const& assetID() const { return m_assetID; }
    bool hasNotified() const;

    // Called on the main queue when the library's books changed.
    void libraryDidChange(OsNotification const&);

    std::string className() const override { return "RDImportInPlaceMonitor"; }

private:
    RDImportInPlaceMonitor() = default;

    std::weak_ptr<RDLibrary> m_library;
    std::string m_assetID;
    mutable std::mutex m_lock;
    NotifyBlock m_notifyBlock;
    bool m_notified { false };
};
