#pragma once

#include "BookThemeDatabaseProviding.h"
#include "OsObject.h"
#include "OsPassthroughSubject.h"

#include <memory>
#include <vector>

class OsManagedObjectContext;
class OsPersistentContainer;

// The themes database "BookTheme.sqlite" in the application-support folder:
// the only code that reads or writes it. Asynchronous operations run one at
// a time, in call order, on the private queue of the working context, and
// complete there.
class BookThemeDatabaseManager : public OsObject, public BookThemeDatabaseManaging {
public:
    static constexpr char const* modelName = "BookTheme";

    // The process-wide instance over its own store, made once.
    static std::shared_ptr<BookThemeDatabaseManager> shared();
    // With a container, uses it as it is (its stores loaded); without one,
    // builds and loads its own. A store file that cannot be opened is set
    // aside and an empty store started, which the preset import refills.
    static std::shared_ptr<BookThemeDatabaseManager> create(std::shared_ptr<OsPersistentContainer> persistentContainer,
        std::shared_ptr<OsManagedObjectContext> managedObjectContext);
    ~BookThemeDatabaseManager() override;

    std::shared_ptr<OsPersistentContainer> const& persistentContainer() const { return m_persistentContainer; }
    std::shared_ptr<OsManagedObjectContext> const& context() const { return m_context; }

    OsPublisher<BookThemeDatabaseChangedThemeIDs> changedThemeIDsPublisher() const override;
    OsStatus validateThemeID(std::string const&) const override;
    std::shared_ptr<BookTheme> fetchTheme(std::string const& identifier) const override;
    void fetchTheme(std::string const& identifier, ThemeCompletion completion) const override;
    void fetchThemes(bool hasParent, ThemesCompletion completion) const override;
    void createOrUpdate(std::string const& identifier, std::optional<std::string> const& parentIdentifier, Modifier modifier,
        ThemeCompletion completion) override;
    void deleteThemes(std::set<std::string> const& identifiers, std::function<void(OsStatus)> completion) override;
    void deleteTheme(std::string const& identifier, std::function<void(bool)> completion) override;

    using BookThemeDatabaseManaging::createOrUpdate;

private:
    BookThemeDatabaseManager() = default;
    void setUp(std::shared_ptr<OsPersistentContainer>, std::shared_ptr<OsManagedObjectContext>);
    // On the working queue.
    OsResult<std::shared_ptr<BookTheme>> fetchThemeInContext(std::string const& identifier) const;
    // Saves the working context; a failed save drops the changes it could not
    // write, so that they do not fail every later save too.
    OsStatus saveContext();

    std::shared_ptr<OsPersistentContainer> m_persistentContainer;
    std::shared_ptr<OsManagedObjectContext> m_context;
    std::vector<uint64_t> m_subscribers;
    std::shared_ptr<OsPassthroughSubject<BookThemeDatabaseChangedThemeIDs>> m_changeNotificationSubject;
};
