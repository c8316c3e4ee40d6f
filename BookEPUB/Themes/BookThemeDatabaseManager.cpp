#include "BookThemeDatabaseManager.h"

#include "BookTheme.h"
#include "BookThemeError.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectModel.h"
#include "OsPersistentContainer.h"
#include "OsPredicate.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

OsLog const& themeDatabaseLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "BookThemeDatabaseManager");
    return log;
}

std::string joinedIdentifiers(std::set<std::string> const& identifiers)
{
    std::ostringstream out;
    out << "[";
    bool first = true;
    for (auto const& identifier : identifiers) {
        out << (first ? "" : ", ") << '"' << identifier << '"';
        first = false;
    }
    out << "]";
    return out.str();
}

std::set<std::string> themeIdentifiers(std::vector<std::shared_ptr<OsManagedObject>> const& objects)
{
    std::set<std::string> identifiers;
    for (auto const& object : objects) {
        auto theme = std::dynamic_pointer_cast<BookTheme>(object);
        if (!theme)
            continue;
        if (auto identifier = theme->optionalStringForKey("identifier"))
            identifiers.insert(*identifier);
    }
    return identifiers;
}

std::shared_ptr<OsPersistentContainer> loadedThemesContainer()
{
    BookTheme::registerModel();
    auto model = OsManagedObjectModel::modelNamed(BookTheme::modelName);
    if (!model) {
        themeDatabaseLog().fault("BookTheme store load failed");
        std::abort();
    }
    auto container = OsPersistentContainer::create(BookThemeDatabaseManager::modelName, model);
    std::optional<OsError> loadError;
    container->loadPersistentStores([&](OsPersistentStoreDescription const&, std::optional<OsError> error) { loadError = error; });
    if (!loadError)
        return container;
    themeDatabaseLog().error("BookTheme store load failed: {}", loadError->description());
    // The themes are presets the import writes again and the user's edits of
    // them: set the damaged file aside rather than lose the reader.
    auto descriptions = container->persistentStoreDescriptions();
    for (auto const& description : descriptions) {
        std::filesystem::path path = description.URL().path();
        std::error_code ignored;
        std::filesystem::rename(path, path.string() + ".corrupt", ignored);
        std::filesystem::remove(path.string() + "-wal", ignored);
        std::filesystem::remove(path.string() + "-shm", ignored);
    }
    container = OsPersistentContainer::create(BookThemeDatabaseManager::modelName, OsManagedObjectModel::modelNamed(BookTheme::modelName));
    loadError.reset();
    container->loadPersistentStores([&](OsPersistentStoreDescription const&, std::optional<OsError> error) { loadError = error; });
    if (loadError)
        themeDatabaseLog().error("BookTheme store load failed: {}", loadError->description());
    return container;
}

}

std::shared_ptr<BookThemeDatabaseManager> BookThemeDatabaseManager::shared()
{
    static std::shared_ptr<BookThemeDatabaseManager> const instance
        = create(nullptr, OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::PrivateQueue));
    return instance;
}

std::shared_ptr<BookThemeDatabaseManager> BookThemeDatabaseManager::create(std::shared_ptr<OsPersistentContainer> persistentContainer,
    std::shared_ptr<OsManagedObjectContext> managedObjectContext)
{
    auto manager = std::shared_ptr<BookThemeDatabaseManager>(new BookThemeDatabaseManager());
    manager->setUp(std::move(persistentContainer), std::move(managedObjectContext));
    return manager;
}

BookThemeDatabaseManager::~BookThemeDatabaseManager()
{
    for (auto token : m_subscribers)
        OsManagedObjectContext::removeObserver(token);
}

void BookThemeDatabaseManager::setUp(std::shared_ptr<OsPersistentContainer> container, std::shared_ptr<OsManagedObjectContext> context)
{
    m_changeNotificationSubject = OsPassthroughSubject<BookThemeDatabaseChangedThemeIDs>::create();
    m_persistentContainer = container ? std::move(container) : loadedThemesContainer();
    themeDatabaseLog().debug("Loaded themes database at {}BookTheme.sqlite", OsPublic(OsPersistentContainer::defaultDirectoryURL().absoluteString()));
    context->setPersistentStoreCoordinator(m_persistentContainer->persistentStoreCoordinator());
    m_context = context;

    std::weak_ptr<BookThemeDatabaseManager> weak = sharedAs<BookThemeDatabaseManager>();
    for (auto name : { OsManagedObjectContextObjectsDidChangeNotification, OsManagedObjectContextDidSaveNotification,
             OsManagedObjectContextDidMergeChangesObjectIDsNotification }) {
        m_subscribers.push_back(OsManagedObjectContext::addObserver(name, m_context, [weak](OsManagedObjectContextNotification const& notification) {
            auto self = weak.lock();
            if (!self)
                return;
            // The objects belong to the working context, whose queue this is:
            // read their identifiers now, send on the queue's next turn.
            BookThemeDatabaseChangedThemeIDs changed {
                themeIdentifiers(notification.insertedObjects),
                themeIdentifiers(notification.updatedObjects),
                themeIdentifiers(notification.deletedObjects),
            };
            self->m_context->perform([weak, changed] {
                if (auto self = weak.lock())
                    self->m_changeNotificationSubject->send(changed);
            });
        }));
    }
}

