#include "OsManagedObjectContext.h"

#include "OsEntityDescription.h"
#include "OsLog.h"
#include "OsManagedObject.h"
#include "OsManagedObjectContextPrivate.h"
#include "OsManagedObjectModel.h"
#include "OsNotificationCenter.h"
#include "OsPersistentStoreCoordinator.h"
#include "OsPersistentStorePrivate.h"
#include "OsPredicatePrivate.h"
#include "OsStoreError.h"
#include "OsStoreSQLCompiler.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_set>

namespace OsManagedObjectContextDetail {

OsLog const& log()
{
    static OsLog const instance("com.kestrane.Folira", "Store");
    return instance;
}

// Contexts whose perform block runs on this thread, innermost first. A chain
// of scopes on the stack rather than a container: the head pointer is never
// destroyed, so a static object that saves its store while the process exits
// (after this thread's thread-local objects are gone) still finds it.
struct PerformScope;
thread_local PerformScope* innermostScope = nullptr;

struct PerformScope {
    explicit PerformScope(OsManagedObjectContext::Impl* impl)
        : m_impl(impl)
        , m_outer(innermostScope)
    {
        innermostScope = this;
        ++impl->performDepth;
    }
    ~PerformScope()
    {
        --m_impl->performDepth;
        innermostScope = m_outer;
    }
    PerformScope(PerformScope const&) = delete;
    PerformScope& operator=(PerformScope const&) = delete;
    OsManagedObjectContext::Impl* m_impl;
    PerformScope* m_outer;
};

struct ObserverEntry {
    uint64_t token;
    std::string name;
    OsManagedObjectContext const* context;     // null: every context
    std::weak_ptr<OsManagedObjectContext> weakContext;
    OsManagedObjectContext::Observer block;
};

struct Registry {
    std::mutex lock;
    uint64_t nextToken { 1 };
    std::vector<ObserverEntry> observers;
    // Payloads of notifications being posted on the notification center.
    std::map<uint64_t, std::shared_ptr<OsManagedObjectContextNotification const>> payloads;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

constexpr char const* payloadTokenKey = "OsManagedObjectContextNotificationToken";

OsError noStore()
{
    return OsStoreMakeError(OsStoreError::NoPersistentStore, "the context's coordinator has no store loaded");
}

} // namespace OsManagedObjectContextDetail

// ---- Creation and properties ------------------------------------------------------

OsManagedObjectContext::OsManagedObjectContext()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->owner = this;
}

OsManagedObjectContext::~OsManagedObjectContext()
{
    for (auto& [id, weak] : m_impl->registered) {
        if (auto object = weak.lock()) {
            object->m_inChangedSet = false;
            object->m_inserted = false;
            object->m_deleted = false;
        }
    }
}

std::shared_ptr<OsManagedObjectContext> OsManagedObjectContext::create(ConcurrencyType type)
{
    auto context = std::shared_ptr<OsManagedObjectContext>(new OsManagedObjectContext);
    context->m_impl->type = type;
    if (type == ConcurrencyType::PrivateQueue)
        context->m_impl->queue = OsDispatchQueue::createSerial("com.kestrane.Folira.OsManagedObjectContext", OsQoSClass::UserInitiated);
    else if (type == ConcurrencyType::MainQueue)
        context->m_impl->queue = OsDispatchQueue::main();
    return context;
}

OsManagedObjectContext::ConcurrencyType OsManagedObjectContext::concurrencyType() const { return m_impl->type; }
std::shared_ptr<OsPersistentStoreCoordinator> OsManagedObjectContext::persistentStoreCoordinator() const { return m_impl->coordinator; }

void OsManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<OsPersistentStoreCoordinator> coordinator)
{
    if (m_impl->coordinator && m_impl->automaticallyMerges)
        m_impl->coordinator->registerAutomaticMerging(sharedAs<OsManagedObjectContext>(), false);
    m_impl->coordinator = std::move(coordinator);
    if (m_impl->coordinator && m_impl->automaticallyMerges)
        m_impl->coordinator->registerAutomaticMerging(sharedAs<OsManagedObjectContext>(), true);
}

std::string OsManagedObjectContext::name() const { return m_impl->name; }
void OsManagedObjectContext::setName(std::string name) { m_impl->name = std::move(name); }
OsMergePolicy OsManagedObjectContext::mergePolicy() const { return m_impl->mergePolicy; }
void OsManagedObjectContext::setMergePolicy(OsMergePolicy policy) { m_impl->mergePolicy = policy; }
bool OsManagedObjectContext::automaticallyMergesChangesFromParent() const { return m_impl->automaticallyMerges; }

void OsManagedObjectContext::setAutomaticallyMergesChangesFromParent(bool merges)
{
    m_impl->automaticallyMerges = merges;
    if (m_impl->coordinator)
        m_impl->coordinator->registerAutomaticMerging(sharedAs<OsManagedObjectContext>(), merges);
}

// ---- Queues -----------------------------------------------------------------------

bool OsManagedObjectContext::Impl::isOnQueue() const
{
    if (type == ConcurrencyType::Confinement)
        return true;
    for (auto scope = OsManagedObjectContextDetail::innermostScope; scope; scope = scope->m_outer) {
        if (scope->m_impl == this)
            return true;
    }
    return type == ConcurrencyType::MainQueue && OsDispatchQueue::isMainThread();
}

bool OsManagedObjectContext::Impl::checkQueue(char const* function) const
{
#ifndef NDEBUG
    if (!isOnQueue()) {
        OsReportAssertionFailure(__FILE__, __LINE__, function, "isOnContextQueue()",
            "a context (" + (name.empty() ? std::string("unnamed") : name) + ") or one of its objects was used off the context's queue");
        return false;
    }
#endif
    return true;
}

bool OsManagedObjectContext::isOnContextQueue() const
{
    return m_impl->isOnQueue();
}

void OsManagedObjectContext::perform(std::function<void()> block)
{
    if (!block)
        return;
    auto self = sharedAs<OsManagedObjectContext>();
    auto run = [self, block = std::move(block)] {
        OsManagedObjectContextDetail::PerformScope scope(self->m_impl.get());
        block();
        if (self->m_impl->performDepth == 1 && self->m_impl->type != ConcurrencyType::MainQueue)
            self->processPendingChanges();
    };
    if (m_impl->type == ConcurrencyType::Confinement)
        run();
    else
        m_impl->queue->async(std::move(run));
}

void OsManagedObjectContext::performAndWait(std::function<void()> const& block)
{
    if (!block)
        return;
    auto self = sharedAs<OsManagedObjectContext>();
    auto run = [&] {
        OsManagedObjectContextDetail::PerformScope scope(m_impl.get());
        block();
        if (m_impl->performDepth == 1 && m_impl->type == ConcurrencyType::PrivateQueue)
            processPendingChanges();
    };
    if (m_impl->isOnQueue())
        run();
    else
        m_impl->queue->sync(run);
}

// ---- Registration -----------------------------------------------------------------

std::shared_ptr<OsPersistentStore> OsManagedObjectContext::Impl::store() const
{
    return coordinator ? coordinator->store() : nullptr;
}

OsResult<std::shared_ptr<OsPersistentStore>> OsManagedObjectContext::Impl::requireStore() const
{
    auto current = store();
    if (!current)
        return OsManagedObjectContextDetail::noStore();
    return current;
}

OsEntityDescription const* OsManagedObjectContext::Impl::entityNamed(std::string_view entityName) const
{
    if (!coordinator)
        return nullptr;
    return coordinator->managedObjectModel()->entityPointerNamed(entityName);
}

OsManagedObjectID OsManagedObjectContext::Impl::idForKey(OsEntityDescription const& entity, int64_t primaryKey) const
{
    auto current = store();
    return OsManagedObjectID::permanent(entity.sharedEntity(), current ? current->impl().sharedIdentifier : nullptr, primaryKey);
}

OsManagedObjectContext::Impl::RegistryKey OsManagedObjectContext::Impl::registryKey(OsManagedObjectID const& id) const
{
    if (id.isNull())
        return { nullptr, 0 };
    auto entity = &id.entity();
    // An ID made with another instance of the model names its entity.
    if (coordinator && entity->managedObjectModel() != coordinator->managedObjectModel().get())
        entity = entityNamed(id.entityName());
    return { entity, id.isTemporaryID() ? -int64_t(id.temporaryNumber()) : id.primaryKey() };
}

std::shared_ptr<OsManagedObject> OsManagedObjectContext::Impl::registeredObject(OsManagedObjectID const& id) const
{
    auto found = registered.find(registryKey(id));
    if (found == registered.end())
        return nullptr;
    return found->second.lock();
}

void OsManagedObjectContext::Impl::registerObject(std::shared_ptr<OsManagedObject> const& object)
{
    registered[registryKey(object->m_objectID)] = object;
    sweepIfNeeded();
}

void OsManagedObjectContext::Impl::unregisterObject(OsManagedObject& object)
{
    auto found = registered.find(registryKey(object.m_objectID));
    if (found != registered.end()) {
        auto strong = found->second.lock();
        if (!strong || strong.get() == &object)
            registered.erase(found);
    }
}

