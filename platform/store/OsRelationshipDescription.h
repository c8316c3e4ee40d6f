#pragma once

#include <string>

class OsEntityDescription;

enum class OsDeleteRule {
    NoAction,   // leaves the destination as it is
    Nullify,    // removes the deleted object from the destination's inverse
    Cascade,    // deletes the destination objects too
    Deny,       // a save fails while the relationship still holds objects
};

// How a relationship is kept in the store file (see OsPersistentStore.h for
// the file layout).
enum class OsRelationshipStorage {
    Column,             // to-one: an INTEGER column named after the relationship holds the destination's _pk
    InverseColumn,      // unordered to-many whose inverse is a to-one: read from the inverse's column
    JoinTable,          // ordered to-many, to-many without inverse, owning side of a many-to-many
    InverseJoinTable,   // the other side of a many-to-many: the owner's join table read backwards
};

class OsRelationshipDescription {
public:
    OsRelationshipDescription(std::string name, std::string destinationEntityName, bool toMany);

    static OsRelationshipDescription toOne(std::string name, std::string destination, std::string inverse = {});
    static OsRelationshipDescription toMany(std::string name, std::string destination, std::string inverse = {});

    std::string const& name() const { return m_name; }
    std::string const& destinationEntityName() const { return m_destinationName; }
    std::string const& inverseName() const { return m_inverseName; }
    bool isToMany() const { return m_toMany; }
    bool isOrdered() const { return m_ordered; }
    bool isOptional() const { return m_optional; }
    OsDeleteRule deleteRule() const { return m_deleteRule; }

    OsRelationshipDescription& setInverseName(std::string inverse) { m_inverseName = std::move(inverse); return *this; }
    OsRelationshipDescription& setOrdered(bool ordered) { m_ordered = ordered; return *this; }
    OsRelationshipDescription& setOptional(bool optional) { m_optional = optional; return *this; }
    OsRelationshipDescription& setDeleteRule(OsDeleteRule rule) { m_deleteRule = rule; return *this; }

    // Resolved when the model is validated.
    int index() const { return m_index; }
    OsEntityDescription const* entity() const { return m_entity; }
    OsEntityDescription const* destinationEntity() const { return m_destination; }
    OsRelationshipDescription const* inverseRelationship() const { return m_inverse; }
    OsRelationshipStorage storage() const { return m_storage; }
    // The join table of JoinTable and InverseJoinTable storage.
    std::string const& joinTableName() const { return m_joinTable; }

private:
    friend class OsEntityDescription;
    friend class OsManagedObjectModel;
    std::string m_name;
    std::string m_destinationName;
    std::string m_inverseName;
    bool m_toMany;
    bool m_ordered { false };
    bool m_optional { true };
    OsDeleteRule m_deleteRule { OsDeleteRule::Nullify };
    int m_index { -1 };
    OsEntityDescription const* m_entity { nullptr };
    OsEntityDescription const* m_destination { nullptr };
    OsRelationshipDescription const* m_inverse { nullptr };
    OsRelationshipStorage m_storage { OsRelationshipStorage::Column };
    std::string m_joinTable;
};
