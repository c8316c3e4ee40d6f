#pragma once

#include "RDLibraryManagedObjectContext.h"

#include "OsResult.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OsStoreDatabase;

// Where the library keeps what it derives from the user's reading (new
// flags, progress, next-in-series flags, EPUB identifiers, finished states,
// series sort authors), so that a relaunch lists the books as they were
// left: one row per model key in a small SQLite file. Thread-safe.
class RDLibraryDerivedStore {
public:
    // Opens (creating when missing) the store at `path`.
    static OsResult<std::unique_ptr<RDLibraryDerivedStore>> open(std::string const& path);
    ~RDLibraryDerivedStore();

    // Every stored row, by model key. Rows that cannot be read are skipped.
    std::map<std::string, RDLibraryAssetDerivedAttributes> load();
    // Replaces the rows of these keys in one transaction.
    OsStatus write(std::vector<std::pair<std::string, RDLibraryAssetDerivedAttributes>> const& rows);
    std::string const& path() const { return m_path; }

private:
    RDLibraryDerivedStore() = default;
    std::mutex m_lock;
    std::unique_ptr<OsStoreDatabase> m_database;
    std::string m_path;
};
