#include "OsEntityDescription.h"

#include "OsLog.h"
#include "OsManagedObject.h"
#include "OsManagedObjectModel.h"

#include <cstdio>

OsEntityDescription::OsEntityDescription(OsManagedObjectModel* model, std::string name)
    : m_model(model)
    , m_name(std::move(name))
    , m_nameHash(std::hash<std::string>()(m_name))
{
}

bool OsEntityDescription::isFrozen() const
{
    if (m_model && m_model->isFrozen()) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "!frozen",
            "entity " + m_name + " changed after its model was handed to a coordinator");
        return true;
    }
    return false;
}

OsAttributeDescription const* OsEntityDescription::attributeNamed(std::string_view name) const
{
    auto property = propertyNamed(name);
    return property.kind == Property::Kind::Attribute ? &m_attributes[property.index] : nullptr;
}

OsRelationshipDescription const* OsEntityDescription::relationshipNamed(std::string_view name) const
{
    auto property = propertyNamed(name);
    return property.kind == Property::Kind::Relationship ? &m_relationships[property.index] : nullptr;
}

OsEntityDescription::Property OsEntityDescription::propertyNamed(std::string_view name) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? Property {} : it->second;
}

std::shared_ptr<OsEntityDescription const> OsEntityDescription::sharedEntity() const
{
    auto model = m_model ? m_model->sharedAs<OsManagedObjectModel const>() : nullptr;
    return std::shared_ptr<OsEntityDescription const>(model, this);
}

void OsEntityDescription::addAttribute(OsAttributeDescription attribute)
{
    if (isFrozen())
        return;
    if (m_properties.count(attribute.name())) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "unique name", "duplicate property " + m_name + "." + attribute.name());
        return;
    }
    attribute.m_index = int(m_attributes.size());
    m_properties[attribute.name()] = { Property::Kind::Attribute, attribute.m_index };
    m_attributes.push_back(std::move(attribute));
}

void OsEntityDescription::addRelationship(OsRelationshipDescription relationship)
{
    if (isFrozen())
        return;
    if (m_properties.count(relationship.name())) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "unique name", "duplicate property " + m_name + "." + relationship.name());
        return;
    }
    relationship.m_index = int(m_relationships.size());
    m_properties[relationship.name()] = { Property::Kind::Relationship, relationship.m_index };
    m_relationships.push_back(std::move(relationship));
}

void OsEntityDescription::addUniquenessConstraint(std::vector<std::string> attributeNames)
{
    if (isFrozen())
        return;
    m_uniquenessConstraints.push_back(std::move(attributeNames));
}

void OsEntityDescription::setManagedObjectFactory(std::string className, Factory factory)
{
    if (isFrozen())
        return;
    m_className = std::move(className);
    m_factory = std::move(factory);
}

std::string OsEntityDescription::managedObjectClassName() const
{
    if (!m_className.empty())
        return m_className;
    if (auto registered = OsManagedObject::registeredClassNameForEntityName(m_name); !registered.empty())
        return registered;
    return "OsManagedObject";
}

std::shared_ptr<OsManagedObject> OsEntityDescription::makeObject() const
{
    std::shared_ptr<OsManagedObject> object;
    if (m_factory)
        object = m_factory();
    else
        object = OsManagedObject::makeRegisteredObjectForEntityName(m_name);
    if (!object)
        object = std::make_shared<OsManagedObject>();
    return object;
}

std::string OsEntityDescription::versionHash() const
{
    // FNV-1a over a canonical description; stable across runs and builds.
    std::string text = "entity " + m_name + "\n";
    for (auto const& attribute : m_attributes) {
        text += "a " + attribute.name() + " " + OsAttributeTypeName(attribute.attributeType());
        text += attribute.isIndexed() ? " indexed\n" : "\n";
    }
    for (auto const& relationship : m_relationships) {
        text += "r " + relationship.name() + " " + relationship.destinationEntityName() + " " + relationship.inverseName();
        text += relationship.isToMany() ? " many" : " one";
        text += relationship.isOrdered() ? " ordered\n" : "\n";
    }
    for (auto const& constraint : m_uniquenessConstraints) {
        text += "u";
        for (auto const& name : constraint)
            text += " " + name;
        text += "\n";
    }
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char buffer[17];
    snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}