void OsManagedObjectContext::Impl::sweepIfNeeded()
{
    if (registered.size() < sweepThreshold)
        return;
    std::erase_if(registered, [](auto const& entry) { return entry.second.expired(); });
    sweepThreshold = std::max<size_t>(1024, registered.size() * 2);
}

void OsManagedObjectContext::Impl::applyRow(OsManagedObject& object, std::shared_ptr<OsStoreRow const> const& row) const
{
    object.m_committed = row;
    object.m_values.clear();
    object.m_valuesCopied = false;
    object.m_fault = false;
    auto const& relationships = object.m_entity->relationships();
    object.m_toOne.assign(relationships.size(), OsManagedObjectID());
    object.m_toMany.assign(relationships.size(), OsManagedObject::ToMany());
    for (auto const& relationship : relationships) {
        if (relationship.isToMany())
            continue;
        int64_t key = row && size_t(relationship.index()) < row->toOne.size() ? row->toOne[size_t(relationship.index())] : 0;
        if (key)
            object.m_toOne[size_t(relationship.index())] = idForKey(*relationship.destinationEntity(), key);
    }
}

std::shared_ptr<OsManagedObject> OsManagedObjectContext::Impl::materialize(OsEntityDescription const& entity, std::shared_ptr<OsStoreRow const> const& row)
{
    auto id = idForKey(entity, row->primaryKey);
    if (auto object = registeredObject(id)) {
        if (object->m_fault) {
            applyRow(*object, row);
            object->awakeFromFetch();
        } else if (!object->m_inChangedSet && object->m_committed && object->m_committed->version != row->version) {
            applyRow(*object, row);
        }
        return object;
    }
    auto object = entity.makeObject();
    object->m_entity = entity.sharedEntity();
    object->m_context = owner->weakAs<OsManagedObjectContext>();
    object->m_objectID = std::move(id);
    applyRow(*object, row);
    registerObject(object);
    object->awakeFromFetch();
    return object;
}

void OsManagedObjectContext::Impl::fireFault(OsManagedObject const& constObject) const
{
    auto& object = const_cast<OsManagedObject&>(constObject);
    if (!object.m_fault)
        return;
    std::shared_ptr<OsStoreRow const> row;
    auto current = store();
    if (current && !object.m_objectID.isTemporaryID()) {
        std::lock_guard guard(coordinator->storeLock());
        auto fetched = current->impl().fetchRow(*object.m_entity, object.m_objectID.primaryKey());
        if (fetched)
            row = *fetched;
        else
            OsManagedObjectContextDetail::log().error("cannot read {}: {}", object.m_objectID.URIString(), fetched.error().description());
    }
    if (row) {
        applyRow(object, row);
        object.awakeFromFetch();
        return;
    }
    OsReportAssertionFailure(__FILE__, __LINE__, __func__, "row exists",
        "the object " + object.m_objectID.URIString() + " could not be read: its row is gone");
    auto empty = std::make_shared<OsStoreRow>();
    empty->attributes.assign(object.m_entity->attributes().size(), OsValue());
    empty->toOne.assign(object.m_entity->relationships().size(), 0);
    applyRow(object, empty);
}

void OsManagedObjectContext::Impl::fulfillFaults(std::vector<std::shared_ptr<OsManagedObject>> const& objects) const
{
    // One query per entity and 500 keys instead of one per object.
    std::map<OsEntityDescription const*, std::vector<OsManagedObject*>> faults;
    for (auto const& object : objects) {
        if (object && object->m_fault && !object->m_objectID.isTemporaryID())
            faults[object->m_entity.get()].push_back(object.get());
    }
    auto current = store();
    if (faults.empty() || !current)
        return;
    for (auto& [entity, list] : faults) {
        for (size_t start = 0; start < list.size(); start += 500) {
            size_t end = std::min(list.size(), start + 500);
            OsStoreQuery query;
            query.where = "t0.\"_pk\" IN (";
            for (size_t i = start; i < end; ++i) {
                query.where += i == start ? "?" : ", ?";
                query.bindings.emplace_back(list[i]->m_objectID.primaryKey());
            }
            query.where += ")";
            query.orderBy = "t0.\"_pk\" ASC";
            OsResult<std::vector<std::shared_ptr<OsStoreRow const>>> rows = std::vector<std::shared_ptr<OsStoreRow const>>();
            {
                std::lock_guard guard(coordinator->storeLock());
                rows = current->impl().fetchRows(*entity, query, 0, 0);
            }
            if (!rows)
                continue;
            std::unordered_map<int64_t, std::shared_ptr<OsStoreRow const>> byKey;
            for (auto const& row : *rows)
                byKey[row->primaryKey] = row;
            for (size_t i = start; i < end; ++i) {
                auto found = byKey.find(list[i]->m_objectID.primaryKey());
                if (found != byKey.end() && list[i]->m_fault) {
                    applyRow(*list[i], found->second);
                    list[i]->awakeFromFetch();
                }
            }
        }
    }
}

void OsManagedObjectContext::Impl::detach(OsManagedObject& object)
{
    unregisterObject(object);
    object.m_context.reset();
    object.m_inChangedSet = false;
    object.m_inserted = false;
    object.m_deleted = false;
}

void OsManagedObjectContext::Impl::addToChanged(OsManagedObject& object)
{
    if (object.m_inChangedSet)
        return;
    object.m_inChangedSet = true;
    changed.push_back(object.sharedAs<OsManagedObject>());
}

bool OsManagedObjectContext::Impl::hasChangesOfEntity(OsEntityDescription const& entity) const
{
    for (auto const& object : changed) {
        if (object->m_inChangedSet && object->m_entity->name() == entity.name())
            return true;
    }
    return false;
}

// ---- Change records ---------------------------------------------------------------

OsManagedObjectContext::Impl::Pending& OsManagedObjectContext::Impl::pendingFor(OsManagedObject& object)
{
    if (object.m_pendingSlot < pending.size() && pending[object.m_pendingSlot].object.get() == &object)
        return pending[object.m_pendingSlot];
    object.m_pendingSlot = pending.size();
    pending.push_back(Pending { object.sharedAs<OsManagedObject>() });
    scheduleProcessing();
    return pending.back();
}

void OsManagedObjectContext::Impl::clearPending()
{
    for (auto& entry : pending)
        entry.object->m_pendingSlot = SIZE_MAX;
    pending.clear();
}

void OsManagedObjectContext::Impl::recordInserted(OsManagedObject& object)
{
    addToChanged(object);
    pendingFor(object).inserted = true;
}

void OsManagedObjectContext::Impl::recordDeleted(OsManagedObject& object)
{
    addToChanged(object);
    pendingFor(object).deleted = true;
}

void OsManagedObjectContext::Impl::recordUpdated(OsManagedObject& object, std::string const& key)
{
    addToChanged(object);
    auto& entry = pendingFor(object);
    if (entry.inserted || entry.deleted)
        return;
    entry.updated = true;
    if (std::find(entry.keys.begin(), entry.keys.end(), key) == entry.keys.end())
        entry.keys.push_back(key);
}

void OsManagedObjectContext::Impl::recordRefreshed(OsManagedObject& object, std::vector<std::string> keys)
{
    auto& entry = pendingFor(object);
    if (entry.inserted || entry.deleted)
        return;
    entry.refreshed = true;
    for (auto& key : keys) {
        if (std::find(entry.keys.begin(), entry.keys.end(), key) == entry.keys.end())
            entry.keys.push_back(std::move(key));
    }
}

void OsManagedObjectContext::Impl::scheduleProcessing()
{
    if (type != ConcurrencyType::MainQueue || processScheduled)
        return;
    processScheduled = true;
    OsDispatchQueue::main()->async([weak = owner->weakAs<OsManagedObjectContext>()] {
        if (auto context = weak.lock()) {
            context->m_impl->processScheduled = false;
            context->processPendingChanges();
        }
    });
}

// ---- Relationships ----------------------------------------------------------------

bool OsManagedObjectContext::Impl::acceptsTarget(OsManagedObject const& source, OsRelationshipDescription const& relationship,
    OsManagedObject const* target) const
{
    if (!target)
        return true;
    if (target->m_context.lock().get() != owner) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "same context",
            "cannot relate " + source.m_entity->name() + "." + relationship.name() + " to an object of another context");
        return false;
    }
    if (target->m_entity->name() != relationship.destinationEntityName()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "destination entity",
            source.m_entity->name() + "." + relationship.name() + " takes " + relationship.destinationEntityName() + ", not " + target->m_entity->name());
        return false;
    }
    return true;
}

