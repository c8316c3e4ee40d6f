#pragma once

#include "OsURL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class OsEntityDescription;

// The identity of a managed object: its entity and, once saved, its store
// and primary key. An object inserted and not yet saved has a temporary ID,
// unique in the process; the save gives the object a permanent ID (the
// temporary ID value itself stays temporary). IDs are plain values, safe to
// pass between queues and contexts.
//
// URI form: "folira-store://<store UUID>/<Entity>/p<primary key>" for
// permanent IDs, "folira-store:///<Entity>/t<number>" for temporary ones.
class OsManagedObjectID {
public:
    OsManagedObjectID() = default;
    static OsManagedObjectID permanent(std::shared_ptr<OsEntityDescription const>, std::shared_ptr<std::string const> storeIdentifier, int64_t primaryKey);
    static OsManagedObjectID temporary(std::shared_ptr<OsEntityDescription const>);

    bool isNull() const { return !m_entity; }
    explicit operator bool() const { return !isNull(); }

    OsEntityDescription const& entity() const { return *m_entity; }
    std::shared_ptr<OsEntityDescription const> const& sharedEntity() const { return m_entity; }
    std::string const& entityName() const;
    bool isTemporaryID() const { return m_temporary != 0; }
    // Empty for temporary IDs.
    std::string const& storeIdentifier() const;
    // 0 for temporary IDs.
    int64_t primaryKey() const { return m_primaryKey; }
    uint64_t temporaryNumber() const { return m_temporary; }

    OsURL URIRepresentation() const;
    std::string URIString() const;

    bool operator==(OsManagedObjectID const&) const;
    bool operator!=(OsManagedObjectID const& other) const { return !(*this == other); }
    // An arbitrary but stable order (entity name, then key), for sets and sorting.
    bool operator<(OsManagedObjectID const&) const;
    size_t hash() const;

private:
    std::shared_ptr<OsEntityDescription const> m_entity;
    std::shared_ptr<std::string const> m_store;
    int64_t m_primaryKey { 0 };
    uint64_t m_temporary { 0 };
};

inline constexpr char const* OsManagedObjectIDURIScheme = "folira-store";

template<> struct std::hash<OsManagedObjectID> {
    size_t operator()(OsManagedObjectID const& id) const { return id.hash(); }
};

std::ostream& operator<<(std::ostream&, OsManagedObjectID const&);
