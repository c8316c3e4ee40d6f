#include "OsStoreTestSupport.h"

#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsPersistentStore.h"
#include "OsStoreError.h"

#include <gtest/gtest.h>

using namespace OsStoreTestSupport;

namespace OsManagedObjectContextTestsDetail {

class OsManagedObjectContextTests : public testing::Test {
protected:
    void SetUp() override
    {
        auto stack = openStack(storePath());
        ASSERT_TRUE(stack.hasValue()) << stack.error().description();
        m_stack = *stack;
        m_context = m_stack.context;
    }
    void save(OsManagedObjectContext& context)
    {
        auto status = context.save();
        ASSERT_TRUE(status.hasValue()) << status.error().description();
    }

    Stack m_stack;
    std::shared_ptr<OsManagedObjectContext> m_context;
};

} // namespace OsManagedObjectContextTestsDetail

using OsManagedObjectContextTestsDetail::OsManagedObjectContextTests;

TEST_F(OsManagedObjectContextTests, IDsAreTemporaryUntilSavedThenPermanentWithURIs)
{
    auto item = insert(*m_context, "Item", { { "identifier", "a" } });
    auto typed = std::dynamic_pointer_cast<TestItem>(item);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->awakeFromInsertCount, 1);
    EXPECT_EQ(item->className(), OsDemangle(typeid(TestItem).name()));
    EXPECT_TRUE(item->objectID().isTemporaryID());
    auto temporary = item->objectID();
    save(*m_context);

    auto id = item->objectID();
    EXPECT_FALSE(id.isTemporaryID());
    EXPECT_TRUE(temporary.isTemporaryID());
    auto storeID = m_stack.coordinator->persistentStores().front()->identifier();
    EXPECT_EQ(id.URIString(), "folira-store://" + storeID + "/Item/p" + std::to_string(id.primaryKey()));
    EXPECT_EQ(m_stack.coordinator->managedObjectIDForURIRepresentation(id.URIRepresentation()), id);
    for (auto bogus : { std::string("folira-store://00000000-0000-0000-0000-000000000000/Item/p1"), "folira-store://" + storeID + "/Nope/p1",
             "folira-store://" + storeID + "/Item/p0", "folira-store://" + storeID + "/Item/p1x", std::string("x-other://a/Item/p1"), std::string("garbage") }) {
        SCOPED_TRACE(bogus);
        EXPECT_TRUE(m_stack.coordinator->managedObjectIDForURIRepresentation(bogus).isNull());
    }

    auto other = newContext(m_stack);
    auto fault = other->objectWithID(id);
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->isFault());
    EXPECT_EQ(fault->stringForKey("identifier"), "a");
    EXPECT_FALSE(fault->isFault());
    EXPECT_EQ(other->objectWithID(id), fault);

    m_context->deleteObject(item);
    save(*m_context);
    auto third = newContext(m_stack);
    auto gone = third->existingObjectWithID(id);
    ASSERT_FALSE(gone.hasValue());
    EXPECT_TRUE(gone.error().is(OsStoreErrorDomain, int64_t(OsStoreError::ObjectNotFound)));
    EXPECT_FALSE(third->existingObjectWithID(temporary).hasValue());
}

