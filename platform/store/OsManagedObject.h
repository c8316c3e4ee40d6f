#pragma once

#include "OsManagedObjectContext.h"
#include "OsManagedObjectID.h"
#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OsEntityDescription;
class OsManagedObjectContext;
struct OsStoreRow;

// An object of the store, belonging to one context and confined to that
// context's queue (debug builds report a non-fatal assertion when it is
// touched elsewhere). Entities may have C++ subclasses that add operations of
// their own and read and write their properties through these accessors.
//
// Attribute values are OsValue of the attribute's kind (integers, doubles,
// booleans, strings, OsDate, OsData, or any property-list value for
// transformable attributes); null when absent. Relationships are read and
// written with the object accessors.
class OsManagedObject : public OsObject {
public:
    OsManagedObject();
    ~OsManagedObject() override;

    OsEntityDescription const& entity() const { return *m_entity; }
    OsManagedObjectID const& objectID() const { return m_objectID; }
    // Null once the object was deleted and saved, the context was reset or
    // went away.
    std::shared_ptr<OsManagedObjectContext> managedObjectContext() const { return m_context.lock(); }

    bool isInserted() const { return m_inserted; }
    bool isDeleted() const { return m_deleted; }
    bool isUpdated() const;
    bool isFault() const { return m_fault; }
    bool hasChanges() const { return m_inserted || m_deleted || isUpdated(); }

    // Attributes (and to-one relationships through valueForKeyPath).
    OsValue valueForKey(std::string_view key) const;
    void setValueForKey(std::string_view key, OsValue value);
    // "a.b.c" through to-one relationships; null when a step is null.
    OsValue valueForKeyPath(std::string_view keyPath) const;

    // Relationships.
    std::shared_ptr<OsManagedObject> objectForKey(std::string_view key) const;
    void setObjectForKey(std::string_view key, std::shared_ptr<OsManagedObject> const& object);
    // To-many relationships, in order for ordered ones (unordered ones in no
    // particular order).
    std::vector<std::shared_ptr<OsManagedObject>> objectsForKey(std::string_view key) const;
    std::vector<OsManagedObjectID> objectIDsForKey(std::string_view key) const;
    void setObjectsForKey(std::string_view key, std::vector<std::shared_ptr<OsManagedObject>> const& objects);
    void addObjectForKey(std::string_view key, std::shared_ptr<OsManagedObject> const& object);
    void removeObjectForKey(std::string_view key, std::shared_ptr<OsManagedObject> const& object);
    // Ordered to-many: inserts at the index (clamped to the end).
    void insertObjectForKey(std::string_view key, std::shared_ptr<OsManagedObject> const& object, size_t index);

    // Typed helpers; a missing value reads as empty, 0 or false.
    std::string stringForKey(std::string_view key) const;
    std::optional<std::string> optionalStringForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key, int64_t fallback = 0) const;
    double doubleForKey(std::string_view key, double fallback = 0) const;
    bool boolForKey(std::string_view key, bool fallback = false) const;
    std::optional<OsDate> dateForKey(std::string_view key) const;
    OsData dataForKey(std::string_view key) const;

    // Values of the object as last fetched or saved, for the given keys
    // (every attribute when empty).
    OsDictionary committedValuesForKeys(std::vector<std::string> const& keys = {}) const;
    // Attributes changed since the last fetch or save, with their new values
    // (null values included).
    OsDictionary changedValues() const;
    // Names of attributes and relationships changed since the last fetch or save.
    std::vector<std::string> changedKeys() const;

    std::string className() const override;

    // Registers the class made for an entity name when the entity does not
    // name a class of its own. Explicit registration, at start-up.
    static void registerClassForEntityName(std::string entityName, std::string className,
        std::function<std::shared_ptr<OsManagedObject>()> factory);
    static std::string registeredClassNameForEntityName(std::string_view entityName);
    static std::shared_ptr<OsManagedObject> makeRegisteredObjectForEntityName(std::string_view entityName);

protected:
    // Hooks for subclasses. Called on the context's queue.
    virtual void awakeFromInsert() { }
    virtual void awakeFromFetch() { }
    virtual void willSave() { }
    virtual void didSave() { }
    virtual void prepareForDeletion() { }
    // Around turning back into a fault (refresh without merge, reset of the
    // context): subclasses drop values they keep beside the stored ones.
    virtual void willTurnIntoFault() { }
    virtual void didTurnIntoFault() { }

private:
    friend class OsManagedObjectContext;
    friend struct OsManagedObjectContext::Impl;
    friend struct OsManagedObjectAccess;

    bool checkAccess(char const* function) const;
    void fireFaultIfNeeded() const;
    OsValue const& attributeValue(int index) const;
    OsValue const& committedAttributeValue(int index) const;
    bool attributeChanged(int index) const;
    bool relationshipChanged(int index) const;

    struct ToMany {
        bool loaded { false };
        std::vector<OsManagedObjectID> ids;
        std::vector<OsManagedObjectID> committed;   // as loaded from the store
        bool committedLoaded { false };
    };

    std::weak_ptr<OsManagedObjectContext> m_context;
    std::shared_ptr<OsEntityDescription const> m_entity;
    OsManagedObjectID m_objectID;
    // The stored row as last fetched or saved (null while a fault, and for
    // inserted objects).
    std::shared_ptr<OsStoreRow const> m_committed;
    // Current attribute values; empty while they equal the committed row.
    std::vector<OsValue> m_values;
    bool m_valuesCopied { false };
    std::vector<OsManagedObjectID> m_toOne;    // by relationship index (to-one only)
    std::vector<ToMany> m_toMany;              // by relationship index (to-many only)
    size_t m_pendingSlot { SIZE_MAX };         // entry in the context's pending changes
    int m_saveSlot { -1 };                     // index among the inserts of the save under way
    bool m_fault { false };
    bool m_inserted { false };
    bool m_deleted { false };
    bool m_inChangedSet { false };
};
