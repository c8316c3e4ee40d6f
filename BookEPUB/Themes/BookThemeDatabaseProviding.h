#pragma once

#include "BookThemeEntity.h"
#include "BookThemeMutableEntity.h"
#include "OsPublisher.h"
#include "OsResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BEStyleManaging;
class BookTheme;
class LuminanceAnalyzing;

// What one change of the themes store touched, by theme identifier.
struct BookThemeDatabaseChangedThemeIDs {
    std::set<std::string> inserted;
    std::set<std::string> updated;
    std::set<std::string> deleted;
    bool operator==(BookThemeDatabaseChangedThemeIDs const&) const = default;
};

// Reads of the themes database and its change feed. Asynchronous operations
// complete on the store's working queue with records of the working context:
// convert them there.
class BookThemeDatabaseProviding {
public:
    virtual ~BookThemeDatabaseProviding() = default;
    using ThemeCompletion = std::function<void(OsResult<std::shared_ptr<BookTheme>>)>;
    using ThemesCompletion = std::function<void(OsResult<std::vector<std::shared_ptr<BookTheme>>>)>;

    // Values arrive on the working queue.
    virtual OsPublisher<BookThemeDatabaseChangedThemeIDs> changedThemeIDsPublisher() const = 0;
    // Fails with missingIdentifier for an empty identifier.
    virtual OsStatus validateThemeID(std::string const&) const = 0;
    // On the main thread, from what is saved.
    virtual std::shared_ptr<BookTheme> fetchTheme(std::string const& identifier) const = 0;
    // Success with null when no theme has the identifier.
    virtual void fetchTheme(std::string const& identifier, ThemeCompletion completion) const = 0;
    // The overrides (true) or the presets (false), by sort order.
    virtual void fetchThemes(bool hasParent, ThemesCompletion completion) const = 0;

    // Convenience operations over the requirements.
    // The theme as a record, the override in its preset's place when asked;
    // null when there is none or the fetch failed. Completes on the working queue.
    void fetchMutableTheme(std::string const& identifier, bool preferOverride, std::shared_ptr<BEStyleManaging const> const& styleManager,
        std::string const& language, std::function<void(std::shared_ptr<BookThemeMutableEntity>)> completion) const;
    // The theme as a value with its override preferred; main thread, synchronous.
    std::optional<BookThemeEntity> fetchThemeEntity(std::string const& identifier, std::shared_ptr<BEStyleManaging const> const& styleManager,
        std::string const& language, std::shared_ptr<LuminanceAnalyzing const> const& luminanceAnalyzer) const;
    void fetchThemeEntity(std::string const& identifier, bool preferOverride, std::shared_ptr<BEStyleManaging const> const& styleManager,
        std::string const& language, std::shared_ptr<LuminanceAnalyzing const> const& luminanceAnalyzer,
        std::function<void(std::optional<BookThemeEntity>)> completion) const;
};

class BookThemeDatabaseManaging : public BookThemeDatabaseProviding {
public:
    using Modifier = std::function<void(BookTheme&)>;
    // Creates the theme or updates the stored one: the modifier fills it in,
    // then the identifier (and the parent, when one is named) is set and the
    // context saved. A parent identifier that names no theme is refused
    // (presetNotFound).
    virtual void createOrUpdate(std::string const& identifier, std::optional<std::string> const& parentIdentifier,
        Modifier modifier, ThemeCompletion completion) = 0;
    virtual void deleteThemes(std::set<std::string> const& identifiers, std::function<void(OsStatus)> completion) = 0;
    // True when the theme was deleted and saved.
    virtual void deleteTheme(std::string const& identifier, std::function<void(bool)> completion) = 0;

    // Stores a record under its identifier and parent (keeping a stored sort
    // order); completes on the working queue with the record read back.
    void createOrUpdate(std::shared_ptr<BookThemeMutableEntity> const& theme, std::shared_ptr<BEStyleManaging const> const& styleManager,
        std::string const& language, std::function<void(OsResult<std::shared_ptr<BookThemeMutableEntity>>)> completion);
    // Stores the user's override of a theme ("<preset>_override" for a
    // preset, the override itself otherwise); completes on the main queue.
    void saveOverride(std::shared_ptr<BookThemeMutableEntity> const& theme, std::shared_ptr<BEStyleManaging const> const& styleManager,
        std::string const& language, std::function<void(OsResult<std::shared_ptr<BookThemeMutableEntity>>)> completion);
};