TEST_F(OsManagedObjectContextTests, RelationshipsKeepTheirInversesAndPersist)
{
    auto item = insert(*m_context, "Item", { { "identifier", "book" } });
    auto other = insert(*m_context, "Item", { { "identifier", "other" } });
    std::vector<std::shared_ptr<OsManagedObject>> chapters;
    for (auto name : { "one", "two", "three" }) {
        chapters.push_back(insert(*m_context, "Chapter", { { "name", name } }));
        item->addObjectForKey("chapters", chapters.back());
    }
    EXPECT_EQ(chapters[1]->objectForKey("item"), item);
    chapters[2]->setObjectForKey("item", other);            // moves it: the inverse follows
    EXPECT_EQ(orderedValues(item->objectsForKey("chapters"), "name"), (std::vector<std::string> { "one", "two" }));
    item->insertObjectForKey("chapters", chapters[2], 0);    // and back, first
    EXPECT_TRUE(other->objectsForKey("chapters").empty());
    auto tag = insert(*m_context, "Tag", { { "name", "t" } });
    tag->addObjectForKey("items", item);
    EXPECT_EQ(values(item->objectsForKey("tags"), "name"), std::set<std::string> { "t" });
    auto preset = insert(*m_context, "Theme", { { "identifier", "preset" } });
    auto custom = insert(*m_context, "Theme", { { "identifier", "preset_override" } });
    custom->setObjectForKey("parent", preset);
    EXPECT_EQ(preset->objectForKey("override"), custom);
    save(*m_context);

    auto fresh = newContext(m_stack);
    auto book = fetch(*fresh, "Item", OsPredicate::predicateWithFormat("identifier == 'book'")).at(0);
    EXPECT_EQ(orderedValues(book->objectsForKey("chapters"), "name"), (std::vector<std::string> { "three", "one", "two" }));
    EXPECT_EQ(values(fetch(*fresh, "Tag").at(0)->objectsForKey("items")), std::set<std::string> { "book" });
    EXPECT_EQ(values(fetch(*fresh, "Theme", OsPredicate::predicateWithFormat("parent == nil"))), std::set<std::string> { "preset" });
    EXPECT_EQ(values(fetch(*fresh, "Theme", OsPredicate::predicateWithFormat("parent != nil"))), std::set<std::string> { "preset_override" });

    // Reordering an ordered relationship is a change that is saved.
    auto list = book->objectsForKey("chapters");
    book->setObjectsForKey("chapters", { list[2], list[1], list[0] });
    EXPECT_TRUE(book->isUpdated());
    save(*fresh);
    auto again = newContext(m_stack);
    EXPECT_EQ(orderedValues(fetch(*again, "Item", OsPredicate::predicateWithFormat("identifier == 'book'")).at(0)->objectsForKey("chapters"), "name"),
        (std::vector<std::string> { "two", "one", "three" }));
    // A new override takes the preset from the old one.
    auto presetAgain = fetch(*again, "Theme", OsPredicate::predicateWithFormat("identifier == 'preset'")).at(0);
    auto replacement = insert(*again, "Theme", { { "identifier", "replacement" } });
    replacement->setObjectForKey("parent", presetAgain);
    EXPECT_FALSE(fetch(*again, "Theme", OsPredicate::predicateWithFormat("identifier == 'preset_override'")).at(0)->objectForKey("parent"));
}

TEST_F(OsManagedObjectContextTests, DeleteRulesCascadeNullifyAndDeny)
{
    auto shelf = insert(*m_context, "Shelf", { { "name", "s" } });
    auto parent = insert(*m_context, "Item", { { "identifier", "parent" } });
    auto child = insert(*m_context, "Item", { { "identifier", "child" } });
    child->setObjectForKey("parentItem", parent);
    parent->setObjectForKey("shelf", shelf);
    for (auto name : { "a", "b" })
        parent->addObjectForKey("chapters", insert(*m_context, "Chapter", { { "name", name } }));
    auto location = insert(*m_context, "Location", { { "location", "L" } });
    location->setObjectForKey("item", parent);
    save(*m_context);

    // Deny: the shelf still holds an item, so nothing is written.
    m_context->deleteObject(shelf);
    auto denied = m_context->save();
    ASSERT_FALSE(denied.hasValue());
    EXPECT_TRUE(denied.error().is(OsStoreErrorDomain, int64_t(OsStoreError::ValidationRelationshipDeniedDelete)));
    EXPECT_EQ(fetch(*newContext(m_stack), "Shelf").size(), 1u);
    m_context->rollback();
    EXPECT_FALSE(shelf->isDeleted());

    // Cascade to chapters and locations; nullify the child's parent.
    m_context->deleteObject(parent);
    EXPECT_TRUE(child->objectForKey("parentItem") == nullptr);
    EXPECT_TRUE(shelf->objectsForKey("items").empty());
    save(*m_context);
    auto fresh = newContext(m_stack);
    EXPECT_TRUE(fetch(*fresh, "Chapter").empty());
    EXPECT_TRUE(fetch(*fresh, "Location").empty());
    EXPECT_EQ(values(fetch(*fresh, "Item", OsPredicate::predicateWithFormat("parentItem == nil"))), std::set<std::string> { "child" });
    // With the shelf empty now, it can go.
    m_context->deleteObject(shelf);
    save(*m_context);
    EXPECT_TRUE(fetch(*fresh, "Shelf").empty());
    EXPECT_FALSE(shelf->managedObjectContext());
}