void OsManagedObjectContext::Impl::ensureToManyLoaded(OsManagedObject const& constObject, int index) const
{
    auto& object = const_cast<OsManagedObject&>(constObject);
    fireFault(object);
    auto& state = object.m_toMany[size_t(index)];
    if (state.loaded)
        return;
    state.loaded = true;
    state.committedLoaded = true;
    state.ids.clear();
    state.committed.clear();
    if (object.m_inserted || object.m_objectID.isTemporaryID())
        return;
    auto const& relationship = object.m_entity->relationships()[size_t(index)];
    auto current = store();
    if (!current)
        return;
    OsResult<std::vector<int64_t>> keys = std::vector<int64_t>();
    {
        std::lock_guard guard(coordinator->storeLock());
        keys = current->impl().fetchRelationshipKeys(relationship, object.m_objectID.primaryKey());
    }
    if (!keys) {
        OsManagedObjectContextDetail::log().error("cannot read {}.{}: {}", object.m_entity->name(), relationship.name(), keys.error().description());
        return;
    }
    for (auto key : *keys)
        state.committed.push_back(idForKey(*relationship.destinationEntity(), key));
    state.ids = state.committed;
    // Unsaved changes of the inverse to-ones in this context count too.
    if (relationship.storage() == OsRelationshipStorage::InverseColumn) {
        auto inverse = relationship.inverseRelationship();
        for (auto const& other : changed) {
            if (!other->m_inChangedSet || other->m_entity->name() != relationship.destinationEntityName() || other->m_fault)
                continue;
            bool pointsHere = !other->m_deleted && other->m_toOne[size_t(inverse->index())] == object.m_objectID;
            auto position = std::find(state.ids.begin(), state.ids.end(), other->m_objectID);
            if (pointsHere && position == state.ids.end())
                state.ids.push_back(other->m_objectID);
            else if (!pointsHere && position != state.ids.end())
                state.ids.erase(position);
        }
    }
}

void OsManagedObjectContext::Impl::setToOne(OsManagedObject& object, OsRelationshipDescription const& relationship,
    std::shared_ptr<OsManagedObject> const& target, bool maintainInverse)
{
    if (!acceptsTarget(object, relationship, target.get()))
        return;
    fireFault(object);
    if (target)
        fireFault(*target);
    OsManagedObjectID old = object.m_toOne[size_t(relationship.index())];
    OsManagedObjectID next = target ? target->m_objectID : OsManagedObjectID();
    if (old == next)
        return;
    auto self = object.sharedAs<OsManagedObject>();
    if (maintainInverse && relationship.inverseRelationship()) {
        auto const& inverse = *relationship.inverseRelationship();
        if (!old.isNull()) {
            if (auto previous = owner->objectWithID(old)) {
                if (inverse.isToMany())
                    removeToMany(*previous, inverse, self, false);
                else if (previous->m_toOne[size_t(inverse.index())] == object.m_objectID)
                    setToOne(*previous, inverse, nullptr, false);
            }
        }
        if (target) {
            if (inverse.isToMany()) {
                addToMany(*target, inverse, self, std::string::npos, false);
            } else {
                auto taken = target->m_toOne[size_t(inverse.index())];
                if (!taken.isNull() && taken != object.m_objectID) {
                    if (auto holder = owner->objectWithID(taken))
                        setToOne(*holder, relationship, nullptr, false);
                }
                setToOne(*target, inverse, self, false);
            }
        }
    }
    object.m_toOne[size_t(relationship.index())] = next;
    if (!object.m_inserted)
        recordUpdated(object, relationship.name());
}

void OsManagedObjectContext::Impl::addToMany(OsManagedObject& object, OsRelationshipDescription const& relationship,
    std::shared_ptr<OsManagedObject> const& target, size_t index, bool maintainInverse)
{
    if (!target || !acceptsTarget(object, relationship, target.get()))
        return;
    ensureToManyLoaded(object, relationship.index());
    auto& ids = object.m_toMany[size_t(relationship.index())].ids;
    if (std::find(ids.begin(), ids.end(), target->m_objectID) != ids.end())
        return;
    ids.insert(ids.begin() + long(std::min(index, ids.size())), target->m_objectID);
    if (!object.m_inserted)
        recordUpdated(object, relationship.name());
    if (maintainInverse && relationship.inverseRelationship()) {
        auto const& inverse = *relationship.inverseRelationship();
        auto self = object.sharedAs<OsManagedObject>();
        if (inverse.isToMany()) {
            addToMany(*target, inverse, self, std::string::npos, false);
        } else {
            fireFault(*target);
            auto previous = target->m_toOne[size_t(inverse.index())];
            if (!previous.isNull() && previous != object.m_objectID) {
                if (auto holder = owner->objectWithID(previous))
                    removeToMany(*holder, relationship, target, false);
            }
            setToOne(*target, inverse, self, false);
        }
    }
}

void OsManagedObjectContext::Impl::removeToMany(OsManagedObject& object, OsRelationshipDescription const& relationship,
    std::shared_ptr<OsManagedObject> const& target, bool maintainInverse)
{
    if (!target)
        return;
    ensureToManyLoaded(object, relationship.index());
    auto& ids = object.m_toMany[size_t(relationship.index())].ids;
    auto position = std::find(ids.begin(), ids.end(), target->m_objectID);
    if (position == ids.end())
        return;
    ids.erase(position);
    if (!object.m_inserted)
        recordUpdated(object, relationship.name());
    if (maintainInverse && relationship.inverseRelationship()) {
        auto const& inverse = *relationship.inverseRelationship();
        if (inverse.isToMany()) {
            removeToMany(*target, inverse, object.sharedAs<OsManagedObject>(), false);
        } else {
            fireFault(*target);
            if (target->m_toOne[size_t(inverse.index())] == object.m_objectID)
                setToOne(*target, inverse, nullptr, false);
        }
    }
}

// ---- Objects ----------------------------------------------------------------------

std::shared_ptr<OsManagedObject> OsManagedObjectContext::insertNewObjectForEntityForName(std::string_view entityName)
{
    m_impl->checkQueue(__func__);
    auto entity = m_impl->entityNamed(entityName);
    if (!entity) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "known entity",
            "no entity named " + std::string(entityName) + " in the context's model");
        return nullptr;
    }
    auto object = entity->makeObject();
    object->m_entity = entity->sharedEntity();
    object->m_context = weakAs<OsManagedObjectContext>();
    object->m_objectID = OsManagedObjectID::temporary(object->m_entity);
    object->m_inserted = true;
    object->m_valuesCopied = true;
    object->m_values.reserve(entity->attributes().size());
    for (auto const& attribute : entity->attributes())
        object->m_values.push_back(attribute.defaultValue());
    object->m_toOne.assign(entity->relationships().size(), OsManagedObjectID());
    object->m_toMany.assign(entity->relationships().size(), OsManagedObject::ToMany { true, {}, {}, true });
    m_impl->registerObject(object);
    m_impl->recordInserted(*object);
    object->awakeFromInsert();
    return object;
}

void OsManagedObjectContext::deleteObject(std::shared_ptr<OsManagedObject> const& object)
{
    m_impl->checkQueue(__func__);
    if (!object)
        return;
    if (object->m_context.lock().get() != this) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "own object", "cannot delete an object of another context");
        return;
    }
    if (object->m_deleted)
        return;
    m_impl->fireFault(*object);
    object->prepareForDeletion();
    object->m_deleted = true;
    m_impl->recordDeleted(*object);
    for (auto const& relationship : object->m_entity->relationships()) {
        switch (relationship.deleteRule()) {
        case OsDeleteRule::NoAction:
        case OsDeleteRule::Deny:
            break;
        case OsDeleteRule::Nullify:
        case OsDeleteRule::Cascade: {
            std::vector<std::shared_ptr<OsManagedObject>> targets;
            if (relationship.isToMany()) {
                m_impl->ensureToManyLoaded(*object, relationship.index());
                for (auto const& id : object->m_toMany[size_t(relationship.index())].ids) {
                    if (auto target = objectWithID(id))
                        targets.push_back(std::move(target));
                }
            } else if (auto const& id = object->m_toOne[size_t(relationship.index())]; !id.isNull()) {
                if (auto target = objectWithID(id))
                    targets.push_back(std::move(target));
            }
            for (auto const& target : targets) {
                if (relationship.deleteRule() == OsDeleteRule::Cascade && !target->m_deleted)
                    deleteObject(target);
                if (relationship.isToMany())
                    m_impl->removeToMany(*object, relationship, target);
                else
                    m_impl->setToOne(*object, relationship, nullptr);
            }
            break;
        }
        }
    }
}

std::shared_ptr<OsManagedObject> OsManagedObjectContext::objectWithID(OsManagedObjectID const& id)
{
    m_impl->checkQueue(__func__);
    if (id.isNull())
        return nullptr;
    if (auto object = m_impl->registeredObject(id))
        return object;
    if (id.isTemporaryID())
        return nullptr;
    auto entity = m_impl->entityNamed(id.entityName());
    auto current = m_impl->store();
    if (!entity || !current || id.storeIdentifier() != current->identifier())
        return nullptr;
    auto object = entity->makeObject();
    object->m_entity = entity->sharedEntity();
    object->m_context = weakAs<OsManagedObjectContext>();
    object->m_objectID = OsManagedObjectID::permanent(object->m_entity, current->impl().sharedIdentifier, id.primaryKey());
    object->m_fault = true;
    object->m_toOne.assign(entity->relationships().size(), OsManagedObjectID());
    object->m_toMany.assign(entity->relationships().size(), OsManagedObject::ToMany());
    m_impl->registerObject(object);
    return object;
}

