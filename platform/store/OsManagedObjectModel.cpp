#include "OsManagedObjectModel.h"

#include "OsLog.h"
#include "OsStoreError.h"

#include <map>
#include <mutex>
#include <set>

namespace OsManagedObjectModelDetail {

bool isIdentifier(std::string const& name)
{
    if (name.empty() || name.size() > 120)
        return false;
    if (!isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (unsigned char c : name) {
        if (!isalnum(c) && c != '_')
            return false;
    }
    return true;
}

struct Registry {
    std::mutex lock;
    std::map<std::string, std::function<std::shared_ptr<OsManagedObjectModel>()>, std::less<>> factories;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

OsError invalid(std::string const& message)
{
    return OsStoreMakeError(OsStoreError::InvalidRequest, "invalid model: " + message);
}

} // namespace OsManagedObjectModelDetail

std::shared_ptr<OsManagedObjectModel> OsManagedObjectModel::create(std::string versionIdentifier)
{
    auto model = std::shared_ptr<OsManagedObjectModel>(new OsManagedObjectModel);
    model->m_versionIdentifier = std::move(versionIdentifier);
    return model;
}

OsEntityDescription& OsManagedObjectModel::addEntity(std::string name)
{
    if (m_frozen)
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "!frozen", "entity " + name + " added to a frozen model");
    m_entities.push_back(std::unique_ptr<OsEntityDescription>(new OsEntityDescription(this, std::move(name))));
    return *m_entities.back();
}

OsEntityDescription const* OsManagedObjectModel::entityPointerNamed(std::string_view name) const
{
    for (auto const& entity : m_entities) {
        if (entity->name() == name)
            return entity.get();
    }
    return nullptr;
}

std::shared_ptr<OsEntityDescription const> OsManagedObjectModel::entityNamed(std::string_view name) const
{
    auto entity = entityPointerNamed(name);
    return entity ? entity->sharedEntity() : nullptr;
}

std::vector<std::shared_ptr<OsEntityDescription const>> OsManagedObjectModel::entities() const
{
    std::vector<std::shared_ptr<OsEntityDescription const>> result;
    for (auto const& entity : m_entities)
        result.push_back(entity->sharedEntity());
    return result;
}

OsDictionary OsManagedObjectModel::entityVersionHashesByName() const
{
    OsDictionary hashes;
    for (auto const& entity : m_entities)
        hashes.set(entity->name(), entity->versionHash());
    return hashes;
}

OsStatus OsManagedObjectModel::validate()
{
    using namespace OsManagedObjectModelDetail;
    if (m_validation)
        return *m_validation;
    auto check = [&]() -> OsStatus {
        std::set<std::string> entityNames;
        for (auto const& entity : m_entities) {
            if (!isIdentifier(entity->name()))
                return invalid("entity name \"" + entity->name() + "\" is not an identifier");
            if (!entityNames.insert(entity->name()).second)
                return invalid("duplicate entity " + entity->name());
            for (auto const& attribute : entity->m_attributes) {
                if (!isIdentifier(attribute.name()))
                    return invalid("attribute name \"" + attribute.name() + "\" of " + entity->name() + " is not an identifier");
            }
            for (auto const& constraint : entity->m_uniquenessConstraints) {
                if (constraint.empty())
                    return invalid("empty uniqueness constraint on " + entity->name());
                for (auto const& name : constraint) {
                    if (!entity->attributeNamed(name))
                        return invalid("uniqueness constraint of " + entity->name() + " names no attribute " + name);
                }
            }
        }
        // Resolve destinations and inverses.
        for (auto const& entity : m_entities) {
            for (auto& relationship : entity->m_relationships) {
                if (!isIdentifier(relationship.name()))
                    return invalid("relationship name \"" + relationship.name() + "\" of " + entity->name() + " is not an identifier");
                relationship.m_entity = entity.get();
                relationship.m_destination = entityPointerNamed(relationship.destinationEntityName());
                if (!relationship.m_destination)
                    return invalid(entity->name() + "." + relationship.name() + " names no entity " + relationship.destinationEntityName());
            }
        }
        for (auto const& entity : m_entities) {
            for (auto& relationship : entity->m_relationships) {
                if (relationship.inverseName().empty())
                    continue;
                auto inverse = relationship.m_destination->relationshipNamed(relationship.inverseName());
                if (!inverse)
                    return invalid(entity->name() + "." + relationship.name() + " names no inverse " + relationship.inverseName());
                if (inverse->inverseName() != relationship.name() || inverse->destinationEntityName() != entity->name())
                    return invalid(entity->name() + "." + relationship.name() + " and its inverse do not point at each other");
                relationship.m_inverse = inverse;
            }
        }
        // Storage: a to-one is a column; an unordered to-many whose inverse is
        // a to-one is read from that column; every other to-many has a join
        // table, which the two sides of a many-to-many share (owned by the
        // side whose "Entity.relationship" name sorts first).
        std::set<std::string> joinTables;
        for (auto const& entity : m_entities) {
            for (auto& relationship : entity->m_relationships) {
                auto inverse = relationship.m_inverse;
                if (!relationship.isToMany()) {
                    relationship.m_storage = OsRelationshipStorage::Column;
                    relationship.m_ordered = false;
                    continue;
                }
                if (inverse && !inverse->isToMany() && !relationship.isOrdered()) {
                    relationship.m_storage = OsRelationshipStorage::InverseColumn;
                    continue;
                }
                bool owner = true;
                if (inverse && inverse->isToMany()) {
                    std::string mine = entity->name() + "." + relationship.name();
                    std::string theirs = inverse->m_entity->name() + "." + inverse->name();
                    owner = mine < theirs;
                }
                if (owner) {
                    relationship.m_storage = OsRelationshipStorage::JoinTable;
                    relationship.m_joinTable = "_" + entity->name() + "_" + relationship.name();
                    if (!joinTables.insert(relationship.m_joinTable).second)
                        return invalid("join table name " + relationship.m_joinTable + " is used twice");
                } else {
                    relationship.m_storage = OsRelationshipStorage::InverseJoinTable;
                    relationship.m_joinTable = "_" + inverse->m_entity->name() + "_" + inverse->name();
                }
            }
        }
        return {};
    };
    m_validation = check();
    if (!*m_validation)
        OsLog("com.kestrane.Folira", "Store").fault("model rejected: {}", OsPublic(m_validation->error().description()));
    m_frozen = true;
    return *m_validation;
}

void OsManagedObjectModel::registerModelNamed(std::string name, std::function<std::shared_ptr<OsManagedObjectModel>()> factory)
{
    auto& registry = OsManagedObjectModelDetail::registry();
    std::lock_guard guard(registry.lock);
    registry.factories[std::move(name)] = std::move(factory);
}

std::shared_ptr<OsManagedObjectModel> OsManagedObjectModel::modelNamed(std::string_view name)
{
    std::function<std::shared_ptr<OsManagedObjectModel>()> factory;
    {
        auto& registry = OsManagedObjectModelDetail::registry();
        std::lock_guard guard(registry.lock);
        auto it = registry.factories.find(name);
        if (it == registry.factories.end())
            return nullptr;
        factory = it->second;
    }
    return factory();
}
