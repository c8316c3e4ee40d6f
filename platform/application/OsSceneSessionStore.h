#pragma once

#include "OsResult.h"

#include <memory>
#include <string>
#include <vector>

class OsSceneSession;

// The application's open scene sessions in the device folder, so that a
// later run finds the windows of the earlier one:
// "Library/Saved Application State/scenes.plist", a binary property list
// {"version": 1, "sessions": [{"persistentIdentifier", "configuration",
// "userInfo", "stateRestorationActivity"}]}, written atomically.
class OsSceneSessionStore {
public:
    static std::string path();

    // No file gives no sessions. A file that cannot be read, or holds an
    // entry that cannot be read, is an error (nothing is half loaded).
    static OsResult<std::vector<std::shared_ptr<OsSceneSession>>> load();
    // A session whose user information or restoration activity cannot be
    // stored is kept without it (and the loss is logged).
    static OsStatus save(std::vector<std::shared_ptr<OsSceneSession>> const&);
    // Moves a damaged store aside to "scenes.plist.corrupt", keeping it for
    // inspection.
    static OsStatus moveDamagedStoreAside();
};
