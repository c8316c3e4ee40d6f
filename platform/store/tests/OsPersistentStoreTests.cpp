#include "OsStoreTestSupport.h"

#include "OsDeviceFolder.h"
#include "OsPersistentContainer.h"
#include "OsPersistentStore.h"
#include "OsStoreError.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

using namespace OsStoreTestSupport;

namespace OsPersistentStoreTestsDetail {

// Reads a store file with SQLite itself, as someone inspecting it would.
std::vector<std::vector<std::string>> query(std::string const& path, std::string const& sql)
{
    sqlite3* db = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_exec(db, sql.c_str(), [](void* context, int count, char** values, char**) {
        auto& out = *static_cast<std::vector<std::vector<std::string>>*>(context);
        out.emplace_back();
        for (int i = 0; i < count; ++i)
            out.back().push_back(values[i] ? values[i] : "NULL");
        return 0;
    }, &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

std::string fileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::shared_ptr<OsManagedObjectModel> modelVersion(int version)
{
    auto model = OsManagedObjectModel::create(std::to_string(version));
    auto& book = model->addEntity("Book");
    book.addAttribute(OsAttributeDescription::string("title"));
    if (version == 1) {
        book.addAttribute(OsAttributeDescription::string("author").setIndexed(true));
        model->addEntity("Shelf").addAttribute(OsAttributeDescription::string("name"));
    } else {
        book.addAttribute(OsAttributeDescription::integer32("pages").setDefaultValue(100).setOptional(false));
        book.addAttribute(OsAttributeDescription::string("subtitle"));
        book.addRelationship(OsRelationshipDescription::toMany("tags", "Tag", "book"));
        auto& tag = model->addEntity("Tag");
        tag.addAttribute(OsAttributeDescription::string("name"));
        tag.addRelationship(OsRelationshipDescription::toOne("book", "Book", "tags"));
    }
    return model;
}

} // namespace OsPersistentStoreTestsDetail

using namespace OsPersistentStoreTestsDetail;

TEST(OsPersistentStoreTests, AFailedSaveLeavesTheFileAndKeepsTheChanges)
{
    auto path = storePath();
    auto stack = openStack(path);
    ASSERT_TRUE(stack.hasValue());
    auto& context = *stack->context;
    auto keep = insert(context, "Unique", { { "identifier", "keep" }, { "value", "1" } });
    auto change = insert(context, "Unique", { { "identifier", "change" }, { "value", "1" } });
    auto drop = insert(context, "Unique", { { "identifier", "drop" }, { "value", "1" } });
    ASSERT_TRUE(context.save().hasValue());
    auto before = query(path, "SELECT identifier, value FROM \"Unique\" ORDER BY identifier");

    // One save that deletes, updates and inserts, and whose last insert
    // breaks the uniqueness constraint.
    context.deleteObject(drop);
    change->setValueForKey("value", "2");
    insert(context, "Unique", { { "identifier", "new" } });
    auto duplicate = insert(context, "Unique", { { "identifier", "keep" } });
    auto failed = context.save();
    ASSERT_FALSE(failed.hasValue());
    EXPECT_TRUE(failed.error().is(OsStoreErrorDomain, int64_t(OsStoreError::ConstraintConflict))) << failed.error().description();
    EXPECT_EQ(query(path, "SELECT identifier, value FROM \"Unique\" ORDER BY identifier"), before);
    EXPECT_TRUE(context.hasChanges());
    EXPECT_EQ(context.insertedObjects().size(), 2u);
    EXPECT_TRUE(drop->isDeleted());
    EXPECT_EQ(change->stringForKey("value"), "2");

    // A mandatory value missing fails before anything is written, too.
    duplicate->setValueForKey("identifier", OsValue());
    auto invalid = context.save();
    ASSERT_FALSE(invalid.hasValue());
    EXPECT_TRUE(invalid.error().is(OsStoreErrorDomain, int64_t(OsStoreError::ValidationMissingMandatoryProperty)));
    EXPECT_EQ(invalid.error().userInfo()[OsStoreErrorKeyKey].stringValue(), "identifier");

    duplicate->setValueForKey("identifier", "other");
    ASSERT_TRUE(context.save().hasValue());
    EXPECT_EQ(query(path, "SELECT identifier, value FROM \"Unique\" ORDER BY identifier"),
        (std::vector<std::vector<std::string>> { { "change", "2" }, { "keep", "1" }, { "new", "NULL" }, { "other", "NULL" } }));
}

TEST(OsPersistentStoreTests, TheFileIsPlainTablesInWALMode)
{
    auto path = storePath();
    auto stack = openStack(path);
    ASSERT_TRUE(stack.hasValue());
    auto item = insert(*stack->context, "Item", { { "identifier", "a" }, { "deletedFlag", true }, { "creationDate", date("2001-01-02T00:00:00Z") } });
    auto chapter = insert(*stack->context, "Chapter", { { "name", "c" } });
    item->addObjectForKey("chapters", chapter);
    ASSERT_TRUE(stack->context->save().hasValue());
    EXPECT_EQ(query(path, "PRAGMA journal_mode"), (std::vector<std::vector<std::string>> { { "wal" } }));
    EXPECT_EQ(query(path, "SELECT identifier, deletedFlag, creationDate FROM Item"), (std::vector<std::vector<std::string>> { { "a", "1", "86400.0" } }));
    EXPECT_EQ(query(path, "SELECT c.name FROM Chapter c JOIN Item i ON c.item = i._pk"), (std::vector<std::vector<std::string>> { { "c" } }));
    EXPECT_EQ(query(path, "SELECT count(*) FROM _Item_chapters"), (std::vector<std::vector<std::string>> { { "1" } }));
}

TEST(OsPersistentStoreTests, AnOlderModelVersionMigratesWithoutLosingRows)
{
    auto path = storePath();
    {
        auto v1 = openStack(path, modelVersion(1));
        ASSERT_TRUE(v1.hasValue());
        insert(*v1->context, "Book", { { "title", "One" }, { "author", "A" } });
        insert(*v1->context, "Book", { { "title", "Two" }, { "author", "B" } });
        insert(*v1->context, "Shelf", { { "name", "S" } });
        ASSERT_TRUE(v1->context->save().hasValue());
    }
    // Without the migration options the store does not open.
    auto refused = openStack(path, modelVersion(2), {});
    ASSERT_FALSE(refused.hasValue());
    EXPECT_TRUE(refused.error().is(OsStoreErrorDomain, int64_t(OsStoreError::IncompatibleVersion)));

    auto v2 = openStack(path, modelVersion(2));
    ASSERT_TRUE(v2.hasValue()) << v2.error().description();
    auto books = fetch(*v2->context, "Book", std::nullopt, { OsSortDescriptor("title") });
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(orderedValues(books, "title"), (std::vector<std::string> { "One", "Two" }));
    EXPECT_EQ(books[0]->integerForKey("pages"), 100);
    auto tag = insert(*v2->context, "Tag", { { "name", "t" } });
    tag->setObjectForKey("book", books[0]);
    ASSERT_TRUE(v2->context->save().hasValue());
    auto metadata = OsPersistentStoreCoordinator::metadataForPersistentStoreOfType(OsSQLiteStoreType, OsURL::fileURL(path));
    ASSERT_TRUE(metadata.hasValue());
    EXPECT_EQ((*metadata)[OsStoreModelVersionIdentifierKey].stringValue(), "2");
    EXPECT_TRUE(query(path, "SELECT name FROM pragma_table_info('Book') WHERE name = 'author'").empty());
    // The table of the entity the new model dropped stays, rows and all.
    EXPECT_EQ(query(path, "SELECT name FROM Shelf"), (std::vector<std::vector<std::string>> { { "S" } }));
}

TEST(OsPersistentStoreTests, MigrationFillsDefaultsOnlyIntoAddedAttributesAndKeepsUnknownTables)
{
    auto path = storePath();
    auto model = [](int version) {
        auto model = OsManagedObjectModel::create(std::to_string(version));
        auto& book = model->addEntity("Book");
        book.addAttribute(OsAttributeDescription::string("title"));
        // Gains a default in version 2; a nil stored before is deliberate.
        auto genre = OsAttributeDescription::string("genre");
        book.addAttribute(version == 1 ? genre : genre.setDefaultValue("fiction"));
        if (version == 2) {
            book.addAttribute(OsAttributeDescription::string("format").setDefaultValue("epub"));
            // Nil is no longer allowed: existing nils take the default.
            book.addAttribute(OsAttributeDescription::integer32("rating").setDefaultValue(3).setOptional(false));
        } else {
            book.addAttribute(OsAttributeDescription::integer32("rating"));
        }
        return model;
    };
    {
        auto v1 = openStack(path, model(1));
        ASSERT_TRUE(v1.hasValue());
        insert(*v1->context, "Book", { { "title", "Nil genre" } });
        insert(*v1->context, "Book", { { "title", "Poetry" }, { "genre", "poetry" }, { "rating", 5 } });
        ASSERT_TRUE(v1->context->save().hasValue());
    }
    // A table some other writer keeps in the same file.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE Notes (text TEXT); INSERT INTO Notes VALUES ('keep me')", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto v2 = openStack(path, model(2));
    ASSERT_TRUE(v2.hasValue()) << v2.error().description();
    auto books = fetch(*v2->context, "Book", std::nullopt, { OsSortDescriptor("title") });
    ASSERT_EQ(books.size(), 2u);
    EXPECT_TRUE(books[0]->valueForKey("genre").isNull());
    EXPECT_EQ(books[1]->stringForKey("genre"), "poetry");
    EXPECT_EQ(books[0]->stringForKey("format"), "epub");
    EXPECT_EQ(books[1]->stringForKey("format"), "epub");
    EXPECT_EQ(books[0]->integerForKey("rating"), 3);
    EXPECT_EQ(books[1]->integerForKey("rating"), 5);
    EXPECT_EQ(query(path, "SELECT text FROM Notes"), (std::vector<std::vector<std::string>> { { "keep me" } }));
}

TEST(OsPersistentStoreTests, AChangeThatCannotBeInferredFailsAndLeavesTheStore)
{
    auto path = storePath();
    {
        auto v1 = openStack(path, modelVersion(1));
        ASSERT_TRUE(v1.hasValue());
        insert(*v1->context, "Book", { { "title", "One" } });
        ASSERT_TRUE(v1->context->save().hasValue());
    }
    auto changed = OsManagedObjectModel::create("3");
    changed->addEntity("Book").addAttribute(OsAttributeDescription::integer64("title"));
    auto failed = openStack(path, changed);
    ASSERT_FALSE(failed.hasValue());
    EXPECT_TRUE(failed.error().is(OsStoreErrorDomain, int64_t(OsStoreError::MigrationFailed))) << failed.error().description();
    auto again = openStack(path, modelVersion(1));
    ASSERT_TRUE(again.hasValue()) << again.error().description();
    EXPECT_EQ(fetch(*again->context, "Book").size(), 1u);
}

TEST(OsPersistentStoreTests, CorruptOrForeignFilesGiveErrorsAndAreKept)
{
    struct Row {
        char const* name;
        std::function<void(std::string const&)> make;
        OsStoreError expected;
    };
    std::vector<Row> rows {
        { "garbage", [](std::string const& path) { std::ofstream(path) << std::string(8192, 'x'); }, OsStoreError::StoreCorrupt },
        { "truncated header", [](std::string const& path) { std::ofstream(path) << "SQLite format 3" << std::string(200, '\0'); }, OsStoreError::StoreCorrupt },
        { "foreign database", [](std::string const& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }, OsStoreError::IncompatibleStore },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto path = storePath(std::string(row.name) + ".sqlite");
        row.make(path);
        auto bytes = fileBytes(path);
        auto stack = openStack(path);
        ASSERT_FALSE(stack.hasValue());
        EXPECT_TRUE(stack.error().is(OsStoreErrorDomain, int64_t(row.expected))) << stack.error().description();
        EXPECT_TRUE(fileBytes(path) == bytes) << "the file was changed";
        auto metadata = OsPersistentStoreCoordinator::metadataForPersistentStoreOfType(OsSQLiteStoreType, OsURL::fileURL(path));
        EXPECT_FALSE(metadata.hasValue());
    }
}

TEST(OsPersistentStoreTests, MetadataIsSavedWithTheStoreAndReadableWithoutLoadingIt)
{
    auto path = storePath();
    auto url = OsURL::fileURL(path);
    auto missing = OsPersistentStoreCoordinator::metadataForPersistentStoreOfType(OsSQLiteStoreType, url);
    ASSERT_FALSE(missing.hasValue());
    EXPECT_TRUE(missing.error().is(OsPlatformError::NotFound));
    {
        auto stack = openStack(path);
        ASSERT_TRUE(stack.hasValue());
        auto store = stack->coordinator->persistentStores().front();
        auto metadata = stack->coordinator->metadataForPersistentStore(store);
        EXPECT_EQ(metadata[OsStoreUUIDKey].stringValue(), store->identifier());
        metadata.set("parserVersion", "2021.08.27");
        metadata.set(OsStoreUUIDKey, "not the store's");
        stack->coordinator->setMetadata(metadata, store);
        EXPECT_EQ(stack->coordinator->metadataForPersistentStore(store)["parserVersion"].stringValue(), "2021.08.27");
        EXPECT_FALSE(stack->context->hasChanges());
        ASSERT_TRUE(stack->context->save().hasValue());   // writes the metadata alone
        metadata.set("unsaved", true);
        stack->coordinator->setMetadata(metadata, store);
    }
    auto read = OsPersistentStoreCoordinator::metadataForPersistentStoreOfType(OsSQLiteStoreType, url);
    ASSERT_TRUE(read.hasValue()) << read.error().description();
    EXPECT_EQ((*read)["parserVersion"].stringValue(), "2021.08.27");
    EXPECT_FALSE(read->contains("unsaved"));
    EXPECT_NE((*read)[OsStoreUUIDKey].stringValue(), "not the store's");
    OsDictionary updated = *read;
    updated.set("parserVersion", "next");
    ASSERT_TRUE(OsPersistentStoreCoordinator::setMetadataForPersistentStoreOfType(updated, OsSQLiteStoreType, url).hasValue());
    EXPECT_EQ((*OsPersistentStoreCoordinator::metadataForPersistentStoreOfType(OsSQLiteStoreType, url))["parserVersion"].stringValue(), "next");
}

TEST(OsPersistentStoreTests, ReadOnlyInMemoryAndDestroyedStores)
{
    auto path = storePath();
    {
        auto stack = openStack(path);
        ASSERT_TRUE(stack.hasValue());
        insert(*stack->context, "Item", { { "identifier", "a" } });
        ASSERT_TRUE(stack->context->save().hasValue());
        auto again = stack->coordinator->addPersistentStoreWithType(OsSQLiteStoreType, {}, OsURL::fileURL(path));
        EXPECT_FALSE(again.hasValue());
    }
    OsDictionary readOnly = migratingOptions();
    readOnly.set(OsReadOnlyPersistentStoreOption, true);
    auto reader = openStack(path, libraryModel(), readOnly);
    ASSERT_TRUE(reader.hasValue()) << reader.error().description();
    EXPECT_EQ(fetch(*reader->context, "Item").size(), 1u);
    insert(*reader->context, "Item", { { "identifier", "b" } });
    auto refused = reader->context->save();
    ASSERT_FALSE(refused.hasValue());
    EXPECT_TRUE(refused.error().is(OsStoreErrorDomain, int64_t(OsStoreError::ReadOnlyStore)));

    auto coordinator = OsPersistentStoreCoordinator::create(libraryModel());
    ASSERT_TRUE(coordinator->addPersistentStoreWithType(OsInMemoryStoreType, {}, OsURL::fileURL(storePath("memory.sqlite"))).hasValue());
    auto memory = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::Confinement);
    memory->setPersistentStoreCoordinator(coordinator);
    insert(*memory, "Item", { { "identifier", "m" } });
    ASSERT_TRUE(memory->save().hasValue());
    EXPECT_EQ(fetch(*newContext({ coordinator, memory }), "Item").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(storePath("memory.sqlite")));

    auto destroyer = OsPersistentStoreCoordinator::create(libraryModel());
    ASSERT_TRUE(destroyer->destroyPersistentStoreAtURL(OsURL::fileURL(path), OsSQLiteStoreType).hasValue());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_TRUE(destroyer->destroyPersistentStoreAtURL(OsURL::fileURL(path), OsSQLiteStoreType).hasValue());

    auto badModel = OsManagedObjectModel::create();
    badModel->addEntity("A").addRelationship(OsRelationshipDescription::toOne("b", "Missing"));
    auto invalid = OsPersistentStoreCoordinator::create(badModel)->addPersistentStoreWithType(OsSQLiteStoreType, {}, OsURL::fileURL(storePath("bad.sqlite")));
    EXPECT_FALSE(invalid.hasValue());
}

TEST(OsPersistentStoreTests, ContainersLoadTheirDescriptions)
{
    OsManagedObjectModel::registerModelNamed("Library", [] { return libraryModel(); });
    auto container = OsPersistentContainer::create("Library");
    ASSERT_TRUE(container);
    EXPECT_FALSE(OsPersistentContainer::create("NotRegistered"));
    EXPECT_EQ(container->persistentStoreDescriptions().at(0).URL().filePath(), OsDeviceFolder::applicationSupportPath() + "/Library.sqlite");
    int calls = 0;
    container->loadPersistentStores([&](OsPersistentStoreDescription const& description, std::optional<OsError> error) {
        ++calls;
        EXPECT_FALSE(error) << error->description();
        EXPECT_EQ(description.type(), OsSQLiteStoreType);
    });
    EXPECT_EQ(calls, 1);
    auto view = container->viewContext();
    EXPECT_EQ(view->concurrencyType(), OsManagedObjectContextConcurrencyType::MainQueue);
    insert(*view, "Item", { { "identifier", "v" } });
    ASSERT_TRUE(view->save().hasValue());
    auto background = container->newBackgroundContext();
    background->performAndWait([&] { EXPECT_EQ(values(fetch(*background, "Item")), std::set<std::string> { "v" }); });

    // A description for a folder that does not exist yet: it is made.
    auto nested = OsPersistentContainer::create("Nested", libraryModel());
    auto description = OsPersistentStoreDescription::persistentStoreDescriptionWithPath(
        (OsTestMakeTemporaryFolder("containers") / "a" / "b" / "Nested.sqlite").string());
    description.setValueForPragmaNamed("0", "synchronous");
    description.setValueForPragmaNamed("OFF; DROP TABLE Item", "cache_size");
    nested->setPersistentStoreDescriptions({ description });
    std::optional<OsError> failure;
    nested->loadPersistentStores([&](auto const&, std::optional<OsError> error) { failure = error; });
    EXPECT_FALSE(failure) << failure->description();
}