TEST_F(OsManagedObjectContextTests, FetchesSeeUnsavedChangesUnlessAskedNotTo)
{
    for (auto [name, rating] : std::vector<std::pair<char const*, double>> { { "a", 1 }, { "b", 2 }, { "c", 3 }, { "d", 4 } })
        insert(*m_context, "Item", { { "identifier", name }, { "rating", rating } });
    save(*m_context);
    auto objects = fetch(*m_context, "Item", std::nullopt, { OsSortDescriptor("identifier") });
    objects[0]->setValueForKey("rating", 10.0);        // a: now matches
    objects[2]->setValueForKey("rating", 0.5);         // c: no longer matches
    m_context->deleteObject(objects[3]);               // d: gone
    insert(*m_context, "Item", { { "identifier", "e" }, { "rating", 7.0 } });
    insert(*m_context, "Item", { { "identifier", "f" }, { "rating", 0.0 } });

    struct Row {
        bool includePending;
        int64_t offset, limit;
        std::vector<std::string> expected;
    };
    std::vector<Row> rows {
        { true, 0, 0, { "e", "b", "a" } },
        { true, 1, 1, { "b" } },
        { false, 0, 0, { "d", "c", "b" } },
        { false, 1, 0, { "c", "b" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.includePending << " " << row.offset << " " << row.limit);
        OsFetchRequest request("Item");
        request.setPredicate(OsPredicate::predicateWithFormat("rating >= 2"));
        request.setSortDescriptors({ OsSortDescriptor("identifier", false) });
        request.setIncludesPendingChanges(row.includePending);
        request.setFetchOffset(row.offset);
        request.setFetchLimit(row.limit);
        auto result = m_context->executeFetchRequest(request);
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(orderedValues(*result), row.expected);
        auto count = m_context->countForFetchRequest(request);
        ASSERT_TRUE(count.hasValue());
        EXPECT_EQ(*count, int64_t(row.expected.size()));
        auto ids = m_context->executeFetchRequestForObjectIDs(request);
        ASSERT_TRUE(ids.hasValue());
        EXPECT_EQ(ids->size(), row.expected.size());
    }
}

TEST_F(OsManagedObjectContextTests, DictionaryResultsWithPropertiesAndDistinctValues)
{
    auto shelf = insert(*m_context, "Shelf", { { "name", "s" } });
    for (auto [name, asset] : std::vector<std::pair<char const*, char const*>> { { "a", "X" }, { "b", "Y" }, { "c", "X" }, { "d", nullptr } }) {
        auto item = insert(*m_context, "Item", { { "identifier", name } });
        if (asset)
            item->setValueForKey("annotationAssetID", asset);
        if (std::string(name) == "a")
            item->setObjectForKey("shelf", shelf);
    }
    save(*m_context);
    OsFetchRequest request("Item");
    request.setPropertiesToFetch({ "annotationAssetID" });
    request.setReturnsDistinctResults(true);
    request.setSortDescriptors({ OsSortDescriptor("annotationAssetID") });
    auto distinct = m_context->executeFetchRequestForDictionaries(request);
    ASSERT_TRUE(distinct.hasValue());
    EXPECT_EQ(*distinct, (std::vector<OsDictionary> { OsDictionary(), OsDictionary { { "annotationAssetID", "X" } }, OsDictionary { { "annotationAssetID", "Y" } } }));

    OsFetchRequest withShelf("Item");
    withShelf.setPredicate(OsPredicate::predicateWithFormat("identifier == 'a'"));
    withShelf.setPropertiesToFetch({ "identifier", "shelf" });
    withShelf.setResultType(OsFetchRequestResultType::Dictionary);
    auto result = m_context->execute(withShelf);
    ASSERT_TRUE(result.hasValue());
    auto const& rows = std::get<std::vector<OsDictionary>>(*result);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["shelf"].stringValue(), shelf->objectID().URIString());

    OsFetchRequest wrong("Item");
    wrong.setPropertiesToFetch({ "chapters" });
    EXPECT_FALSE(m_context->executeFetchRequestForDictionaries(wrong).hasValue());
    EXPECT_FALSE(m_context->executeFetchRequest(OsFetchRequest("NoSuchEntity")).hasValue());
}

