#include "BookThemeImportAndUpdateOperation.h"

#include "BookTheme.h"
#include "BookThemeDatabaseProviding.h"
#include "BookThemeError.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsUserDefaults.h"

#include <sstream>

namespace {

OsLog const& importLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "BookThemeImportAndUpdateOperation");
    return log;
}

OsError importCancelledError(std::string const& description)
{
    return OsError(OsPlatformError::Cancelled, description);
}

std::string listText(std::vector<std::string> const& identifiers)
{
    std::ostringstream out;
    out << "[";
    for (size_t i = 0; i < identifiers.size(); ++i)
        out << (i ? ", " : "") << '"' << identifiers[i] << '"';
    out << "]";
    return out.str();
}

// Waits for one answer of the database, at most the import's time-out.
template<class T> struct ImportBridge {
    std::mutex lock;
    std::optional<T> answer;
    std::shared_ptr<OsDispatchSemaphore> done { OsDispatchSemaphore::create(0) };

    void resume(T value)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (answer)
                return;
            answer = std::move(value);
        }
        done->signal();
    }
    std::optional<T> wait()
    {
        done->wait(OsDispatchTimeout::seconds(BookThemeImportAndUpdateOperation::timeoutSeconds));
        std::lock_guard<std::mutex> guard(lock);
        return answer;
    }
};

}

BookThemeImportAndUpdateOperation::BookThemeImportAndUpdateOperation(std::shared_ptr<BookThemeDatabaseManaging> databaseManager,
    std::shared_ptr<OsUserDefaults> userDefaults)
    : BookThemeImportAndUpdateOperation(BookTheme::presetsVersion, [] { return BookTheme::presets(); }, std::move(databaseManager),
        std::move(userDefaults))
{
}

BookThemeImportAndUpdateOperation::BookThemeImportAndUpdateOperation(int64_t version,
    std::function<std::vector<std::shared_ptr<BookThemeMutableEntity>>()> lazyThemes,
    std::shared_ptr<BookThemeDatabaseManaging> databaseManager, std::shared_ptr<OsUserDefaults> userDefaults)
    : m_version(version)
    , m_lazyThemes(std::move(lazyThemes))
    , m_databaseManager(std::move(databaseManager))
    , m_userDefaults(std::move(userDefaults))
{
}

void BookThemeImportAndUpdateOperation::runInBackground(std::shared_ptr<BookThemeImportAndUpdateOperation> operation,
    std::function<void(OsStatus)> completion)
{
    OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([operation, completion = std::move(completion)] {
        auto status = operation->run();
        OsDispatchQueue::main()->async([completion, status] {
            if (completion)
                completion(status);
        });
    });
}

OsStatus BookThemeImportAndUpdateOperation::run()
{
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_startTime) {
            guard.unlock();
            importLog().error("Import failed, an import is already in progress");
            auto error = importCancelledError("an import is already in progress");
            importLog().error("Import failed, error: {}", OsPublic(error.description()));
            return error;
        }
        m_startTime = OsClock::now();
    }
    auto status = runInternal();
    if (!status)
        importLog().error("Import failed, error: {}", OsPublic(status.error().description()));
    return status;
}

OsStatus BookThemeImportAndUpdateOperation::checkTimeout(std::string const& label)
{
    std::optional<OsTimePoint> start;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        start = m_startTime;
    }
    if (!start)
        return {};
    double elapsed = std::chrono::duration<double>(OsClock::now() - *start).count();
    if (elapsed >= timeoutSeconds) {
        importLog().error("Detected time out in {}; elapsed time: {}", OsPublic(label), elapsed);
        return importCancelledError("the import timed out in " + label);
    }
    return {};
}

OsStatus BookThemeImportAndUpdateOperation::runInternal()
{
    if (m_userDefaults->boolForKey(resetThemesKey)) {
        importLog().notice("Resetting all themes becuase {} is ON", OsPublic(resetThemesKey));
        TRY(resetAllThemes());
        m_userDefaults->removeObjectForKey(lastImportedVersionKey);
    }
    int64_t lastImported = m_userDefaults->integerForKey(lastImportedVersionKey);
    importLog().notice("Last imported version: {}, current version: {}", OsPublic(std::to_string(lastImported)), m_version);
    if (lastImported == m_version) {
        importLog().notice("Version is current; no need to import");
        return {};
    }
    if (lastImported < forcedResetVersion) {
        importLog().notice("Resetting all themes because migrating through forced reset version: {}", forcedResetVersion);
        TRY(resetAllThemes());
    }
    auto themes = m_lazyThemes();
    importLog().notice("Starting import of {} themes", int64_t(themes.size()));
    std::set<std::string> imported;
    int16_t sortOrder = 1;
    for (auto const& theme : themes) {
        auto identifier = TRY(importTheme(*theme, sortOrder++, lastImported));
        TRY(checkTimeout("runInternal()"));
        imported.insert(identifier);
    }
    importLog().notice("Removing any unused preset themes if needed");
    TRY(deleteObsolete(imported));
    TRY(checkTimeout("runInternal()"));
    importLog().notice("Saving version: {}", m_version);
    m_userDefaults->setInteger(m_version, lastImportedVersionKey);
    m_userDefaults->removeObjectForKey(lastImportedDateKey);
    return {};
}