OsResult<std::shared_ptr<OsManagedObject>> OsManagedObjectContext::existingObjectWithID(OsManagedObjectID const& id)
{
    m_impl->checkQueue(__func__);
    auto notFound = [&] {
        OsDictionary info;
        info.set(OsStoreErrorObjectURIKey, id.URIString());
        return OsStoreMakeError(OsStoreError::ObjectNotFound, "no object " + id.URIString(), std::move(info));
    };
    if (id.isNull())
        return notFound();
    auto object = m_impl->registeredObject(id);
    if (object && !object->m_fault)
        return object;
    if (id.isTemporaryID())
        return notFound();
    auto entity = m_impl->entityNamed(id.entityName());
    auto current = TRY(m_impl->requireStore());
    if (!entity || id.storeIdentifier() != current->identifier())
        return notFound();
    std::shared_ptr<OsStoreRow const> row;
    {
        std::lock_guard guard(m_impl->coordinator->storeLock());
        row = TRY(current->impl().fetchRow(*entity, id.primaryKey()));
    }
    if (!row)
        return notFound();
    return m_impl->materialize(*entity, row);
}

std::shared_ptr<OsManagedObject> OsManagedObjectContext::objectRegisteredForID(OsManagedObjectID const& id) const
{
    m_impl->checkQueue(__func__);
    return m_impl->registeredObject(id);
}

std::vector<std::shared_ptr<OsManagedObject>> OsManagedObjectContext::registeredObjects() const
{
    m_impl->checkQueue(__func__);
    std::vector<std::shared_ptr<OsManagedObject>> objects;
    for (auto const& [id, weak] : m_impl->registered) {
        if (auto object = weak.lock())
            objects.push_back(std::move(object));
    }
    return objects;
}

std::vector<std::shared_ptr<OsManagedObject>> OsManagedObjectContext::insertedObjects() const
{
    m_impl->checkQueue(__func__);
    return m_impl->changedWhere([](OsManagedObject const& object) { return object.m_inserted && !object.m_deleted; });
}

std::vector<std::shared_ptr<OsManagedObject>> OsManagedObjectContext::updatedObjects() const
{
    m_impl->checkQueue(__func__);
    return m_impl->changedWhere([](OsManagedObject const& object) { return object.isUpdated(); });
}

std::vector<std::shared_ptr<OsManagedObject>> OsManagedObjectContext::deletedObjects() const
{
    m_impl->checkQueue(__func__);
    return m_impl->changedWhere([](OsManagedObject const& object) { return object.m_deleted && !object.m_inserted; });
}

bool OsManagedObjectContext::hasChanges() const
{
    m_impl->checkQueue(__func__);
    for (auto const& object : m_impl->changed) {
        if (!object->m_inChangedSet)
            continue;
        if (object->m_inserted != object->m_deleted || (!object->m_inserted && object->isUpdated()))
            return true;
    }
    return false;
}

// ---- Fetching ---------------------------------------------------------------------

namespace OsManagedObjectContextDetail {

bool idOrder(OsManagedObjectID const& a, OsManagedObjectID const& b)
{
    if (a.isTemporaryID() != b.isTemporaryID())
        return !a.isTemporaryID();
    if (a.isTemporaryID())
        return a.temporaryNumber() < b.temporaryNumber();
    return a.primaryKey() < b.primaryKey();
}

OsError unknownEntity(std::string const& name)
{
    OsDictionary info;
    info.set(OsStoreErrorEntityKey, name);
    return OsStoreMakeError(OsStoreError::InvalidRequest, "no entity named " + name + " in the model", std::move(info));
}

} // namespace OsManagedObjectContextDetail

OsResult<std::vector<std::shared_ptr<OsManagedObject>>> OsManagedObjectContext::Impl::fetchObjects(OsFetchRequest const& request, bool applyWindow)
{
    using namespace OsManagedObjectContextDetail;
    auto entity = entityNamed(request.entityName());
    if (!entity)
        return unknownEntity(request.entityName());
    auto current = TRY(requireStore());
    auto query = TRY(OsStoreSQLCompiler::compile(*entity, request.predicate(), request.sortDescriptors()));
    bool pendingMatters = request.includesPendingChanges() && hasChangesOfEntity(*entity);
    int64_t limit = applyWindow ? request.fetchLimit() : 0;
    int64_t offset = applyWindow ? request.fetchOffset() : 0;
    bool inMemory = pendingMatters || !query.compiledPredicate;
    std::vector<std::shared_ptr<OsStoreRow const>> rows;
    {
        std::lock_guard guard(coordinator->storeLock());
        rows = TRY(current->impl().fetchRows(*entity, query, inMemory ? 0 : limit, inMemory ? 0 : offset));
    }
    std::vector<std::shared_ptr<OsManagedObject>> objects;
    objects.reserve(rows.size());
    for (auto const& row : rows)
        objects.push_back(materialize(*entity, row));
    if (!inMemory)
        return objects;

    std::vector<std::shared_ptr<OsManagedObject>> result;
    std::unordered_set<OsManagedObject const*> seen;
    auto const& predicate = request.predicate();
    auto matches = [&](OsManagedObject const& object) { return !predicate || predicate->evaluateWithObject(object); };
    for (auto& object : objects) {
        seen.insert(object.get());
        if (request.includesPendingChanges() && object->m_deleted)
            continue;
        bool reevaluate = !query.compiledPredicate || (request.includesPendingChanges() && object->m_inChangedSet);
        if (reevaluate && !matches(*object))
            continue;
        result.push_back(std::move(object));
    }
    if (request.includesPendingChanges()) {
        for (auto const& object : changed) {
            if (!object->m_inChangedSet || object->m_deleted || seen.count(object.get()) || object->m_entity->name() != entity->name())
                continue;
            if (matches(*object))
                result.push_back(object);
        }
    }
    if (!request.sortDescriptors().empty()) {
        OsSortObjects(result, request.sortDescriptors());
    } else {
        std::stable_sort(result.begin(), result.end(), [](auto const& a, auto const& b) { return idOrder(a->m_objectID, b->m_objectID); });
    }
    if (offset > 0)
        result.erase(result.begin(), result.begin() + std::min<long>(long(result.size()), long(offset)));
    if (limit > 0 && int64_t(result.size()) > limit)
        result.resize(size_t(limit));
    return result;
}

OsResult<std::vector<std::shared_ptr<OsManagedObject>>> OsManagedObjectContext::executeFetchRequest(OsFetchRequest const& request)
{
    m_impl->checkQueue(__func__);
    return m_impl->fetchObjects(request);
}

OsResult<std::vector<OsManagedObjectID>> OsManagedObjectContext::executeFetchRequestForObjectIDs(OsFetchRequest const& request)
{
    using namespace OsManagedObjectContextDetail;
    m_impl->checkQueue(__func__);
    auto entity = m_impl->entityNamed(request.entityName());
    if (!entity)
        return unknownEntity(request.entityName());
    auto current = TRY(m_impl->requireStore());
    auto query = TRY(OsStoreSQLCompiler::compile(*entity, request.predicate(), request.sortDescriptors()));
    std::vector<OsManagedObjectID> ids;
    if (query.compiledPredicate && !(request.includesPendingChanges() && m_impl->hasChangesOfEntity(*entity))) {
        std::vector<int64_t> keys;
        {
            std::lock_guard guard(m_impl->coordinator->storeLock());
            keys = TRY(current->impl().fetchKeys(*entity, query, request.fetchLimit(), request.fetchOffset()));
        }
        ids.reserve(keys.size());
        for (auto key : keys)
            ids.push_back(m_impl->idForKey(*entity, key));
        return ids;
    }
    auto objects = TRY(m_impl->fetchObjects(request));
    for (auto const& object : objects)
        ids.push_back(object->m_objectID);
    return ids;
}

OsResult<int64_t> OsManagedObjectContext::countForFetchRequest(OsFetchRequest const& request)
{
    using namespace OsManagedObjectContextDetail;
    m_impl->checkQueue(__func__);
    auto entity = m_impl->entityNamed(request.entityName());
    if (!entity)
        return unknownEntity(request.entityName());
    auto current = TRY(m_impl->requireStore());
    auto query = TRY(OsStoreSQLCompiler::compile(*entity, request.predicate(), {}));
    if (query.compiledPredicate && !(request.includesPendingChanges() && m_impl->hasChangesOfEntity(*entity))) {
        std::lock_guard guard(m_impl->coordinator->storeLock());
        return current->impl().count(*entity, query, request.fetchLimit(), request.fetchOffset());
    }
    auto objects = TRY(m_impl->fetchObjects(request));
    return int64_t(objects.size());
}