OsPublisher<BookThemeDatabaseChangedThemeIDs> BookThemeDatabaseManager::changedThemeIDsPublisher() const
{
    return m_changeNotificationSubject->eraseToAnyPublisher();
}

OsStatus BookThemeDatabaseManager::validateThemeID(std::string const& identifier) const
{
    if (identifier.empty())
        return BookThemeError::missingIdentifier();
    return {};
}

OsResult<std::shared_ptr<BookTheme>> BookThemeDatabaseManager::fetchThemeInContext(std::string const& identifier) const
{
    auto request = BookTheme::fetchRequest();
    request.setPredicate(OsPredicate::predicateWithFormat("identifier == %@", { identifier }));
    request.setSortDescriptors({ OsSortDescriptor("title", true) });
    auto fetched = m_context->executeFetchRequest(request);
    if (!fetched) {
        themeDatabaseLog().error("Failed to fetch BookTheme with identifier: {}. {}", identifier, fetched.error().localizedDescription());
        return BookThemeError::failedToFetch(fetched.error());
    }
    if (fetched->empty()) {
        themeDatabaseLog().debug("Did not find BookTheme with identifier: {}", identifier);
        return std::shared_ptr<BookTheme>();
    }
    themeDatabaseLog().debug("Fetched BookTheme with identifier: {}", identifier);
    return std::dynamic_pointer_cast<BookTheme>(fetched->front());
}

std::shared_ptr<BookTheme> BookThemeDatabaseManager::fetchTheme(std::string const& identifier) const
{
    auto context = m_persistentContainer->viewContext();
    auto request = BookTheme::fetchRequest();
    request.setPredicate(OsPredicate::predicateWithFormat("identifier == %@", { identifier }));
    auto fetched = context->executeFetchRequest(request);
    if (!fetched) {
        themeDatabaseLog().error("Failed to fetch BookTheme with identifier: {}. {}", identifier, fetched.error().localizedDescription());
        return nullptr;
    }
    if (fetched->empty()) {
        themeDatabaseLog().error("Did not find BookTheme with identifier: {}", identifier);
        return nullptr;
    }
    themeDatabaseLog().debug("Fetched BookTheme with identifier: {}", identifier);
    return std::dynamic_pointer_cast<BookTheme>(fetched->front());
}

void BookThemeDatabaseManager::fetchTheme(std::string const& identifier, ThemeCompletion completion) const
{
    auto self = sharedAs<BookThemeDatabaseManager const>();
    m_context->perform([self, identifier, completion = std::move(completion)] {
        auto result = self->fetchThemeInContext(identifier);
        if (completion)
            completion(std::move(result));
    });
}

void BookThemeDatabaseManager::fetchThemes(bool hasParent, ThemesCompletion completion) const
{
    auto self = sharedAs<BookThemeDatabaseManager const>();
    m_context->perform([self, hasParent, completion = std::move(completion)] {
        char const* relation = hasParent ? "with" : "without";
        auto request = BookTheme::fetchRequest();
        request.setPredicate(OsPredicate::predicateWithFormat(hasParent ? "parent != nil" : "parent == nil"));
        request.setSortDescriptors({ OsSortDescriptor("sortOrder", true) });
        auto fetched = self->m_context->executeFetchRequest(request);
        if (!fetched) {
            themeDatabaseLog().error("Failed to fetch BookTheme {} a parent. {}", OsPublic(relation), fetched.error().localizedDescription());
            if (completion)
                completion(BookThemeError::failedToFetch(fetched.error()));
            return;
        }
        std::vector<std::shared_ptr<BookTheme>> themes;
        for (auto const& object : *fetched) {
            if (auto theme = std::dynamic_pointer_cast<BookTheme>(object))
                themes.push_back(theme);
        }
        themeDatabaseLog().debug("Fetched {} BookThemes {} a parent", int64_t(themes.size()), OsPublic(relation));
        if (completion)
            completion(std::move(themes));
    });
}

OsStatus BookThemeDatabaseManager::saveContext()
{
    auto saved = m_context->save();
    if (!saved)
        m_context->rollback();
    return saved;
}

