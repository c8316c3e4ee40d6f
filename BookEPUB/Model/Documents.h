#pragma once

#include "OsFetchRequest.h"
#include "OsManagedObject.h"

#include <optional>
#include <string>

class OsManagedObjectModel;

// An entry of the pagination cache: the object-store entity "Documents"
// with the store-managed attributes `data` (the encoded pagination),
// `lastUpdated` and `key`. Identified by object identity.
class Documents : public OsManagedObject {
public:
    static constexpr char const* entityName = "Documents";

    Documents() = default;

    // A request for every "Documents" record, with no predicate or order of
    // its own.
    static OsFetchRequest fetchRequest() { return OsFetchRequest(entityName); }

    std::optional<OsData> data() const;
    void setData(std::optional<OsData>);
    std::optional<OsDate> lastUpdated() const { return dateForKey("lastUpdated"); }
    void setLastUpdated(std::optional<OsDate>);
    std::optional<std::string> key() const { return optionalStringForKey("key"); }
    void setKey(std::optional<std::string>);

    // Adds the entity "Documents" with its three optional attributes, in
    // their order, to a model being built, with this class for its objects.
    static void addEntity(OsManagedObjectModel&);
    // Makes this the class of "Documents" objects in models that do not name
    // one. Called once at start-up.
    static void registerClass();
};
