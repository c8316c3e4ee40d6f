#pragma once

#include "OsEntityDescription.h"
#include "OsObject.h"
#include "OsResult.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A model described in C++: entities with their attributes and
// relationships. Build it, then hand it to a coordinator, which validates and
// freezes it:
//
//     auto model = OsManagedObjectModel::create("2");
//     auto& theme = model->addEntity("BookTheme");
//     theme.addAttribute(OsAttributeDescription::string("identifier").setIndexed(true));
//     theme.addRelationship(OsRelationshipDescription::toOne("parent", "BookTheme", "override"));
//     theme.addRelationship(OsRelationshipDescription::toOne("override", "BookTheme", "parent"));
//
// Entity and property names are identifiers ([A-Za-z][A-Za-z0-9_]*); the
// store uses them as table and column names.
class OsManagedObjectModel : public OsObject {
public:
    static std::shared_ptr<OsManagedObjectModel> create(std::string versionIdentifier = {});

    OsEntityDescription& addEntity(std::string name);
    std::shared_ptr<OsEntityDescription const> entityNamed(std::string_view) const;
    OsEntityDescription const* entityPointerNamed(std::string_view) const;
    std::vector<std::shared_ptr<OsEntityDescription const>> entities() const;

    // A free-form identifier of this model version, recorded in the store's
    // metadata.
    std::string const& versionIdentifier() const { return m_versionIdentifier; }
    void setVersionIdentifier(std::string identifier) { m_versionIdentifier = std::move(identifier); }

    // Resolves relationships and inverses, checks names, decides storage, and
    // freezes the model. Called by the coordinator; idempotent.
    OsStatus validate();
    bool isFrozen() const { return m_frozen; }

    // Entity name → versionHash(), for the store metadata.
    OsDictionary entityVersionHashesByName() const;

    // Models looked up by name (containers are created with a model name).
    // Registered explicitly by each component at start-up.
    static void registerModelNamed(std::string name, std::function<std::shared_ptr<OsManagedObjectModel>()> factory);
    // A new instance of the registered model, or null.
    static std::shared_ptr<OsManagedObjectModel> modelNamed(std::string_view name);

private:
    OsManagedObjectModel() = default;
    std::vector<std::unique_ptr<OsEntityDescription>> m_entities;
    std::string m_versionIdentifier;
    bool m_frozen { false };
    std::optional<OsStatus> m_validation;
};