TEST_F(OsManagedObjectContextTests, ChangesRollbackResetAndRefresh)
{
    auto item = insert(*m_context, "Item", { { "identifier", "a" }, { "title", "t" }, { "fonts", OsDictionary { { "en", "Serif" } } },
        { "cover", OsData { 0, 1, 2, 255 } }, { "expectedDate", OsDate { 12.5 } } });
    save(*m_context);
    EXPECT_FALSE(m_context->hasChanges());
    item->setValueForKey("title", "t");                // the same value is no change
    EXPECT_FALSE(m_context->hasChanges());
    item->setValueForKey("title", "u");
    item->setValueForKey("rating", 2);                  // converted to the attribute's kind
    EXPECT_TRUE(m_context->hasChanges());
    EXPECT_EQ(item->changedValues(), (OsDictionary { { "title", "u" }, { "rating", 2.0 } }));
    EXPECT_EQ(item->committedValuesForKeys({ "title" }), (OsDictionary { { "title", "t" } }));
    item->setValueForKey("title", "t");                // back to the stored value
    item->setValueForKey("rating", 0.0);
    EXPECT_FALSE(m_context->hasChanges());

    auto failures = OsAssertionFailureCount();
    item->setValueForKey("title", 42);                  // wrong kind: reported, not stored
    item->setValueForKey("nonexistent", 1);
    EXPECT_EQ(OsAssertionFailureCount(), failures + 2);
    EXPECT_EQ(item->stringForKey("title"), "t");

    item->setValueForKey("title", "changed");
    auto added = insert(*m_context, "Item", { { "identifier", "b" } });
    m_context->rollback();
    EXPECT_EQ(item->stringForKey("title"), "t");
    EXPECT_FALSE(added->managedObjectContext());
    EXPECT_FALSE(m_context->hasChanges());

    // Another context changes the row: a merging refresh keeps our change on top.
    auto other = newContext(m_stack);
    auto otherItem = fetch(*other, "Item").at(0);
    otherItem->setValueForKey("title", "theirs");
    otherItem->setValueForKey("uniqueID", "u");
    save(*other);
    item->setValueForKey("uniqueID", "mine");
    m_context->refreshObject(item, true);
    EXPECT_EQ(item->stringForKey("title"), "theirs");
    EXPECT_EQ(item->stringForKey("uniqueID"), "mine");
    m_context->refreshObject(item, false);
    EXPECT_TRUE(item->isFault());
    EXPECT_FALSE(m_context->hasChanges());
    EXPECT_EQ(item->stringForKey("uniqueID"), "u");
    EXPECT_EQ(item->valueForKey("fonts"), OsValue(OsDictionary { { "en", "Serif" } }));
    EXPECT_EQ(item->dataForKey("cover"), (OsData { 0, 1, 2, 255 }));
    EXPECT_EQ(item->dateForKey("expectedDate"), OsDate { 12.5 });

    m_context->reset();
    EXPECT_FALSE(item->managedObjectContext());
    EXPECT_TRUE(m_context->registeredObjects().empty());
    EXPECT_EQ(fetch(*m_context, "Item").size(), 1u);
}

TEST_F(OsManagedObjectContextTests, BatchRequestsWriteStraightAndMergeIntoContexts)
{
    for (auto name : { "a", "b", "c" }) {
        auto item = insert(*m_context, "Item", { { "identifier", name }, { "state", 1 } });
        auto location = insert(*m_context, "Location", { { "location", name } });
        location->setObjectForKey("item", item);
    }
    save(*m_context);
    auto watcher = newContext(m_stack);
    watcher->setAutomaticallyMergesChangesFromParent(true);
    auto watched = fetch(*watcher, "Item", std::nullopt, { OsSortDescriptor("identifier") });
    ASSERT_EQ(watched.size(), 3u);

    OsBatchUpdateRequest update("Item");
    update.setPredicate(OsPredicate::predicateWithFormat("identifier != 'c'"));
    update.setPropertiesToUpdate({ { "state", 9 } });
    update.setResultType(OsBatchResultType::Count);
    auto updated = m_context->executeBatchUpdateRequest(update);
    ASSERT_TRUE(updated.hasValue()) << updated.error().description();
    EXPECT_EQ(updated->count, 2);
    EXPECT_EQ(watched[0]->integerForKey("state"), 9);
    EXPECT_EQ(watched[2]->integerForKey("state"), 1);

    OsFetchRequest toDelete("Item");
    toDelete.setPredicate(OsPredicate::predicateWithFormat("state == 9"));
    OsBatchDeleteRequest remove(toDelete);
    remove.setResultType(OsBatchResultType::ObjectIDs);
    auto removed = m_context->executeBatchDeleteRequest(remove);
    ASSERT_TRUE(removed.hasValue()) << removed.error().description();
    EXPECT_EQ(removed->objectIDs.size(), 2u);
    EXPECT_FALSE(watched[0]->managedObjectContext());
    EXPECT_EQ(watched[2]->managedObjectContext(), watcher);
    auto fresh = newContext(m_stack);
    EXPECT_EQ(values(fetch(*fresh, "Item")), std::set<std::string> { "c" });
    EXPECT_EQ(values(fetch(*fresh, "Location", OsPredicate::predicateWithFormat("item == nil")), "location"), (std::set<std::string> { "a", "b" }));

    OsBatchUpdateRequest bad("Item");
    bad.setPropertiesToUpdate({ { "chapters", 1 } });
    EXPECT_FALSE(m_context->executeBatchUpdateRequest(bad).hasValue());
}