OsResult<std::string> BookThemeImportAndUpdateOperation::importTheme(BookThemeMutableEntity const& preset, int16_t sortOrder,
    int64_t lastImportedVersion)
{
    importLog().notice("Importing theme {}...", preset.identifier());
    auto presetRecord = std::static_pointer_cast<BookThemeMutableEntity const>(preset.sharedAs<BookThemeMutableEntity const>());
    auto saved = TRY(createOrUpdate(preset.identifier(), std::nullopt, [presetRecord, sortOrder](BookTheme& theme) {
        theme.update(*presetRecord, true, true, sortOrder);
    }));
    TRY(checkTimeout("importTheme(_:sortOrder:lastImportedVersion:)"));
    if (saved.overrideIdentifier) {
        importLog().notice("Updating override theme {}...", *saved.overrideIdentifier);
        bool repairFonts = lastImportedVersion <= 2;
        TRY(createOrUpdate(*saved.overrideIdentifier, saved.identifier, [presetRecord, sortOrder, repairFonts](BookTheme& theme) {
            theme.update(*presetRecord, false, false, sortOrder);
            if (repairFonts)
                theme.replaceRetiredFonts();
        }));
        TRY(checkTimeout("importTheme(_:sortOrder:lastImportedVersion:)"));
    }
    return saved.identifier;
}

OsResult<BookThemeImportAndUpdateOperation::Saved> BookThemeImportAndUpdateOperation::createOrUpdate(std::string const& identifier,
    std::optional<std::string> const& parentIdentifier, std::function<void(BookTheme&)> modifier)
{
    // Identifiers are read on the store's queue, where the record lives.
    using Answer = OsResult<Saved>;
    auto bridge = std::make_shared<ImportBridge<Answer>>();
    m_databaseManager->createOrUpdate(identifier, parentIdentifier, std::move(modifier), [bridge](OsResult<std::shared_ptr<BookTheme>> result) {
        if (!result)
            return bridge->resume(Answer(result.error()));
        Saved saved;
        auto stored = *result;
        saved.identifier = stored ? stored->identifier().value_or(std::string()) : std::string();
        if (stored && !stored->identifier())
            saved.identifier.clear();
        if (stored) {
            if (auto override = stored->override())
                saved.overrideIdentifier = override->identifier();
        }
        bridge->resume(Answer(std::move(saved)));
    });
    auto answer = bridge->wait();
    if (!answer) {
        importLog().error("Detected time out in {}; elapsed time: {}", OsPublic("createOrUpdate(identifier:parentIdentifier:modifier:)"), timeoutSeconds);
        return importCancelledError("the database did not answer createOrUpdate in time");
    }
    if (!*answer) {
        importLog().error("Failed to import preset ({}): {}", identifier, answer->error().description());
        return answer->error();
    }
    auto saved = answer->value();
    if (saved.identifier != identifier) {
        importLog().error("Unexcepted identifier {}; expected {}", saved.identifier.empty() ? std::string("<none>") : saved.identifier, identifier);
        return BookThemeError::missingIdentifier();
    }
    importLog().notice("Imported or updated preset: {}", identifier);
    return saved;
}

OsResult<std::vector<std::string>> BookThemeImportAndUpdateOperation::fetchParentThemeIDs()
{
    using Answer = OsResult<std::vector<std::string>>;
    auto bridge = std::make_shared<ImportBridge<Answer>>();
    m_databaseManager->fetchThemes(false, [bridge](OsResult<std::vector<std::shared_ptr<BookTheme>>> result) {
        if (!result)
            return bridge->resume(Answer(result.error()));
        std::vector<std::string> identifiers;
        for (auto const& theme : *result) {
            if (auto identifier = theme->identifier())
                identifiers.push_back(*identifier);
        }
        bridge->resume(Answer(std::move(identifiers)));
    });
    auto answer = bridge->wait();
    if (!answer)
        return importCancelledError("the database did not answer fetchParentThemeIDs in time");
    if (!*answer) {
        importLog().error("Failed to fetch preset themes. {}", answer->error().description());
        return answer->error();
    }
    return answer->value();
}

void BookThemeImportAndUpdateOperation::deleteThemes(std::vector<std::string> const& identifiers)
{
    if (identifiers.empty())
        return;
    auto bridge = std::make_shared<ImportBridge<OsStatus>>();
    m_databaseManager->deleteThemes(std::set<std::string>(identifiers.begin(), identifiers.end()),
        [bridge](OsStatus status) { bridge->resume(std::move(status)); });
    auto answer = bridge->wait();
    if (answer && *answer)
        importLog().notice("Successfully deleted themes: {}", listText(identifiers));
    else
        importLog().error("Failed to delete themes ({}): {}", listText(identifiers),
            answer ? answer->error().description() : std::string("no answer in time"));
}

OsStatus BookThemeImportAndUpdateOperation::deleteObsolete(std::set<std::string> const& imported)
{
    auto stored = TRY(fetchParentThemeIDs());
    TRY(checkTimeout("deleteObsolete(imported:)"));
    std::vector<std::string> obsolete;
    for (auto const& identifier : stored) {
        if (!imported.count(identifier))
            obsolete.push_back(identifier);
    }
    deleteThemes(obsolete);
    return {};
}
