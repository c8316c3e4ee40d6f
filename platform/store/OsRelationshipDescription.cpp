#include "OsRelationshipDescription.h"

OsRelationshipDescription::OsRelationshipDescription(std::string name, std::string destinationEntityName, bool toMany)
    : m_name(std::move(name))
    , m_destinationName(std::move(destinationEntityName))
    , m_toMany(toMany)
{
}

OsRelationshipDescription OsRelationshipDescription::toOne(std::string name, std::string destination, std::string inverse)
{
    OsRelationshipDescription relationship(std::move(name), std::move(destination), false);
    relationship.m_inverseName = std::move(inverse);
    return relationship;
}

OsRelationshipDescription OsRelationshipDescription::toMany(std::string name, std::string destination, std::string inverse)
{
    OsRelationshipDescription relationship(std::move(name), std::move(destination), true);
    relationship.m_inverseName = std::move(inverse);
    return relationship;
}
