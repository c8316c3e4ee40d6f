#include "OsManagedObject.h"

#include "OsEntityDescription.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectContextPrivate.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>

namespace OsManagedObjectDetail {

struct ClassRegistry {
    std::mutex lock;
    std::map<std::string, std::pair<std::string, std::function<std::shared_ptr<OsManagedObject>()>>, std::less<>> classes;
};

ClassRegistry& classRegistry()
{
    static ClassRegistry registry;
    return registry;
}

void report(char const* function, std::string const& message)
{
    OsReportAssertionFailure(__FILE__, __LINE__, function, "valid property access", message);
}

} // namespace OsManagedObjectDetail

OsManagedObjectContext::Impl* OsManagedObjectAccess::contextImpl(OsManagedObject const& object)
{
    auto context = object.m_context.lock();
    return context ? &context->impl() : nullptr;
}

OsManagedObject::OsManagedObject() = default;
OsManagedObject::~OsManagedObject() = default;

void OsManagedObject::registerClassForEntityName(std::string entityName, std::string className,
    std::function<std::shared_ptr<OsManagedObject>()> factory)
{
    auto& registry = OsManagedObjectDetail::classRegistry();
    std::lock_guard guard(registry.lock);
    registry.classes[std::move(entityName)] = { std::move(className), std::move(factory) };
}

std::string OsManagedObject::registeredClassNameForEntityName(std::string_view entityName)
{
    auto& registry = OsManagedObjectDetail::classRegistry();
    std::lock_guard guard(registry.lock);
    auto found = registry.classes.find(entityName);
    return found == registry.classes.end() ? std::string() : found->second.first;
}

std::shared_ptr<OsManagedObject> OsManagedObject::makeRegisteredObjectForEntityName(std::string_view entityName)
{
    std::function<std::shared_ptr<OsManagedObject>()> factory;
    {
        auto& registry = OsManagedObjectDetail::classRegistry();
        std::lock_guard guard(registry.lock);
        auto found = registry.classes.find(entityName);
        if (found == registry.classes.end())
            return nullptr;
        factory = found->second.second;
    }
    return factory ? factory() : nullptr;
}

std::string OsManagedObject::className() const
{
    return m_entity ? m_entity->managedObjectClassName() : std::string("OsManagedObject");
}

bool OsManagedObject::checkAccess(char const* function) const
{
    auto context = m_context.lock();
    return context ? context->impl().checkQueue(function) : true;
}

void OsManagedObject::fireFaultIfNeeded() const
{
    if (!m_fault)
        return;
    if (auto context = m_context.lock())
        context->impl().fireFault(*this);
    else
        const_cast<OsManagedObject*>(this)->m_fault = false;
}

OsValue const& OsManagedObject::attributeValue(int index) const
{
    fireFaultIfNeeded();
    if (m_valuesCopied)
        return m_values[size_t(index)];
    if (m_committed && size_t(index) < m_committed->attributes.size())
        return m_committed->attributes[size_t(index)];
    return OsValue::null();
}

OsValue const& OsManagedObject::committedAttributeValue(int index) const
{
    if (m_committed && size_t(index) < m_committed->attributes.size())
        return m_committed->attributes[size_t(index)];
    return OsValue::null();
}

bool OsManagedObject::attributeChanged(int index) const
{
    return m_valuesCopied && !(m_values[size_t(index)] == committedAttributeValue(index));
}

bool OsManagedObject::relationshipChanged(int index) const
{
    auto const& relationship = m_entity->relationships()[size_t(index)];
    if (!relationship.isToMany()) {
        auto const& id = m_toOne[size_t(index)];
        int64_t committed = m_committed && size_t(index) < m_committed->toOne.size() ? m_committed->toOne[size_t(index)] : 0;
        if (id.isNull())
            return committed != 0;
        return id.isTemporaryID() || id.primaryKey() != committed;
    }
    auto const& state = m_toMany[size_t(index)];
    if (!state.loaded)
        return false;
    if (relationship.isOrdered())
        return state.ids != state.committed;
    if (state.ids.size() != state.committed.size())
        return true;
    std::unordered_set<OsManagedObjectID> committed(state.committed.begin(), state.committed.end());
    for (auto const& id : state.ids) {
        if (!committed.count(id))
            return true;
    }
    return false;
}