OsResult<std::vector<OsDictionary>> OsManagedObjectContext::executeFetchRequestForDictionaries(OsFetchRequest const& request)
{
    using namespace OsManagedObjectContextDetail;
    m_impl->checkQueue(__func__);
    auto entity = m_impl->entityNamed(request.entityName());
    if (!entity)
        return unknownEntity(request.entityName());
    auto current = TRY(m_impl->requireStore());
    std::vector<std::string> properties = request.propertiesToFetch();
    if (properties.empty()) {
        for (auto const& attribute : entity->attributes())
            properties.push_back(attribute.name());
    }
    std::vector<OsRelationshipDescription const*> relationships;
    for (auto const& name : properties) {
        auto property = entity->propertyNamed(name);
        if (property.kind == OsEntityDescription::Property::Kind::None)
            return OsStoreMakeError(OsStoreError::InvalidRequest, "no property " + name + " in " + entity->name());
        auto relationship = property.kind == OsEntityDescription::Property::Kind::Relationship ? &entity->relationships()[size_t(property.index)] : nullptr;
        if (relationship && relationship->isToMany())
            return OsStoreMakeError(OsStoreError::InvalidRequest, "cannot fetch the to-many " + name + " as a value");
        relationships.push_back(relationship);
    }
    auto query = TRY(OsStoreSQLCompiler::compile(*entity, request.predicate(), request.sortDescriptors()));
    std::vector<OsDictionary> result;
    auto add = [&](OsDictionary dictionary) {
        if (request.returnsDistinctResults() && std::find(result.begin(), result.end(), dictionary) != result.end())
            return;
        result.push_back(std::move(dictionary));
    };
    if (query.compiledPredicate && !(request.includesPendingChanges() && m_impl->hasChangesOfEntity(*entity))) {
        std::vector<std::vector<OsValue>> rows;
        {
            std::lock_guard guard(m_impl->coordinator->storeLock());
            rows = TRY(current->impl().fetchValues(*entity, query, properties, request.returnsDistinctResults(), request.fetchLimit(), request.fetchOffset()));
        }
        for (auto const& row : rows) {
            OsDictionary dictionary;
            for (size_t i = 0; i < properties.size(); ++i) {
                if (row[i].isNull())
                    continue;
                if (relationships[i])
                    dictionary.set(properties[i], m_impl->idForKey(*relationships[i]->destinationEntity(), row[i].integerValue()).URIString());
                else
                    dictionary.set(properties[i], row[i]);
            }
            add(std::move(dictionary));
        }
        return result;
    }
    auto objects = TRY(m_impl->fetchObjects(request, !request.returnsDistinctResults()));
    for (auto const& object : objects) {
        OsDictionary dictionary;
        for (size_t i = 0; i < properties.size(); ++i) {
            if (relationships[i]) {
                if (auto target = object->objectForKey(properties[i]))
                    dictionary.set(properties[i], target->objectID().URIString());
            } else if (auto value = object->valueForKey(properties[i]); !value.isNull()) {
                dictionary.set(properties[i], std::move(value));
            }
        }
        add(std::move(dictionary));
    }
    if (request.returnsDistinctResults()) {
        int64_t offset = std::min<int64_t>(request.fetchOffset(), int64_t(result.size()));
        result.erase(result.begin(), result.begin() + long(offset));
        if (request.fetchLimit() > 0 && int64_t(result.size()) > request.fetchLimit())
            result.resize(size_t(request.fetchLimit()));
    }
    return result;
}

OsResult<OsManagedObjectContext::FetchResult> OsManagedObjectContext::execute(OsFetchRequest const& request)
{
    switch (request.resultType()) {
    case OsFetchRequestResultType::ManagedObject: return FetchResult(TRY(executeFetchRequest(request)));
    case OsFetchRequestResultType::ManagedObjectID: return FetchResult(TRY(executeFetchRequestForObjectIDs(request)));
    case OsFetchRequestResultType::Dictionary: return FetchResult(TRY(executeFetchRequestForDictionaries(request)));
    case OsFetchRequestResultType::Count: return FetchResult(TRY(countForFetchRequest(request)));
    }
    return OsStoreMakeError(OsStoreError::InvalidRequest, "unknown result type");
}

// ---- Saving -----------------------------------------------------------------------

namespace OsManagedObjectContextDetail {

OsError validationError(OsStoreError code, OsManagedObject const& object, std::string const& key, std::string const& message)
{
    OsDictionary info;
    info.set(OsStoreErrorObjectURIKey, object.objectID().URIString());
    info.set(OsStoreErrorEntityKey, object.entity().name());
    info.set(OsStoreErrorKeyKey, key);
    return OsStoreMakeError(code, message, std::move(info));
}

} // namespace OsManagedObjectContextDetail