TEST_F(OsManagedObjectContextTests, NotificationsCarryTheChanges)
{
    auto item = insert(*m_context, "Item", { { "identifier", "a" } });
    save(*m_context);
    std::vector<OsManagedObjectContextNotification> changes, saves;
    auto onChange = OsManagedObjectContext::addObserver(OsManagedObjectContextObjectsDidChangeNotification, m_context,
        [&](auto const& n) { changes.push_back(n); });
    auto onSave = OsManagedObjectContext::addObserver(OsManagedObjectContextDidSaveNotification, nullptr, [&](auto const& n) { saves.push_back(n); });
    int centerPosts = 0;
    auto centerObserver = OsNotificationCenter::defaultCenter()->addObserverForName(OsManagedObjectContextDidSaveNotification, m_context, nullptr,
        [&](OsNotification const& notification) {
            auto payload = OsManagedObjectContext::notificationPayload(notification);
            if (payload && payload->updatedObjectIDs.size() == 1)
                ++centerPosts;
        });

    item->setValueForKey("title", "x");
    auto added = insert(*m_context, "Item", { { "identifier", "b" } });
    auto transient = insert(*m_context, "Item", { { "identifier", "c" } });
    m_context->deleteObject(transient);   // inserted and deleted before anyone heard of it
    m_context->processPendingChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].insertedObjects, std::vector<std::shared_ptr<OsManagedObject>> { added });
    EXPECT_EQ(changes[0].updatedObjects, std::vector<std::shared_ptr<OsManagedObject>> { item });
    EXPECT_EQ(changes[0].changedKeys[item->objectID()], std::vector<std::string> { "title" });
    EXPECT_TRUE(changes[0].deletedObjects.empty());

    auto other = newContext(m_stack);
    other->processPendingChanges();
    save(*m_context);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].context, m_context);
    EXPECT_EQ(saves[0].insertedObjectIDs, std::vector<OsManagedObjectID> { added->objectID() });
    EXPECT_EQ(saves[0].updatedObjectIDs, std::vector<OsManagedObjectID> { item->objectID() });
    EXPECT_EQ(centerPosts, 1);

    OsManagedObjectContext::removeObserver(onChange);
    OsManagedObjectContext::removeObserver(onSave);
    OsNotificationCenter::defaultCenter()->removeObserver(centerObserver);
    m_context->deleteObject(added);
    save(*m_context);
    EXPECT_EQ(saves.size(), 1u);
}

TEST_F(OsManagedObjectContextTests, ObjectsAreConfinedToTheirContextQueue)
{
    auto background = newContext(m_stack, OsManagedObjectContextConcurrencyType::PrivateQueue);
    std::shared_ptr<OsManagedObject> item;
    auto failures = OsAssertionFailureCount();
    background->performAndWait([&] { item = insert(*background, "Item", { { "identifier", "a" } }); });
    EXPECT_EQ(OsAssertionFailureCount(), failures);
    item->stringForKey("identifier");
    EXPECT_GT(OsAssertionFailureCount(), failures);
    failures = OsAssertionFailureCount();
    background->performAndWait([&] {
        EXPECT_EQ(item->stringForKey("identifier"), "a");
        EXPECT_TRUE(background->save().hasValue());
    });
    EXPECT_EQ(OsAssertionFailureCount(), failures);
}