bool OsManagedObject::isUpdated() const
{
    if (m_inserted || m_deleted || m_fault || !m_entity)
        return false;
    for (size_t i = 0; i < m_entity->attributes().size(); ++i) {
        if (attributeChanged(int(i)))
            return true;
    }
    for (size_t i = 0; i < m_entity->relationships().size(); ++i) {
        if (relationshipChanged(int(i)))
            return true;
    }
    return false;
}

OsValue OsManagedObject::valueForKey(std::string_view key) const
{
    checkAccess(__func__);
    if (!m_entity)
        return {};
    auto property = m_entity->propertyNamed(key);
    if (property.kind == OsEntityDescription::Property::Kind::Attribute)
        return attributeValue(property.index);
    OsManagedObjectDetail::report(__func__,
        property.kind == OsEntityDescription::Property::Kind::Relationship
            ? std::string(key) + " of " + m_entity->name() + " is a relationship: read it with objectForKey or objectsForKey"
            : std::string(key) + " is not a property of " + m_entity->name());
    return {};
}

void OsManagedObject::setValueForKey(std::string_view key, OsValue value)
{
    checkAccess(__func__);
    if (!m_entity)
        return;
    auto property = m_entity->propertyNamed(key);
    if (property.kind == OsEntityDescription::Property::Kind::Relationship && value.isNull()) {
        if (m_entity->relationships()[size_t(property.index)].isToMany())
            setObjectsForKey(key, {});
        else
            setObjectForKey(key, nullptr);
        return;
    }
    if (property.kind != OsEntityDescription::Property::Kind::Attribute) {
        OsManagedObjectDetail::report(__func__, std::string(key) + " is not an attribute of " + m_entity->name());
        return;
    }
    auto const& attribute = m_entity->attributes()[size_t(property.index)];
    auto kind = value.kind();
    auto coerced = attribute.coerce(std::move(value));
    if (!coerced) {
        OsManagedObjectDetail::report(__func__, std::string("a value of kind ") + OsValue::kindName(kind) + " cannot be stored in "
                + m_entity->name() + "." + attribute.name() + " (" + OsAttributeTypeName(attribute.attributeType()) + ")");
        return;
    }
    fireFaultIfNeeded();
    if (attributeValue(property.index) == *coerced)
        return;
    if (!m_valuesCopied) {
        if (m_committed)
            m_values = m_committed->attributes;
        else
            m_values.assign(m_entity->attributes().size(), OsValue());
        m_valuesCopied = true;
    }
    m_values[size_t(property.index)] = std::move(*coerced);
    if (!m_inserted) {
        if (auto context = m_context.lock())
            context->impl().recordUpdated(*this, attribute.name());
    }
}

OsValue OsManagedObject::valueForKeyPath(std::string_view keyPath) const
{
    auto dot = keyPath.find('.');
    if (dot == std::string_view::npos)
        return valueForKey(keyPath);
    checkAccess(__func__);
    auto head = keyPath.substr(0, dot);
    auto rest = keyPath.substr(dot + 1);
    auto property = m_entity->propertyNamed(head);
    if (property.kind == OsEntityDescription::Property::Kind::Relationship && !m_entity->relationships()[size_t(property.index)].isToMany()) {
        auto target = objectForKey(head);
        return target ? target->valueForKeyPath(rest) : OsValue();
    }
    if (property.kind == OsEntityDescription::Property::Kind::Attribute) {
        OsValue value = attributeValue(property.index);
        while (!rest.empty()) {
            auto next = rest.find('.');
            auto component = rest.substr(0, next);
            value = value.isDictionary() ? value[component] : OsValue();
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        }
        return value;
    }
    OsManagedObjectDetail::report(__func__, std::string(keyPath) + " is not a key path of " + m_entity->name());
    return {};
}

