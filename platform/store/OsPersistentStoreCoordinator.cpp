#include "OsPersistentStoreCoordinator.h"

#include "OsDispatch.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectModel.h"
#include "OsPersistentStorePrivate.h"
#include "OsStoreError.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace OsPersistentStoreCoordinatorDetail {

OsLog const& log()
{
    static OsLog const instance("com.kestrane.Folira", "Store");
    return instance;
}

bool sameFile(OsURL const& a, OsURL const& b)
{
    if (a.isFileURL() && b.isFileURL())
        return a.filePath() == b.filePath();
    return a == b;
}

} // namespace OsPersistentStoreCoordinatorDetail

std::shared_ptr<OsPersistentStoreCoordinator> OsPersistentStoreCoordinator::create(std::shared_ptr<OsManagedObjectModel> model)
{
    auto coordinator = std::shared_ptr<OsPersistentStoreCoordinator>(new OsPersistentStoreCoordinator);
    if (!model)
        model = OsManagedObjectModel::create();
    auto status = model->validate();
    if (!status)
        coordinator->m_modelError = status.error();
    coordinator->m_model = std::move(model);
    return coordinator;
}

OsPersistentStoreCoordinator::~OsPersistentStoreCoordinator() = default;

OsResult<std::shared_ptr<OsPersistentStore>> OsPersistentStoreCoordinator::addPersistentStoreWithType(std::string const& type,
    std::string const& configuration, OsURL const& url, OsDictionary const& options)
{
    using namespace OsPersistentStoreCoordinatorDetail;
    if (m_modelError)
        return *m_modelError;
    std::lock_guard guard(m_lock);
    if (m_store) {
        if (type != OsInMemoryStoreType && sameFile(m_store->URL(), url))
            return OsStoreMakeError(OsStoreError::StoreAlreadyAdded, "the store at " + url.absoluteString() + " is already added");
        return OsStoreMakeError(OsStoreError::StoreAlreadyAdded, "a coordinator holds one store");
    }
    auto store = OsPersistentStore::Impl::open(m_model, type, url, options, configuration);
    if (!store) {
        log().error("cannot add store at {}: {}", OsPublic(url.absoluteString()), store.error().description());
        return store.error();
    }
    OsPersistentStoreInternals::setCoordinator(**store, weakAs<OsPersistentStoreCoordinator>());
    m_store = *store;
    return m_store;
}

void OsPersistentStoreCoordinator::addPersistentStoreWithDescription(OsPersistentStoreDescription const& description,
    std::function<void(OsPersistentStoreDescription const&, std::optional<OsError>)> completion)
{
    auto add = [self = sharedAs<OsPersistentStoreCoordinator>(), description, completion = std::move(completion)] {
        auto result = self->addPersistentStoreWithType(description.type(), description.configuration(), description.URL(), description.effectiveOptions());
        if (completion)
            completion(description, result ? std::nullopt : std::optional<OsError>(result.error()));
    };
    if (description.shouldAddStoreAsynchronously())
        OsDispatchQueue::global(OsQoSClass::UserInitiated)->async(std::move(add));
    else
        add();
}

OsStatus OsPersistentStoreCoordinator::removePersistentStore(std::shared_ptr<OsPersistentStore> const& store)
{
    std::lock_guard guard(m_lock);
    if (!store || store != m_store)
        return OsStoreMakeError(OsStoreError::InvalidRequest, "the store is not one of this coordinator");
    m_store.reset();
    return {};
}

std::vector<std::shared_ptr<OsPersistentStore>> OsPersistentStoreCoordinator::persistentStores() const
{
    std::lock_guard guard(m_lock);
    if (m_store)
        return { m_store };
    return {};
}

std::shared_ptr<OsPersistentStore> OsPersistentStoreCoordinator::persistentStoreForURL(OsURL const& url) const
{
    std::lock_guard guard(m_lock);
    if (m_store && OsPersistentStoreCoordinatorDetail::sameFile(m_store->URL(), url))
        return m_store;
    return nullptr;
}

std::shared_ptr<OsPersistentStore> OsPersistentStoreCoordinator::store() const
{
    std::lock_guard guard(m_lock);
    return m_store;
}

OsDictionary OsPersistentStoreCoordinator::metadataForPersistentStore(std::shared_ptr<OsPersistentStore> const& store) const
{
    std::lock_guard guard(m_lock);
    if (!store || store != m_store)
        return {};
    return store->impl().metadata;
}

void OsPersistentStoreCoordinator::setMetadata(OsDictionary metadata, std::shared_ptr<OsPersistentStore> const& store)
{
    std::lock_guard guard(m_lock);
    if (!store || store != m_store)
        return;
    auto& impl = store->impl();
    // The store's own keys always describe the file as it is.
    for (auto key : { OsStoreTypeKey, OsStoreUUIDKey, OsStoreModelVersionHashesKey, OsStoreModelVersionIdentifierKey }) {
        if (auto value = impl.metadata.find(key))
            metadata.set(key, *value);
    }
    impl.metadata = std::move(metadata);
    impl.metadataDirty = true;
}