OsStatus OsManagedObjectContext::save()
{
    using namespace OsManagedObjectContextDetail;
    auto& impl = *m_impl;
    impl.checkQueue(__func__);
    processPendingChanges();

    auto collect = [&](std::vector<std::shared_ptr<OsManagedObject>>& inserted, std::vector<std::shared_ptr<OsManagedObject>>& updated,
                       std::vector<std::shared_ptr<OsManagedObject>>& deleted) {
        inserted.clear();
        updated.clear();
        deleted.clear();
        for (auto const& object : impl.changed) {
            if (!object->m_inChangedSet)
                continue;
            if (object->m_inserted && !object->m_deleted)
                inserted.push_back(object);
            else if (object->m_deleted && !object->m_inserted)
                deleted.push_back(object);
            else if (!object->m_inserted && object->isUpdated())
                updated.push_back(object);
        }
    };
    std::vector<std::shared_ptr<OsManagedObject>> inserted, updated, deleted;
    collect(inserted, updated, deleted);
    auto metadata = impl.coordinator ? impl.coordinator->pendingMetadata() : std::nullopt;
    if (inserted.empty() && updated.empty() && deleted.empty() && !metadata) {
        // Nothing to write; forget inserted-then-deleted objects and reverted changes.
        for (auto const& object : impl.changed) {
            if (object->m_inChangedSet && object->m_inserted && object->m_deleted)
                impl.detach(*object);
            object->m_inChangedSet = false;
        }
        impl.changed.clear();
        return {};
    }
    auto store = TRY(impl.requireStore());

    {
        auto willSave = std::make_shared<OsManagedObjectContextNotification>();
        willSave->name = OsManagedObjectContextWillSaveNotification;
        willSave->context = sharedAs<OsManagedObjectContext>();
        impl.post(willSave);
    }
    for (auto const& list : { inserted, updated, deleted }) {
        for (auto const& object : list)
            object->willSave();
    }
    processPendingChanges();
    collect(inserted, updated, deleted);

    // Validation: nothing is written when an object is not valid.
    for (auto const& list : { &inserted, &updated }) {
        for (auto const& object : *list) {
            for (auto const& attribute : object->m_entity->attributes()) {
                if (!attribute.isOptional() && object->attributeValue(attribute.index()).isNull()) {
                    return validationError(OsStoreError::ValidationMissingMandatoryProperty, *object, attribute.name(),
                        object->m_entity->name() + "." + attribute.name() + " is required");
                }
            }
            for (auto const& relationship : object->m_entity->relationships()) {
                if (!relationship.isOptional() && !relationship.isToMany() && object->m_toOne[size_t(relationship.index())].isNull()) {
                    return validationError(OsStoreError::ValidationMissingMandatoryProperty, *object, relationship.name(),
                        object->m_entity->name() + "." + relationship.name() + " is required");
                }
            }
        }
    }
    for (auto const& object : deleted) {
        for (auto const& relationship : object->m_entity->relationships()) {
            if (relationship.deleteRule() != OsDeleteRule::Deny)
                continue;
            std::vector<OsManagedObjectID> targets;
            if (relationship.isToMany()) {
                impl.ensureToManyLoaded(*object, relationship.index());
                targets = object->m_toMany[size_t(relationship.index())].ids;
            } else if (!object->m_toOne[size_t(relationship.index())].isNull()) {
                targets.push_back(object->m_toOne[size_t(relationship.index())]);
            }
            for (auto const& id : targets) {
                auto target = objectWithID(id);
                if (target && !target->m_deleted) {
                    return validationError(OsStoreError::ValidationRelationshipDeniedDelete, *object, relationship.name(),
                        "cannot delete " + object->m_objectID.URIString() + " while " + relationship.name() + " holds objects");
                }
            }
        }
    }

    // The plan: inserts refer to one another by their index in it.
    OsStoreSavePlan plan;
    plan.metadata = impl.coordinator->pendingMetadata();
    for (size_t i = 0; i < inserted.size(); ++i)
        inserted[i]->m_saveSlot = int(i);
    struct SlotsReset {
        std::vector<std::shared_ptr<OsManagedObject>>& objects;
        ~SlotsReset()
        {
            for (auto const& object : objects)
                object->m_saveSlot = -1;
        }
    } slotsReset { inserted };
    auto reference = [&](OsManagedObjectID const& id) -> OsStoreReference {
        if (id.isNull())
            return {};
        auto target = impl.registeredObject(id);
        if (id.isTemporaryID())
            return target && target->m_saveSlot >= 0 ? OsStoreReference { 0, target->m_saveSlot } : OsStoreReference {};
        if (target && target->m_deleted)
            return {};
        return { id.primaryKey(), -1 };
    };
    auto fill = [&](OsStoreWrite& write, OsManagedObject& object) {
        auto const& entity = *object.m_entity;
        write.entity = &entity;
        if (object.m_valuesCopied) {
            write.attributes = object.m_values;
        } else {
            write.attributes.reserve(entity.attributes().size());
            for (auto const& attribute : entity.attributes())
                write.attributes.push_back(object.attributeValue(attribute.index()));
        }
        if (entity.relationships().empty())
            return;
        write.toOne.resize(entity.relationships().size());
        for (auto const& relationship : entity.relationships()) {
            if (relationship.storage() == OsRelationshipStorage::Column)
                write.toOne[size_t(relationship.index())] = reference(object.m_toOne[size_t(relationship.index())]);
            if (relationship.storage() != OsRelationshipStorage::JoinTable)
                continue;
            auto const& state = object.m_toMany[size_t(relationship.index())];
            if (!state.loaded || (!object.m_inserted && !object.relationshipChanged(relationship.index())))
                continue;
            std::vector<OsStoreReference> targets;
            for (auto const& id : state.ids) {
                auto target = reference(id);
                if (!target.isNull())
                    targets.push_back(target);
            }
            write.joinTables.emplace_back(relationship.index(), std::move(targets));
        }
    };
    plan.writes.reserve(inserted.size() + updated.size() + deleted.size());
    for (auto const& object : inserted) {
        OsStoreWrite write;
        write.kind = OsStoreWrite::Kind::Insert;
        fill(write, *object);
        plan.writes.push_back(std::move(write));
    }
    for (auto const& object : updated) {
        OsStoreWrite write;
        write.kind = OsStoreWrite::Kind::Update;
        write.primaryKey = object->m_objectID.primaryKey();
        write.committed = object->m_committed;
        fill(write, *object);
        plan.writes.push_back(std::move(write));
    }
    for (auto const& object : deleted) {
        OsStoreWrite write;
        write.kind = OsStoreWrite::Kind::Delete;
        write.entity = object->m_entity.get();
        write.primaryKey = object->m_objectID.primaryKey();
        write.committed = object->m_committed;
        plan.writes.push_back(std::move(write));
    }

    std::vector<OsStoreWriteOutcome> outcomes;
    {
        std::lock_guard guard(impl.coordinator->storeLock());
        bool writesMetadata = plan.metadata.has_value();
        auto saved = store->impl().save(std::move(plan), impl.mergePolicy);
        if (!saved) {
            log().error("save failed: {}", saved.error().description());
            return saved.error();
        }
        outcomes = std::move(*saved);
        if (writesMetadata)
            impl.coordinator->metadataWasSaved();
    }

    // Written. References to the inserted objects, held by any object of the
    // context, take the permanent IDs; then the objects take their stored
    // state and IDs.
    auto const& storeIdentifier = store->impl().sharedIdentifier;
    auto permanentFor = [&](OsManagedObjectID const& id) -> OsManagedObjectID {
        auto target = impl.registeredObject(id);
        if (!target || target->m_saveSlot < 0)
            return id;
        return OsManagedObjectID::permanent(target->m_entity, storeIdentifier, outcomes[size_t(target->m_saveSlot)].primaryKey);
    };
    if (!inserted.empty()) {
        for (auto const& [id, weak] : impl.registered) {
            auto object = weak.lock();
            if (!object || object->m_entity->relationships().empty())
                continue;
            for (auto& reference : object->m_toOne) {
                if (reference.isTemporaryID())
                    reference = permanentFor(reference);
            }
            for (auto& state : object->m_toMany) {
                for (auto& reference : state.ids) {
                    if (reference.isTemporaryID())
                        reference = permanentFor(reference);
                }
                for (auto& reference : state.committed) {
                    if (reference.isTemporaryID())
                        reference = permanentFor(reference);
                }
            }
        }
    }
    auto notification = std::make_shared<OsManagedObjectContextNotification>();
    notification->name = OsManagedObjectContextDidSaveNotification;
    notification->context = sharedAs<OsManagedObjectContext>();
    notification->insertedObjects.reserve(inserted.size());
    notification->insertedObjectIDs.reserve(inserted.size());
    notification->insertedRows.reserve(inserted.size());
    auto takeRow = [&](OsManagedObject& object, std::shared_ptr<OsStoreRow const> const& row) {
        object.m_committed = row;
        object.m_values.clear();
        object.m_valuesCopied = false;
        for (auto const& relationship : object.m_entity->relationships()) {
            if (relationship.isToMany())
                continue;
            int64_t key = row->toOne[size_t(relationship.index())];
            object.m_toOne[size_t(relationship.index())] = key ? impl.idForKey(*relationship.destinationEntity(), key) : OsManagedObjectID();
        }
        for (auto& state : object.m_toMany) {
            if (state.loaded)
                state.committed = state.ids;
        }
    };
    size_t w = 0;
    for (auto const& object : inserted) {
        auto const& outcome = outcomes[w++];
        auto permanent = OsManagedObjectID::permanent(object->m_entity, storeIdentifier, outcome.primaryKey);
        // The registry entry moves to the new key without a new allocation.
        auto node = impl.registered.extract(impl.registryKey(object->m_objectID));
        object->m_objectID = permanent;
        object->m_inserted = false;
        if (node.empty()) {
            impl.registerObject(object);
        } else {
            node.key() = impl.registryKey(permanent);
            impl.registered.insert(std::move(node));
        }
        takeRow(*object, outcome.row);
        notification->insertedObjects.push_back(object);
        notification->insertedObjectIDs.push_back(std::move(permanent));
        notification->insertedRows.push_back(outcome.row);
    }
    for (auto const& object : updated) {
        auto const& outcome = outcomes[w++];
        if (outcome.status == OsStoreWriteOutcome::Status::Dropped) {
            notification->deletedObjectIDs.push_back(object->m_objectID);
            impl.detach(*object);
            continue;
        }
        auto changedKeys = object->changedKeys();
        takeRow(*object, outcome.row);
        notification->updatedObjects.push_back(object);
        notification->updatedObjectIDs.push_back(object->m_objectID);
        notification->updatedRows.push_back(outcome.row);
        notification->changedKeys[object->m_objectID] = std::move(changedKeys);
    }
    for (auto const& object : deleted) {
        notification->deletedObjects.push_back(object);
        notification->deletedObjectIDs.push_back(object->m_objectID);
    }
    for (auto const& object : impl.changed) {
        if (object->m_inChangedSet && object->m_deleted)
            impl.detach(*object);
        object->m_inChangedSet = false;
    }
    impl.changed.clear();
    for (auto const& list : { &inserted, &updated }) {
        for (auto const& object : *list)
            object->didSave();
    }
    std::shared_ptr<OsManagedObjectContextNotification const> posted = notification;
    impl.post(notification);
    impl.coordinator->contextDidSave(this, posted);
    return {};
}

// ---- Undoing and forgetting -------------------------------------------------------

void OsManagedObjectContext::rollback()
{
    auto& impl = *m_impl;
    impl.checkQueue(__func__);
    auto notification = std::make_shared<OsManagedObjectContextNotification>();
    notification->name = OsManagedObjectContextObjectsDidChangeNotification;
    notification->context = sharedAs<OsManagedObjectContext>();
    auto changedObjects = std::move(impl.changed);
    impl.changed.clear();
    impl.clearPending();
    for (auto const& object : changedObjects) {
        if (!object->m_inChangedSet)
            continue;
        object->m_inChangedSet = false;
        if (object->m_inserted) {
            if (!object->m_deleted) {
                notification->deletedObjects.push_back(object);
                notification->deletedObjectIDs.push_back(object->m_objectID);
            }
            impl.detach(*object);
            continue;
        }
        bool wasDeleted = object->m_deleted;
        bool wasUpdated = object->isUpdated();
        object->m_deleted = false;
        if (wasDeleted || wasUpdated) {
            auto committed = object->m_committed;
            impl.applyRow(*object, committed);
        }
        if (wasDeleted) {
            notification->insertedObjects.push_back(object);
            notification->insertedObjectIDs.push_back(object->m_objectID);
        } else if (wasUpdated) {
            notification->updatedObjects.push_back(object);
            notification->updatedObjectIDs.push_back(object->m_objectID);
            notification->refreshedObjects.push_back(object);
            notification->refreshedObjectIDs.push_back(object->m_objectID);
        }
    }
    // Loaded to-many lists may name objects that are gone now.
    for (auto const& [id, weak] : impl.registered) {
        if (auto object = weak.lock()) {
            for (auto& state : object->m_toMany) {
                if (state.loaded && state.ids != state.committed) {
                    state.ids = state.committed;
                }
            }
        }
    }
    if (!notification->isEmpty())
        impl.post(notification);
}

void OsManagedObjectContext::reset()
{
    auto& impl = *m_impl;
    impl.checkQueue(__func__);
    for (auto const& [id, weak] : impl.registered) {
        if (auto object = weak.lock()) {
            object->m_context.reset();
            object->m_inChangedSet = false;
            object->m_inserted = false;
            object->m_deleted = false;
        }
    }
    impl.registered.clear();
    impl.changed.clear();
    impl.clearPending();
    impl.sweepThreshold = 1024;
    auto notification = std::make_shared<OsManagedObjectContextNotification>();
    notification->name = OsManagedObjectContextObjectsDidChangeNotification;
    notification->context = sharedAs<OsManagedObjectContext>();
    notification->invalidatedAllObjects = true;
    impl.post(notification);
}

