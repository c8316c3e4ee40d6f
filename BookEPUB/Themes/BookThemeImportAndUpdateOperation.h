#pragma once

#include "BookThemeMutableEntity.h"
#include "OsClock.h"
#include "OsResult.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BookThemeDatabaseManaging;
class OsUserDefaults;

// Brings the stored presets in line with the program's preset list whenever
// the list's version differs from the one stored in the defaults: creates or
// updates every preset, carries a preset's title, colours and sort order into
// the user's override of it, removes presets no longer listed and stores the
// version. One object serves one run.
class BookThemeImportAndUpdateOperation {
public:
    static constexpr char const* lastImportedVersionKey = "BookThemeImportAndUpdateOperation.lastImported.version";
    static constexpr char const* lastImportedDateKey = "BookThemeImportAndUpdateOperation.lastImported.date";
    static constexpr char const* resetThemesKey = "YQT.ResetThemes";
    static constexpr int64_t forcedResetVersion = 2;
    // The whole import must finish within this many seconds; so must each
    // answer of the database.
    static constexpr double timeoutSeconds = 10;

    BookThemeImportAndUpdateOperation(std::shared_ptr<BookThemeDatabaseManaging> databaseManager, std::shared_ptr<OsUserDefaults> userDefaults);
    BookThemeImportAndUpdateOperation(int64_t version, std::function<std::vector<std::shared_ptr<BookThemeMutableEntity>>()> lazyThemes,
        std::shared_ptr<BookThemeDatabaseManaging> databaseManager, std::shared_ptr<OsUserDefaults> userDefaults);

    // The whole import, waiting for the database at each step: call it off
    // the store's queue (and off the main thread, whose queue it does not
    // need). A second run on the same object fails at once (cancelled).
    OsStatus run();
    // The same on a worker; the completion runs once, on the main queue.
    static void runInBackground(std::shared_ptr<BookThemeImportAndUpdateOperation>, std::function<void(OsStatus)> completion);

private:
    OsStatus runInternal();
    OsStatus checkTimeout(std::string const& label);
    OsResult<std::string> importTheme(BookThemeMutableEntity const&, int16_t sortOrder, int64_t lastImportedVersion);
    struct Saved {
        std::string identifier;
        std::optional<std::string> overrideIdentifier;
    };
    OsResult<Saved> createOrUpdate(std::string const& identifier, std::optional<std::string> const& parentIdentifier,
        std::function<void(class BookTheme&)> modifier);
    OsResult<std::vector<std::string>> fetchParentThemeIDs();
    void deleteThemes(std::vector<std::string> const& identifiers);
    OsStatus deleteObsolete(std::set<std::string> const& imported);
    OsStatus resetAllThemes() { return deleteObsolete({}); }

    int64_t m_version;
    std::function<std::vector<std::shared_ptr<BookThemeMutableEntity>>()> m_lazyThemes;
    std::shared_ptr<BookThemeDatabaseManaging> m_databaseManager;
    std::shared_ptr<OsUserDefaults> m_userDefaults;
    std::mutex m_lock;
    std::optional<OsTimePoint> m_startTime;
};
