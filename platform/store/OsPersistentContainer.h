#pragma once

#include "OsManagedObjectContext.h"
#include "OsManagedObjectModel.h"
#include "OsObject.h"
#include "OsPersistentStoreCoordinator.h"
#include "OsPersistentStoreDescription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A model, a coordinator, its store descriptions and a main-queue view
// context, ready for use once loadPersistentStores has run. By default one
// SQLite store "<name>.sqlite" in defaultDirectoryURL(), with lightweight
// migration on.
class OsPersistentContainer : public OsObject {
public:
    // The model registered under the name (OsManagedObjectModel::registerModelNamed);
    // null when none is registered.
    static std::shared_ptr<OsPersistentContainer> create(std::string name);
    static std::shared_ptr<OsPersistentContainer> create(std::string name, std::shared_ptr<OsManagedObjectModel> model);

    // The application-support folder of the device folder.
    static OsURL defaultDirectoryURL();

    std::string const& name() const { return m_name; }
    std::shared_ptr<OsManagedObjectModel const> managedObjectModel() const { return m_coordinator->managedObjectModel(); }
    std::shared_ptr<OsPersistentStoreCoordinator> const& persistentStoreCoordinator() const { return m_coordinator; }

    std::vector<OsPersistentStoreDescription> const& persistentStoreDescriptions() const { return m_descriptions; }
    void setPersistentStoreDescriptions(std::vector<OsPersistentStoreDescription> descriptions) { m_descriptions = std::move(descriptions); }

    // Adds a store per description; the completion runs once per description
    // (before this returns unless the description asks for an asynchronous add).
    void loadPersistentStores(std::function<void(OsPersistentStoreDescription const&, std::optional<OsError>)> completion);

    // The main-queue context, made on first use.
    std::shared_ptr<OsManagedObjectContext> viewContext();
    std::shared_ptr<OsManagedObjectContext> newBackgroundContext();
    // Runs the block on a new private-queue context, on its queue.
    void performBackgroundTask(std::function<void(std::shared_ptr<OsManagedObjectContext> const&)>);

private:
    OsPersistentContainer() = default;
    std::string m_name;
    std::shared_ptr<OsPersistentStoreCoordinator> m_coordinator;
    std::vector<OsPersistentStoreDescription> m_descriptions;
    std::shared_ptr<OsManagedObjectContext> m_viewContext;
    std::mutex m_lock;
};