void OsManagedObjectContext::refreshObject(std::shared_ptr<OsManagedObject> const& object, bool mergeChanges)
{
    auto& impl = *m_impl;
    impl.checkQueue(__func__);
    if (!object || object->m_context.lock().get() != this || object->m_inserted)
        return;
    if (!mergeChanges) {
        object->willTurnIntoFault();
        object->m_inChangedSet = false;
        std::erase_if(impl.changed, [&](auto const& o) { return o.get() == object.get(); });
        object->m_deleted = false;
        object->m_committed.reset();
        object->m_values.clear();
        object->m_valuesCopied = false;
        object->m_toOne.assign(object->m_entity->relationships().size(), OsManagedObjectID());
        object->m_toMany.assign(object->m_entity->relationships().size(), OsManagedObject::ToMany());
        object->m_fault = true;
        object->didTurnIntoFault();
        return;
    }
    if (object->m_fault)
        return;
    auto current = impl.store();
    if (!current)
        return;
    std::shared_ptr<OsStoreRow const> row;
    {
        std::lock_guard guard(impl.coordinator->storeLock());
        auto fetched = current->impl().fetchRow(*object->m_entity, object->m_objectID.primaryKey());
        if (!fetched)
            return;
        row = *fetched;
    }
    OsManagedObjectContextNotification changes;
    changes.context = sharedAs<OsManagedObjectContext>();
    if (row) {
        changes.updatedObjectIDs.push_back(object->m_objectID);
        changes.updatedRows.push_back(row);
    } else {
        changes.deletedObjectIDs.push_back(object->m_objectID);
    }
    // A refresh keeps the object's own changes whatever the merge policy.
    auto policy = impl.mergePolicy;
    impl.mergePolicy = OsMergePolicy::mergeByPropertyObjectTrump();
    impl.merge(changes, true);
    impl.mergePolicy = policy;
}

void OsManagedObjectContext::refreshAllObjects()
{
    m_impl->checkQueue(__func__);
    for (auto const& object : registeredObjects())
        refreshObject(object, true);
}

void OsManagedObjectContext::processPendingChanges()
{
    auto& impl = *m_impl;
    impl.checkQueue(__func__);
    if (impl.pending.empty())
        return;
    auto notification = std::make_shared<OsManagedObjectContextNotification>();
    notification->name = OsManagedObjectContextObjectsDidChangeNotification;
    notification->context = sharedAs<OsManagedObjectContext>();
    for (auto& entry : impl.pending)
        entry.object->m_pendingSlot = SIZE_MAX;
    auto entries = std::move(impl.pending);
    impl.pending.clear();
    notification->insertedObjects.reserve(entries.size());
    notification->insertedObjectIDs.reserve(entries.size());
    for (auto& entry : entries) {
        auto const& object = entry.object;
        if (entry.inserted && entry.deleted)
            continue;
        if (entry.inserted) {
            notification->insertedObjects.push_back(object);
            notification->insertedObjectIDs.push_back(object->m_objectID);
        } else if (entry.deleted) {
            notification->deletedObjects.push_back(object);
            notification->deletedObjectIDs.push_back(object->m_objectID);
        } else if (entry.updated || entry.refreshed) {
            notification->updatedObjects.push_back(object);
            notification->updatedObjectIDs.push_back(object->m_objectID);
            if (entry.refreshed) {
                notification->refreshedObjects.push_back(object);
                notification->refreshedObjectIDs.push_back(object->m_objectID);
            }
            notification->changedKeys[object->m_objectID] = std::move(entry.keys);
        }
    }
    if (!notification->isEmpty())
        impl.post(notification);
}

// ---- Merging ----------------------------------------------------------------------

void OsManagedObjectContext::Impl::merge(OsManagedObjectContextNotification const& changes, bool fromRemote)
{
    if (!fromRemote && changes.context.get() == owner)
        return;
    auto current = store();
    if (!current)
        return;
    auto rowFor = [&](OsEntityDescription const& entity, OsManagedObjectID const& id, std::vector<std::shared_ptr<OsStoreRow const>> const& rows,
                      size_t index) -> std::shared_ptr<OsStoreRow const> {
        if (index < rows.size() && rows[index])
            return rows[index];
        std::lock_guard guard(coordinator->storeLock());
        auto fetched = current->impl().fetchRow(entity, id.primaryKey());
        return fetched ? *fetched : nullptr;
    };
    auto localID = [&](OsManagedObjectID const& id) -> std::pair<OsEntityDescription const*, OsManagedObjectID> {
        auto entity = entityNamed(id.entityName());
        if (!entity || id.isTemporaryID() || id.storeIdentifier() != current->identifier())
            return { nullptr, {} };
        return { entity, idForKey(*entity, id.primaryKey()) };
    };
    auto dropObject = [&](OsManagedObject& object) {
        auto& entry = pendingFor(object);
        entry.deleted = true;
        entry.updated = false;
        object.m_inChangedSet = false;
        std::erase_if(changed, [&](auto const& o) { return o.get() == &object; });
        detach(object);
    };

    for (auto const& incoming : changes.deletedObjectIDs) {
        auto [entity, id] = localID(incoming);
        if (!entity)
            continue;
        if (auto object = registeredObject(id))
            dropObject(*object);
    }
    for (size_t index = 0; index < changes.updatedObjectIDs.size(); ++index) {
        auto const& incoming = changes.updatedObjectIDs[index];
        auto [entity, id] = localID(incoming);
        if (!entity)
            continue;
        auto object = registeredObject(id);
        if (!object) {
            // Fetched-results controllers learn of objects that may now match.
            if (observedEntities.count(entity->name())) {
                if (auto row = rowFor(*entity, id, changes.updatedRows, index)) {
                    auto materialized = materialize(*entity, row);
                    recordRefreshed(*materialized, {});
                }
            }
            continue;
        }
        if (object->m_fault)
            continue;
        auto row = rowFor(*entity, id, changes.updatedRows, index);
        if (!row) {
            dropObject(*object);
            continue;
        }
        if (object->m_committed == row)
            continue;
        auto old = object->m_committed;
        std::vector<std::string> keys;
        for (auto const& attribute : entity->attributes()) {
            OsValue const& before = old ? old->attributes[size_t(attribute.index())] : OsValue::null();
            if (!(before == row->attributes[size_t(attribute.index())]))
                keys.push_back(attribute.name());
        }
        for (auto const& relationship : entity->relationships()) {
            if (relationship.isToMany())
                keys.push_back(relationship.name());
            else if ((old ? old->toOne[size_t(relationship.index())] : 0) != row->toOne[size_t(relationship.index())])
                keys.push_back(relationship.name());
        }
        bool hasLocalChanges = object->m_inChangedSet && (object->m_deleted || object->isUpdated());
        if (!hasLocalChanges) {
            applyRow(*object, row);
            recordRefreshed(*object, std::move(keys));
            continue;
        }
        auto policy = mergePolicy.type();
        if (policy == OsMergePolicyType::Error)
            continue;   // the save will report the conflict
        if (object->m_deleted) {
            object->m_committed = row;
            continue;
        }
        if (policy == OsMergePolicyType::Rollback) {
            applyRow(*object, row);
            recordRefreshed(*object, std::move(keys));
            continue;
        }
        // Property by property: which value each attribute keeps.
        std::vector<OsValue> values;
        values.reserve(entity->attributes().size());
        for (auto const& attribute : entity->attributes()) {
            int a = attribute.index();
            OsValue const& mine = object->attributeValue(a);
            OsValue const& theirs = row->attributes[size_t(a)];
            OsValue const& base = old ? old->attributes[size_t(a)] : OsValue::null();
            bool changedHere = !(mine == base);
            bool changedThere = !(theirs == base);
            if (policy == OsMergePolicyType::MergeByPropertyStoreTrump)
                values.push_back(changedThere ? theirs : mine);
            else if (policy == OsMergePolicyType::MergeByPropertyObjectTrump)
                values.push_back(changedHere ? mine : theirs);
            else
                values.push_back(mine);
        }
        std::vector<OsManagedObjectID> toOne = object->m_toOne;
        std::vector<bool> keepToMany(entity->relationships().size(), false);
        for (auto const& relationship : entity->relationships()) {
            size_t r = size_t(relationship.index());
            bool changedHere = object->relationshipChanged(relationship.index());
            if (relationship.isToMany()) {
                keepToMany[r] = changedHere && policy != OsMergePolicyType::MergeByPropertyStoreTrump;
                continue;
            }
            int64_t base = old ? old->toOne[r] : 0;
            bool changedThere = row->toOne[r] != base;
            OsManagedObjectID theirs = row->toOne[r] ? idForKey(*relationship.destinationEntity(), row->toOne[r]) : OsManagedObjectID();
            if (policy == OsMergePolicyType::MergeByPropertyStoreTrump && changedThere)
                toOne[r] = theirs;
            else if (policy == OsMergePolicyType::MergeByPropertyObjectTrump && !changedHere)
                toOne[r] = theirs;
        }
        auto toMany = object->m_toMany;
        applyRow(*object, row);
        object->m_values = std::move(values);
        object->m_valuesCopied = true;
        object->m_toOne = std::move(toOne);
        for (size_t r = 0; r < keepToMany.size(); ++r) {
            if (keepToMany[r])
                object->m_toMany[r] = toMany[r];
        }
        recordRefreshed(*object, std::move(keys));
    }
    for (size_t index = 0; index < changes.insertedObjectIDs.size(); ++index) {
        auto [entity, id] = localID(changes.insertedObjectIDs[index]);
        if (!entity || registeredObject(id))
            continue;
        if (auto row = rowFor(*entity, id, changes.insertedRows, index)) {
            auto object = materialize(*entity, row);
            pendingFor(*object).inserted = true;
        }
    }
    owner->processPendingChanges();
    auto merged = std::make_shared<OsManagedObjectContextNotification>();
    merged->name = OsManagedObjectContextDidMergeChangesObjectIDsNotification;
    merged->context = owner->sharedAs<OsManagedObjectContext>();
    merged->insertedObjectIDs = changes.insertedObjectIDs;
    merged->updatedObjectIDs = changes.updatedObjectIDs;
    merged->deletedObjectIDs = changes.deletedObjectIDs;
    if (!merged->isEmpty())
        post(merged);
}

