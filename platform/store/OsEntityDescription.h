#pragma once

#include "OsAttributeDescription.h"
#include "OsObject.h"
#include "OsRelationshipDescription.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class OsManagedObject;
class OsManagedObjectModel;

// An entity of a model: its attributes, relationships, uniqueness
// constraints and the C++ class of its objects. Built before the model is
// handed to a coordinator; immutable afterwards.
class OsEntityDescription {
public:
    using Factory = std::function<std::shared_ptr<OsManagedObject>()>;

    std::string const& name() const { return m_name; }
    size_t nameHash() const { return m_nameHash; }
    std::vector<OsAttributeDescription> const& attributes() const { return m_attributes; }
    std::vector<OsRelationshipDescription> const& relationships() const { return m_relationships; }
    OsAttributeDescription const* attributeNamed(std::string_view) const;
    OsRelationshipDescription const* relationshipNamed(std::string_view) const;
    // Groups of attribute names whose values must be unique together.
    std::vector<std::vector<std::string>> const& uniquenessConstraints() const { return m_uniquenessConstraints; }

    // The model's shared ownership, so that a pointer to the entity keeps its
    // model alive.
    std::shared_ptr<OsEntityDescription const> sharedEntity() const;
    OsManagedObjectModel const* managedObjectModel() const { return m_model; }

    // Building.
    void addAttribute(OsAttributeDescription);
    void addRelationship(OsRelationshipDescription);
    void addUniquenessConstraint(std::vector<std::string> attributeNames);

    // The class of the entity's objects. Without one, the class registered
    // for the entity name (OsManagedObject::registerClassForEntityName) is
    // used, else OsManagedObject itself.
    void setManagedObjectFactory(std::string className, Factory);
    template<class T> void setManagedObjectClass()
    {
        setManagedObjectFactory(OsDemangle(typeid(T).name()), [] { return std::shared_ptr<OsManagedObject>(std::make_shared<T>()); });
    }
    std::string managedObjectClassName() const;
    std::shared_ptr<OsManagedObject> makeObject() const;

    // A property by name: an attribute index, a relationship index, or none.
    struct Property {
        enum class Kind { None, Attribute, Relationship } kind { Kind::None };
        int index { -1 };
    };
    Property propertyNamed(std::string_view) const;

    // A digest of what the store file depends on (attributes and their kinds,
    // relationships, indexes, constraints), hex encoded.
    std::string versionHash() const;

    OsEntityDescription(OsEntityDescription const&) = delete;
    OsEntityDescription& operator=(OsEntityDescription const&) = delete;

private:
    friend class OsManagedObjectModel;
    OsEntityDescription(OsManagedObjectModel* model, std::string name);
    bool isFrozen() const;

    OsManagedObjectModel* m_model;
    std::string m_name;
    size_t m_nameHash;
    std::vector<OsAttributeDescription> m_attributes;
    std::vector<OsRelationshipDescription> m_relationships;
    std::vector<std::vector<std::string>> m_uniquenessConstraints;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, Property, NameHash, std::equal_to<>> m_properties;
    std::string m_className;
    Factory m_factory;
};
