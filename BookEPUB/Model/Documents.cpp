#include "Documents.h"

#include "OsEntityDescription.h"
#include "OsManagedObjectModel.h"

std::optional<OsData> Documents::data() const
{
    OsValue value = valueForKey("data");
    if (auto const* data = value.ifData())
        return *data;
    return std::nullopt;
}

void Documents::setData(std::optional<OsData> data)
{
    setValueForKey("data", data ? OsValue(std::move(*data)) : OsValue());
}

void Documents::setLastUpdated(std::optional<OsDate> date)
{
    setValueForKey("lastUpdated", date ? OsValue(*date) : OsValue());
}

void Documents::setKey(std::optional<std::string> key)
{
    setValueForKey("key", key ? OsValue(std::move(*key)) : OsValue());
}

void Documents::addEntity(OsManagedObjectModel& model)
{
    auto& entity = model.addEntity(entityName);
    entity.addAttribute(OsAttributeDescription::binaryData("data"));
    entity.addAttribute(OsAttributeDescription::date("lastUpdated"));
    entity.addAttribute(OsAttributeDescription::string("key"));
    entity.setManagedObjectClass<Documents>();
}

void Documents::registerClass()
{
    OsManagedObject::registerClassForEntityName(entityName, "Documents",
        [] { return std::shared_ptr<OsManagedObject>(std::make_shared<Documents>()); });
}