std::shared_ptr<OsManagedObject> OsManagedObject::objectForKey(std::string_view key) const
{
    checkAccess(__func__);
    auto relationship = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    if (!relationship || relationship->isToMany()) {
        OsManagedObjectDetail::report(__func__, std::string(key) + " is not a to-one relationship of " + (m_entity ? m_entity->name() : std::string("?")));
        return nullptr;
    }
    fireFaultIfNeeded();
    auto const& id = m_toOne[size_t(relationship->index())];
    if (id.isNull())
        return nullptr;
    auto context = m_context.lock();
    return context ? context->objectWithID(id) : nullptr;
}

void OsManagedObject::setObjectForKey(std::string_view key, std::shared_ptr<OsManagedObject> const& object)
{
    checkAccess(__func__);
    auto relationship = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    if (!relationship || relationship->isToMany()) {
        OsManagedObjectDetail::report(__func__, std::string(key) + " is not a to-one relationship of " + (m_entity ? m_entity->name() : std::string("?")));
        return;
    }
    auto context = m_context.lock();
    if (!context) {
        OsManagedObjectDetail::report(__func__, "the object is not in a context");
        return;
    }
    context->impl().setToOne(*this, *relationship, object);
}

std::vector<OsManagedObjectID> OsManagedObject::objectIDsForKey(std::string_view key) const
{
    checkAccess(__func__);
    auto relationship = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    if (!relationship || !relationship->isToMany()) {
        OsManagedObjectDetail::report(__func__, std::string(key) + " is not a to-many relationship of " + (m_entity ? m_entity->name() : std::string("?")));
        return {};
    }
    auto context = m_context.lock();
    if (!context)
        return m_toMany[size_t(relationship->index())].ids;
    fireFaultIfNeeded();
    context->impl().ensureToManyLoaded(*this, relationship->index());
    return m_toMany[size_t(relationship->index())].ids;
}

std::vector<std::shared_ptr<OsManagedObject>> OsManagedObject::objectsForKey(std::string_view key) const
{
    auto ids = objectIDsForKey(key);
    auto context = m_context.lock();
    std::vector<std::shared_ptr<OsManagedObject>> objects;
    if (!context)
        return objects;
    objects.reserve(ids.size());
    for (auto const& id : ids) {
        if (auto object = context->objectWithID(id))
            objects.push_back(std::move(object));
    }
    context->impl().fulfillFaults(objects);
    return objects;
}

void OsManagedObject::setObjectsForKey(std::string_view key, std::vector<std::shared_ptr<OsManagedObject>> const& objects)
{
    checkAccess(__func__);
    auto relationship = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    auto context = m_context.lock();
    if (!relationship || !relationship->isToMany() || !context) {
        OsManagedObjectDetail::report(__func__, std::string(key) + " is not a to-many relationship of an object in a context");
        return;
    }
    auto& impl = context->impl();
    fireFaultIfNeeded();
    impl.ensureToManyLoaded(*this, relationship->index());
    std::unordered_set<OsManagedObjectID> wanted;
    for (auto const& object : objects) {
        if (object)
            wanted.insert(object->objectID());
    }
    auto current = m_toMany[size_t(relationship->index())].ids;
    for (auto const& id : current) {
        if (!wanted.count(id)) {
            if (auto object = context->objectWithID(id))
                impl.removeToMany(*this, *relationship, object);
        }
    }
    for (auto const& object : objects) {
        if (object)
            impl.addToMany(*this, *relationship, object, std::string::npos);
    }
    if (relationship->isOrdered()) {
        auto& state = m_toMany[size_t(relationship->index())];
        std::vector<OsManagedObjectID> ordered;
        std::unordered_set<OsManagedObjectID> present(state.ids.begin(), state.ids.end());
        std::unordered_set<OsManagedObjectID> placed;
        for (auto const& object : objects) {
            if (object && present.count(object->objectID()) && placed.insert(object->objectID()).second)
                ordered.push_back(object->objectID());
        }
        if (ordered != state.ids) {
            state.ids = std::move(ordered);
            if (!m_inserted)
                impl.recordUpdated(*this, relationship->name());
        }
    }
}