void OsManagedObjectContext::mergeChangesFromContextDidSaveNotification(OsManagedObjectContextNotification const& notification)
{
    m_impl->checkQueue(__func__);
    m_impl->merge(notification, false);
}

void OsManagedObjectContext::mergeChangesFromRemoteContextSave(OsManagedObjectContextRemoteChanges const& changes,
    std::vector<std::shared_ptr<OsManagedObjectContext>> const& contexts)
{
    OsManagedObjectContextNotification notification;
    notification.insertedObjectIDs = changes.insertedObjectIDs;
    notification.updatedObjectIDs = changes.updatedObjectIDs;
    notification.deletedObjectIDs = changes.deletedObjectIDs;
    for (auto const& context : contexts) {
        if (!context)
            continue;
        context->performAndWait([&] { context->m_impl->merge(notification, true); });
    }
}

// ---- Batch requests ---------------------------------------------------------------

namespace OsManagedObjectContextDetail {

OsBatchResult batchResult(OsBatchResultType type, std::vector<OsManagedObjectID> ids)
{
    OsBatchResult result;
    result.count = int64_t(ids.size());
    if (type == OsBatchResultType::ObjectIDs)
        result.objectIDs = std::move(ids);
    return result;
}

} // namespace OsManagedObjectContextDetail

OsResult<OsBatchResult> OsManagedObjectContext::executeBatchDeleteRequest(OsBatchDeleteRequest const& request)
{
    using namespace OsManagedObjectContextDetail;
    auto& impl = *m_impl;
    impl.checkQueue(__func__);
    auto current = TRY(impl.requireStore());
    std::vector<OsManagedObjectID> deletedIDs;
    if (!request.objectIDs().empty()) {
        std::map<std::string, std::vector<int64_t>> keysByEntity;
        for (auto const& id : request.objectIDs()) {
            if (!id.isNull() && !id.isTemporaryID() && id.storeIdentifier() == current->identifier())
                keysByEntity[id.entityName()].push_back(id.primaryKey());
        }
        for (auto const& [name, keys] : keysByEntity) {
            auto entity = impl.entityNamed(name);
            if (!entity)
                return unknownEntity(name);
            std::lock_guard guard(impl.coordinator->storeLock());
            for (auto key : TRY(current->impl().batchDelete(*entity, nullptr, &keys)))
                deletedIDs.push_back(impl.idForKey(*entity, key));
        }
    } else {
        auto const& fetch = request.fetchRequest();
        auto entity = impl.entityNamed(fetch.entityName());
        if (!entity)
            return unknownEntity(fetch.entityName());
        auto query = TRY(OsStoreSQLCompiler::compile(*entity, fetch.predicate(), {}));
        std::vector<int64_t> keys;
        if (!query.compiledPredicate || fetch.fetchLimit() > 0 || fetch.fetchOffset() > 0) {
            OsFetchRequest stored = fetch;
            stored.setIncludesPendingChanges(false);
            for (auto const& object : TRY(impl.fetchObjects(stored)))
                keys.push_back(object->m_objectID.primaryKey());
        }
        std::lock_guard guard(impl.coordinator->storeLock());
        auto deleted = keys.empty() && query.compiledPredicate && fetch.fetchLimit() == 0 && fetch.fetchOffset() == 0
            ? TRY(current->impl().batchDelete(*entity, &query, nullptr))
            : TRY(current->impl().batchDelete(*entity, nullptr, &keys));
        for (auto key : deleted)
            deletedIDs.push_back(impl.idForKey(*entity, key));
    }
    if (!deletedIDs.empty()) {
        auto notification = std::make_shared<OsManagedObjectContextNotification>();
        notification->name = OsManagedObjectContextDidSaveNotification;
        notification->deletedObjectIDs = deletedIDs;
        impl.coordinator->contextDidSave(nullptr, notification);
    }
    return batchResult(request.resultType(), std::move(deletedIDs));
}

OsResult<OsBatchResult> OsManagedObjectContext::executeBatchUpdateRequest(OsBatchUpdateRequest const& request)
{
    using namespace OsManagedObjectContextDetail;
    auto& impl = *m_impl;
    impl.checkQueue(__func__);
    auto current = TRY(impl.requireStore());
    auto entity = impl.entityNamed(request.entityName());
    if (!entity)
        return unknownEntity(request.entityName());
    std::vector<std::pair<int, OsValue>> values;
    for (auto const& [key, value] : request.propertiesToUpdate()) {
        auto attribute = entity->attributeNamed(key);
        if (!attribute)
            return OsStoreMakeError(OsStoreError::InvalidRequest, key + " is not an attribute of " + entity->name());
        auto coerced = attribute->coerce(value);
        if (!coerced)
            return OsStoreMakeError(OsStoreError::ValidationInvalidValue, "a value of kind " + std::string(OsValue::kindName(value.kind())) + " cannot be stored in " + key);
        if (coerced->isNull() && !attribute->isOptional())
            return OsStoreMakeError(OsStoreError::ValidationMissingMandatoryProperty, entity->name() + "." + key + " is required");
        values.emplace_back(attribute->index(), std::move(*coerced));
    }
    auto query = TRY(OsStoreSQLCompiler::compile(*entity, request.predicate(), {}));
    if (!query.compiledPredicate) {
        OsFetchRequest fetch(request.entityName());
        fetch.setPredicate(request.predicate());
        fetch.setIncludesPendingChanges(false);
        query = OsStoreQuery();
        query.where = "t0.\"_pk\" IN (";
        bool first = true;
        for (auto const& object : TRY(impl.fetchObjects(fetch))) {
            query.where += first ? "?" : ", ?";
            query.bindings.emplace_back(object->m_objectID.primaryKey());
            first = false;
        }
        query.where += ")";
        query.orderBy = "t0.\"_pk\" ASC";
    }
    std::vector<OsManagedObjectID> updatedIDs;
    {
        std::lock_guard guard(impl.coordinator->storeLock());
        for (auto key : TRY(current->impl().batchUpdate(*entity, query, values)))
            updatedIDs.push_back(impl.idForKey(*entity, key));
    }
    if (!updatedIDs.empty()) {
        auto notification = std::make_shared<OsManagedObjectContextNotification>();
        notification->name = OsManagedObjectContextDidSaveNotification;
        notification->updatedObjectIDs = updatedIDs;
        impl.coordinator->contextDidSave(nullptr, notification);
    }
    return batchResult(request.resultType(), std::move(updatedIDs));
}

// ---- Notifications ----------------------------------------------------------------

uint64_t OsManagedObjectContext::addObserver(std::string_view name, std::shared_ptr<OsManagedObjectContext> const& context, Observer observer)
{
    auto& registry = OsManagedObjectContextDetail::registry();
    std::lock_guard guard(registry.lock);
    uint64_t token = registry.nextToken++;
    registry.observers.push_back({ token, std::string(name), context.get(), context, std::move(observer) });
    return token;
}

void OsManagedObjectContext::removeObserver(uint64_t token)
{
    auto& registry = OsManagedObjectContextDetail::registry();
    std::lock_guard guard(registry.lock);
    std::erase_if(registry.observers, [&](auto const& entry) { return entry.token == token; });
}

std::shared_ptr<OsManagedObjectContextNotification const> OsManagedObjectContext::notificationPayload(OsNotification const& notification)
{
    auto token = notification.userInfo[OsManagedObjectContextDetail::payloadTokenKey].ifUID();
    if (!token)
        return nullptr;
    auto& registry = OsManagedObjectContextDetail::registry();
    std::lock_guard guard(registry.lock);
    auto found = registry.payloads.find(token->value);
    return found == registry.payloads.end() ? nullptr : found->second;
}

void OsManagedObjectContext::Impl::post(std::shared_ptr<OsManagedObjectContextNotification> const& notification)
{
    using namespace OsManagedObjectContextDetail;
    std::vector<Observer> observers;
    uint64_t token = 0;
    {
        auto& registry = OsManagedObjectContextDetail::registry();
        std::lock_guard guard(registry.lock);
        for (auto const& entry : registry.observers) {
            if (entry.name != notification->name)
                continue;
            if (entry.context && (entry.context != owner || entry.weakContext.expired()))
                continue;
            observers.push_back(entry.block);
        }
        token = registry.nextToken++;
        registry.payloads[token] = notification;
    }
    for (auto const& observer : observers)
        observer(*notification);
    OsDictionary userInfo;
    userInfo.set(payloadTokenKey, OsUID { token });
    userInfo.set("insertedCount", int64_t(notification->insertedObjectIDs.size()));
    userInfo.set("updatedCount", int64_t(notification->updatedObjectIDs.size()));
    userInfo.set("deletedCount", int64_t(notification->deletedObjectIDs.size()));
    OsNotificationCenter::defaultCenter()->postNotificationName(notification->name, notification->context, std::move(userInfo));
    auto& registry = OsManagedObjectContextDetail::registry();
    std::lock_guard guard(registry.lock);
    registry.payloads.erase(token);
}
