#pragma once

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <memory>
#include <optional>

class QXJLibraryPlist;

// On a device shared by several users: the folder of a book in the shared
// library list.
class RDLibrarySharedContainerManager : public OsObject {
public:
    // Made once per process by init: none on a single-user device.
    static std::shared_ptr<RDLibrarySharedContainerManager> sharedInstance();
    // A manager over the shared list (kind 4) when the system library says
    // the device has several users; none otherwise.
    static std::shared_ptr<RDLibrarySharedContainerManager> init();
    // A manager over a given shared list (multi-user set-ups, tests).
    static std::shared_ptr<RDLibrarySharedContainerManager> createWithPlist(std::shared_ptr<QXJLibraryPlist> plist);

    std::shared_ptr<QXJLibraryPlist> plist() const { return m_plist; }
    OsDispatchQueueRef plistQueue() const { return m_plistQueue; }

    // The folder of the list's book matching the entry by asset identifier,
    // temporary identifier or permlink; a folder name that is not one plain
    // path component is passed over.
    std::optional<OsURL> sharedURLForEntry(OsDictionary const& entry) const;

    std::string className() const override { return "RDLibrarySharedContainerManager"; }

private:
    RDLibrarySharedContainerManager() = default;
    OsDispatchQueueRef m_plistQueue;
    std::shared_ptr<QXJLibraryPlist> m_plist;
};