void OsManagedObject::addObjectForKey(std::string_view key, std::shared_ptr<OsManagedObject> const& object)
{
    insertObjectForKey(key, object, std::string::npos);
}

void OsManagedObject::insertObjectForKey(std::string_view key, std::shared_ptr<OsManagedObject> const& object, size_t index)
{
    checkAccess(__func__);
    auto relationship = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    auto context = m_context.lock();
    if (!relationship || !relationship->isToMany() || !context || !object) {
        OsManagedObjectDetail::report(__func__, std::string(key) + " is not a to-many relationship of an object in a context");
        return;
    }
    context->impl().addToMany(*this, *relationship, object, index);
}

void OsManagedObject::removeObjectForKey(std::string_view key, std::shared_ptr<OsManagedObject> const& object)
{
    checkAccess(__func__);
    auto relationship = m_entity ? m_entity->relationshipNamed(key) : nullptr;
    auto context = m_context.lock();
    if (!relationship || !relationship->isToMany() || !context || !object) {
        OsManagedObjectDetail::report(__func__, std::string(key) + " is not a to-many relationship of an object in a context");
        return;
    }
    context->impl().removeToMany(*this, *relationship, object);
}

std::string OsManagedObject::stringForKey(std::string_view key) const
{
    return valueForKey(key).stringValue();
}

std::optional<std::string> OsManagedObject::optionalStringForKey(std::string_view key) const
{
    auto value = valueForKey(key);
    if (auto text = value.ifString())
        return *text;
    return std::nullopt;
}

int64_t OsManagedObject::integerForKey(std::string_view key, int64_t fallback) const
{
    return valueForKey(key).integerValue(fallback);
}

double OsManagedObject::doubleForKey(std::string_view key, double fallback) const
{
    return valueForKey(key).realValue(fallback);
}

bool OsManagedObject::boolForKey(std::string_view key, bool fallback) const
{
    return valueForKey(key).boolValue(fallback);
}

std::optional<OsDate> OsManagedObject::dateForKey(std::string_view key) const
{
    auto value = valueForKey(key);
    if (auto date = value.ifDate())
        return *date;
    return std::nullopt;
}

OsData OsManagedObject::dataForKey(std::string_view key) const
{
    return valueForKey(key).dataValue();
}

OsDictionary OsManagedObject::committedValuesForKeys(std::vector<std::string> const& keys) const
{
    checkAccess(__func__);
    fireFaultIfNeeded();
    OsDictionary result;
    for (auto const& attribute : m_entity->attributes()) {
        if (!keys.empty() && std::find(keys.begin(), keys.end(), attribute.name()) == keys.end())
            continue;
        result.set(attribute.name(), committedAttributeValue(attribute.index()));
    }
    return result;
}

OsDictionary OsManagedObject::changedValues() const
{
    checkAccess(__func__);
    OsDictionary result;
    if (m_fault)
        return result;
    for (auto const& attribute : m_entity->attributes()) {
        if (m_inserted ? !attributeValue(attribute.index()).isNull() : attributeChanged(attribute.index()))
            result.set(attribute.name(), attributeValue(attribute.index()));
    }
    return result;
}

std::vector<std::string> OsManagedObject::changedKeys() const
{
    checkAccess(__func__);
    std::vector<std::string> keys;
    if (m_fault)
        return keys;
    for (auto const& attribute : m_entity->attributes()) {
        if (m_inserted ? !attributeValue(attribute.index()).isNull() : attributeChanged(attribute.index()))
            keys.push_back(attribute.name());
    }
    for (auto const& relationship : m_entity->relationships()) {
        if (relationshipChanged(relationship.index()))
            keys.push_back(relationship.name());
    }
    return keys;
}