std::optional<OsDictionary> OsPersistentStoreCoordinator::pendingMetadata() const
{
    std::lock_guard guard(m_lock);
    if (m_store && m_store->impl().metadataDirty)
        return m_store->impl().metadata;
    return std::nullopt;
}

void OsPersistentStoreCoordinator::metadataWasSaved()
{
    std::lock_guard guard(m_lock);
    if (m_store)
        m_store->impl().metadataDirty = false;
}

OsResult<OsDictionary> OsPersistentStoreCoordinator::metadataForPersistentStoreOfType(std::string const& type, OsURL const& url, OsDictionary const&)
{
    return OsPersistentStore::Impl::readMetadata(type, url);
}

OsStatus OsPersistentStoreCoordinator::setMetadataForPersistentStoreOfType(OsDictionary const& metadata, std::string const& type,
    OsURL const& url, OsDictionary const&)
{
    return OsPersistentStore::Impl::writeMetadata(metadata, type, url);
}

OsStatus OsPersistentStoreCoordinator::destroyPersistentStoreAtURL(OsURL const& url, std::string const& type, OsDictionary const&)
{
    {
        std::lock_guard guard(m_lock);
        if (m_store && OsPersistentStoreCoordinatorDetail::sameFile(m_store->URL(), url))
            m_store.reset();
    }
    if (type == OsInMemoryStoreType)
        return {};
    if (!url.isFileURL())
        return OsStoreMakeError(OsStoreError::InvalidRequest, "a store file needs a file URL: " + url.absoluteString());
    std::string path = url.filePath();
    for (auto suffix : { "", "-wal", "-shm", "-journal" }) {
        std::string file = path + suffix;
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            return OsError::posix(errno, "cannot delete store file", file);
    }
    return {};
}

OsManagedObjectID OsPersistentStoreCoordinator::managedObjectIDForURIRepresentation(OsURL const& url) const
{
    return managedObjectIDForURIRepresentation(url.absoluteString());
}

OsManagedObjectID OsPersistentStoreCoordinator::managedObjectIDForURIRepresentation(std::string_view uri) const
{
    std::string prefix = std::string(OsManagedObjectIDURIScheme) + "://";
    if (uri.substr(0, prefix.size()) != prefix)
        return {};
    uri.remove_prefix(prefix.size());
    auto slash = uri.find('/');
    if (slash == std::string_view::npos || slash == 0)
        return {};
    std::string storeIdentifier(uri.substr(0, slash));
    uri.remove_prefix(slash + 1);
    slash = uri.find('/');
    if (slash == std::string_view::npos)
        return {};
    std::string entityName(uri.substr(0, slash));
    std::string_view key = uri.substr(slash + 1);
    if (key.size() < 2 || key[0] != 'p' || key.size() > 20)
        return {};
    int64_t primaryKey = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9')
            return {};
        primaryKey = primaryKey * 10 + (c - '0');
    }
    if (primaryKey <= 0)
        return {};
    auto entity = m_model->entityNamed(entityName);
    auto current = store();
    if (!entity || !current || current->identifier() != storeIdentifier)
        return {};
    return OsManagedObjectID::permanent(entity, current->impl().sharedIdentifier, primaryKey);
}

void OsPersistentStoreCoordinator::performBlockAndWait(std::function<void()> const& block)
{
    std::lock_guard guard(m_lock);
    if (block)
        block();
}

void OsPersistentStoreCoordinator::registerAutomaticMerging(std::shared_ptr<OsManagedObjectContext> const& context, bool enabled)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_automaticContexts, [&](auto const& weak) {
        auto strong = weak.lock();
        return !strong || strong == context;
    });
    if (enabled)
        m_automaticContexts.push_back(context);
}

void OsPersistentStoreCoordinator::contextDidSave(OsManagedObjectContext* sender, std::shared_ptr<OsManagedObjectContextNotification const> const& notification)
{
    std::vector<std::shared_ptr<OsManagedObjectContext>> targets;
    {
        std::lock_guard guard(m_lock);
        for (auto const& weak : m_automaticContexts) {
            auto strong = weak.lock();
            if (strong && strong.get() != sender)
                targets.push_back(std::move(strong));
        }
    }
    if (targets.empty())
        return;
    // Other queues get the values only: the objects belong to the sender's queue.
    auto values = std::make_shared<OsManagedObjectContextNotification>();
    values->name = notification->name;
    values->insertedObjectIDs = notification->insertedObjectIDs;
    values->updatedObjectIDs = notification->updatedObjectIDs;
    values->deletedObjectIDs = notification->deletedObjectIDs;
    values->insertedRows = notification->insertedRows;
    values->updatedRows = notification->updatedRows;
    values->changedKeys = notification->changedKeys;
    for (auto const& target : targets) {
        target->perform([weak = std::weak_ptr<OsManagedObjectContext>(target), notification = values] {
            if (auto context = weak.lock())
                context->mergeChangesFromContextDidSaveNotification(*notification);
        });
    }
}