void BookThemeDatabaseManager::createOrUpdate(std::string const& identifier, std::optional<std::string> const& parentIdentifier,
    Modifier modifier, ThemeCompletion completion)
{
    auto self = sharedAs<BookThemeDatabaseManager>();
    auto complete = [completion](OsResult<std::shared_ptr<BookTheme>> result) {
        if (completion)
            completion(std::move(result));
    };
    m_context->perform([self, identifier, parentIdentifier, modifier = std::move(modifier), complete] {
        auto found = self->fetchThemeInContext(identifier);
        if (!found)
            return complete(found.error());
        if (auto theme = *found) {
            themeDatabaseLog().debug("Fetched existing theme ({}), update with provided model", identifier);
            auto update = [self, identifier, modifier, complete, theme](std::shared_ptr<BookTheme> const& parent) {
                if (modifier)
                    modifier(*theme);
                theme->setIdentifier(identifier);
                if (parent)
                    theme->setParent(parent);
                if (theme->hasChanges()) {
                    auto saved = self->saveContext();
                    if (!saved) {
                        themeDatabaseLog().error("Failed to update BookTheme: {}. {}", identifier, saved.error().localizedDescription());
                        return complete(BookThemeError::failedToUpdate(saved.error()));
                    }
                    themeDatabaseLog().info("Updated BookTheme: {}", identifier);
                }
                complete(theme);
            };
            if (!parentIdentifier)
                return update(nullptr);
            self->m_context->perform([self, parentIdentifier, update, complete] {
                auto parent = self->fetchThemeInContext(*parentIdentifier);
                if (!parent)
                    return complete(BookThemeError::failedToUpdate(parent.error()));
                if (!*parent) {
                    // Without its preset an override would list as a preset.
                    themeDatabaseLog().error("No parent theme {}; refusing to store its override", *parentIdentifier);
                    return complete(BookThemeError::presetNotFound());
                }
                update(*parent);
            });
            return;
        }
        themeDatabaseLog().debug("Creating new theme ({}), with provided model", identifier);
        std::shared_ptr<BookTheme> parent;
        if (parentIdentifier) {
            auto fetchedParent = self->fetchThemeInContext(*parentIdentifier);
            if (!fetchedParent)
                return complete(BookThemeError::failedToCreate(fetchedParent.error()));
            if (!*fetchedParent) {
                themeDatabaseLog().error("No parent theme {}; refusing to store its override", *parentIdentifier);
                return complete(BookThemeError::presetNotFound());
            }
            parent = *fetchedParent;
        }
        auto theme = std::dynamic_pointer_cast<BookTheme>(self->m_context->insertNewObjectForEntityForName(BookTheme::entityName));
        if (!theme) {
            themeDatabaseLog().error("Failed to create theme");
            return complete(BookThemeError::failedToCreate());
        }
        if (modifier)
            modifier(*theme);
        theme->setIdentifier(identifier);
        if (parent)
            theme->setParent(parent);
        auto saved = self->saveContext();
        if (!saved) {
            themeDatabaseLog().error("Failed to save BookTheme: {}. {}", identifier, saved.error().localizedDescription());
            return complete(BookThemeError::failedToUpdate(saved.error()));
        }
        themeDatabaseLog().info("Saved BookTheme: {}", identifier);
        complete(theme);
    });
}

void BookThemeDatabaseManager::deleteTheme(std::string const& identifier, std::function<void(bool)> completion)
{
    auto self = sharedAs<BookThemeDatabaseManager>();
    m_context->perform([self, identifier, completion = std::move(completion)] {
        auto complete = [&](bool deleted) {
            if (completion)
                completion(deleted);
        };
        auto found = self->fetchThemeInContext(identifier);
        if (!found) {
            themeDatabaseLog().error("Failed to delete theme: {}", found.error().localizedDescription());
            return complete(false);
        }
        if (!*found) {
            themeDatabaseLog().error("Failed to delete theme, not found: {}", identifier);
            return complete(false);
        }
        self->m_context->deleteObject(*found);
        auto saved = self->saveContext();
        if (!saved) {
            themeDatabaseLog().error("Failed to delete theme: {}", saved.error().localizedDescription());
            return complete(false);
        }
        complete(true);
    });
}

void BookThemeDatabaseManager::deleteThemes(std::set<std::string> const& identifiers, std::function<void(OsStatus)> completion)
{
    auto self = sharedAs<BookThemeDatabaseManager>();
    m_context->perform([self, identifiers, completion = std::move(completion)] {
        auto complete = [&](OsStatus status) {
            if (completion)
                completion(std::move(status));
        };
        auto request = BookTheme::fetchRequest();
        request.setPredicate(OsPredicate::predicateWithFormat("identifier IN %@", { OsPredicateArgument(identifiers) }));
        auto fetched = self->m_context->executeFetchRequest(request);
        if (!fetched) {
            themeDatabaseLog().error("Failed to delete themes ({}), {}", joinedIdentifiers(identifiers), fetched.error().localizedDescription());
            return complete(BookThemeError::failedToDelete(fetched.error()));
        }
        std::set<std::string> deleted;
        for (auto const& object : *fetched) {
            if (auto identifier = object->optionalStringForKey("identifier"))
                deleted.insert(*identifier);
            self->m_context->deleteObject(object);
        }
        auto saved = self->saveContext();
        if (!saved) {
            themeDatabaseLog().error("Failed to delete themes ({}), {}", joinedIdentifiers(identifiers), saved.error().localizedDescription());
            return complete(BookThemeError::failedToDelete(saved.error()));
        }
        themeDatabaseLog().debug("Successfully deleted themes ({})", joinedIdentifiers(deleted));
        complete({});
    });
}
