#pragma once

#include "OsEntityDescription.h"
#include "OsFetchRequest.h"
#include "OsManagedObject.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectModel.h"
#include "OsPersistentStoreCoordinator.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Models, stacks and small helpers shared by the store tests.
namespace OsStoreTestSupport {

// A subclass, so that class tests and factories have something to find.
class TestItem : public OsManagedObject {
public:
    std::string identifier() const { return stringForKey("identifier"); }
    int awakeFromInsertCount { 0 };

protected:
    void awakeFromInsert() override { ++awakeFromInsertCount; }
};

// "Item": the attributes the predicates of the system use, a self relation
// and to-many locations. "Location", "Shelf" (ordered books, deny),
// "Chapter" (cascade from Item), "Tag" (many-to-many), "Unique" (a
// uniqueness constraint), "Theme" (one-to-one parent and override).
inline std::shared_ptr<OsManagedObjectModel> libraryModel()
{
    auto model = OsManagedObjectModel::create("1");
    auto& item = model->addEntity("Item");
    item.setManagedObjectClass<TestItem>();
    for (auto name : { "identifier", "title", "key", "databaseKey", "bookBundlePath", "annotationAssetID", "annotationLocation", "plStorageUUID",
             "annotationNote", "annotationRepresentativeText", "uniqueID" })
        item.addAttribute(OsAttributeDescription::string(name).setIndexed(std::string(name) == "databaseKey"));
    for (auto name : { "deletedFlag", "annotationDeleted", "spineIndexUpdated", "canRedownload" })
        item.addAttribute(OsAttributeDescription::boolean(name));
    for (auto name : { "annotationType", "state", "contentType", "documentOrdinal" })
        item.addAttribute(OsAttributeDescription::integer32(name));
    for (auto name : { "plLocationRangeStart", "plLocationRangeEnd", "seriesID" })
        item.addAttribute(OsAttributeDescription::integer64(name));
    item.addAttribute(OsAttributeDescription::date("expectedDate"));
    item.addAttribute(OsAttributeDescription::date("creationDate"));
    item.addAttribute(OsAttributeDescription::doubleAttribute("rating").setDefaultValue(0.0));
    item.addAttribute(OsAttributeDescription::transformable("fonts"));
    item.addAttribute(OsAttributeDescription::binaryData("cover"));
    item.addRelationship(OsRelationshipDescription::toOne("parentItem", "Item", "children"));
    item.addRelationship(OsRelationshipDescription::toMany("children", "Item", "parentItem"));
    item.addRelationship(OsRelationshipDescription::toMany("locations", "Location", "item").setDeleteRule(OsDeleteRule::Cascade));
    item.addRelationship(OsRelationshipDescription::toOne("shelf", "Shelf", "items"));
    item.addRelationship(OsRelationshipDescription::toMany("chapters", "Chapter", "item").setOrdered(true).setDeleteRule(OsDeleteRule::Cascade));
    item.addRelationship(OsRelationshipDescription::toMany("tags", "Tag", "items"));

    auto& location = model->addEntity("Location");
    location.addAttribute(OsAttributeDescription::string("location"));
    location.addRelationship(OsRelationshipDescription::toOne("item", "Item", "locations"));

    auto& shelf = model->addEntity("Shelf");
    shelf.addAttribute(OsAttributeDescription::string("name"));
    shelf.addRelationship(OsRelationshipDescription::toMany("items", "Item", "shelf").setDeleteRule(OsDeleteRule::Deny));

    auto& chapter = model->addEntity("Chapter");
    chapter.addAttribute(OsAttributeDescription::string("name"));
    chapter.addRelationship(OsRelationshipDescription::toOne("item", "Item", "chapters"));

    auto& tag = model->addEntity("Tag");
    tag.addAttribute(OsAttributeDescription::string("name"));
    tag.addRelationship(OsRelationshipDescription::toMany("items", "Item", "tags"));

    auto& theme = model->addEntity("Theme");
    theme.addAttribute(OsAttributeDescription::string("identifier"));
    theme.addAttribute(OsAttributeDescription::integer16("sortOrder"));
    theme.addRelationship(OsRelationshipDescription::toOne("parent", "Theme", "override"));
    theme.addRelationship(OsRelationshipDescription::toOne("override", "Theme", "parent"));

    auto& unique = model->addEntity("Unique");
    unique.addAttribute(OsAttributeDescription::string("identifier").setOptional(false));
    unique.addAttribute(OsAttributeDescription::string("value"));
    unique.addUniquenessConstraint({ "identifier" });
    return model;
}

inline std::string storePath(std::string const& name = "store.sqlite")
{
    return (OsTestMakeTemporaryFolder("store") / name).string();
}

inline OsDictionary migratingOptions()
{
    return { { OsMigratePersistentStoresAutomaticallyOption, true }, { OsInferMappingModelAutomaticallyOption, true } };
}

struct Stack {
    std::shared_ptr<OsPersistentStoreCoordinator> coordinator;
    std::shared_ptr<OsManagedObjectContext> context;
};

inline OsResult<Stack> openStack(std::string const& path, std::shared_ptr<OsManagedObjectModel> model = libraryModel(),
    OsDictionary options = migratingOptions(), OsManagedObjectContextConcurrencyType type = OsManagedObjectContextConcurrencyType::Confinement)
{
    Stack stack;
    stack.coordinator = OsPersistentStoreCoordinator::create(std::move(model));
    TRY(stack.coordinator->addPersistentStoreWithType(OsSQLiteStoreType, {}, OsURL::fileURL(path), options));
    stack.context = OsManagedObjectContext::create(type);
    stack.context->setPersistentStoreCoordinator(stack.coordinator);
    return stack;
}

inline std::shared_ptr<OsManagedObjectContext> newContext(Stack const& stack,
    OsManagedObjectContextConcurrencyType type = OsManagedObjectContextConcurrencyType::Confinement)
{
    auto context = OsManagedObjectContext::create(type);
    context->setPersistentStoreCoordinator(stack.coordinator);
    return context;
}

inline std::shared_ptr<OsManagedObject> insert(OsManagedObjectContext& context, std::string const& entity, OsDictionary const& values)
{
    auto object = context.insertNewObjectForEntityForName(entity);
    for (auto const& [key, value] : values)
        object->setValueForKey(key, value);
    return object;
}

inline std::vector<std::shared_ptr<OsManagedObject>> fetch(OsManagedObjectContext& context, std::string const& entity,
    std::optional<OsPredicate> predicate = std::nullopt, std::vector<OsSortDescriptor> sorts = {})
{
    OsFetchRequest request(entity);
    request.setPredicate(std::move(predicate));
    request.setSortDescriptors(std::move(sorts));
    auto result = context.executeFetchRequest(request);
    EXPECT_TRUE(result.hasValue()) << (result ? std::string() : result.error().description());
    return result ? *result : std::vector<std::shared_ptr<OsManagedObject>>();
}

inline std::set<std::string> values(std::vector<std::shared_ptr<OsManagedObject>> const& objects, std::string const& key = "identifier")
{
    std::set<std::string> result;
    for (auto const& object : objects)
        result.insert(object->stringForKey(key));
    return result;
}

inline std::vector<std::string> orderedValues(std::vector<std::shared_ptr<OsManagedObject>> const& objects, std::string const& key = "identifier")
{
    std::vector<std::string> result;
    for (auto const& object : objects)
        result.push_back(object->stringForKey(key));
    return result;
}

inline OsDate date(char const* iso)
{
    return *OsDate::fromISO8601(iso);
}

} // namespace OsStoreTestSupport
