#include "OsStoreTestSupport.h"

#include "OsPredicate.h"
#include "OsStoreError.h"

#include <gtest/gtest.h>

using namespace OsStoreTestSupport;

namespace OsPredicateStoreTestsDetail {

// Four rows chosen so that every format below separates them differently.
void fillFixture(OsManagedObjectContext& context)
{
    auto r1 = insert(context, "Item", { { "identifier", "r1" }, { "title", "Café au lait" }, { "key", "BookA-default-2023" }, { "databaseKey", "ASSET-1" },
        { "bookBundlePath", "/books/A.epub" }, { "deletedFlag", false }, { "annotationAssetID", "ASSET-1" }, { "annotationDeleted", false },
        { "annotationType", 2 }, { "annotationLocation", "epubcfi(/6/4)" }, { "plStorageUUID", "{GUID-A}-s1" }, { "plLocationRangeStart", 10 },
        { "plLocationRangeEnd", 20 }, { "annotationNote", "note" }, { "annotationRepresentativeText", "Résumé of things" },
        { "canRedownload", true }, { "seriesID", 5 }, { "state", 6 }, { "contentType", 1 }, { "creationDate", date("2024-01-01T00:00:00Z") },
        { "uniqueID", "u-1" }, { "documentOrdinal", 0 } });
    auto r2 = insert(context, "Item", { { "identifier", "r2" }, { "title", "x' OR '1'='1" }, { "key", "bookb-Default" }, { "databaseKey", "asset-1" },
        { "deletedFlag", true }, { "annotationAssetID", "ASSET-1" }, { "annotationDeleted", true }, { "annotationType", 1 },
        { "plStorageUUID", "{GUID-A}-s2" }, { "plLocationRangeStart", 0 }, { "plLocationRangeEnd", 0 }, { "annotationNote", "" },
        { "annotationRepresentativeText", "resume" }, { "spineIndexUpdated", false }, { "canRedownload", false }, { "seriesID", 0 }, { "state", 5 },
        { "contentType", 5 }, { "creationDate", date("2023-06-01T00:00:00Z") }, { "uniqueID", "u-2" }, { "documentOrdinal", 1 } });
    auto r3 = insert(context, "Item", { { "identifier", "r3" }, { "title", "x" }, { "key", "BOOKA-other" }, { "annotationAssetID", "ASSET-2" },
        { "annotationDeleted", false }, { "annotationType", 3 }, { "annotationLocation", "" }, { "plStorageUUID", "{GUID-B}-s1" },
        { "plLocationRangeStart", 30 }, { "plLocationRangeEnd", 40 }, { "spineIndexUpdated", true }, { "expectedDate", date("2030-01-01T00:00:00Z") },
        { "canRedownload", true }, { "state", 6 }, { "contentType", 5 }, { "uniqueID", "u-3" }, { "documentOrdinal", -1 } });
    auto r4 = insert(context, "Item", { { "identifier", "r4" }, { "title", "Ærøskøbing" }, { "key", "bookA-x" }, { "databaseKey", "ASSET-4" },
        { "deletedFlag", false }, { "annotationAssetID", "asset-1" }, { "annotationDeleted", false }, { "annotationType", 2 },
        { "annotationLocation", "epubcfi(/6/8)" }, { "plStorageUUID", "guid-a-lower" }, { "plLocationRangeStart", 15 }, { "plLocationRangeEnd", 25 },
        { "annotationNote", "n2" }, { "annotationRepresentativeText", "RÉSUMÉ" }, { "canRedownload", true }, { "seriesID", 7 }, { "state", 5 },
        { "contentType", 1 }, { "creationDate", date("2024-06-01T00:00:00Z") }, { "uniqueID", "u-4*?" }, { "documentOrdinal", 2 } });
    r2->setObjectForKey("parentItem", r1);
    r3->setObjectForKey("parentItem", r1);
    r4->setObjectForKey("parentItem", r3);
    for (auto [owner, name] : std::vector<std::pair<std::shared_ptr<OsManagedObject>, char const*>> {
             { r1, "Paris" }, { r1, "Lyon" }, { r2, "paris" }, { r4, "Lyon" } }) {
        auto location = insert(context, "Location", { { "location", name } });
        location->setObjectForKey("item", owner);
    }
}

struct Case {
    char const* format;
    std::vector<OsPredicateArgument> arguments;
    std::set<std::string> expected;
    bool typed { false };    // needs the attributes' kinds or relationships: not meaningful against a plain dictionary
};

std::vector<Case> cases(std::shared_ptr<OsManagedObject> const& r1, std::shared_ptr<OsManagedObject> const& r2)
{
    OsValue null;
    return {
        { "databaseKey ==[n] %@", { "ASSET-1" }, { "r1" } },
        { "databaseKey ==[c] %@", { "ASSET-1" }, { "r1", "r2" } },
        { "bookBundlePath ==[n] %@", { "/books/A.epub" }, { "r1" } },
        { "deletedFlag != %@", { true }, { "r1", "r3", "r4" } },
        { "(annotationAssetID == %@) && (annotationDeleted == NO)", { "ASSET-1" }, { "r1" } },
        { "(annotationType==%d)", { 2 }, { "r1", "r4" } },
        { "(annotationLocation!=nil)", {}, { "r1", "r3", "r4" } },
        { "(annotationLocation==nil)", {}, { "r2" } },
        { "((%K != %@) || (%K==nil))", { OsPredicateArgument::key("annotationLocation"), "epubcfi(/6/4)", OsPredicateArgument::key("annotationLocation") }, { "r2", "r3", "r4" } },
        { "(plStorageUUID BEGINSWITH[n] %@)", { "{GUID-A}" }, { "r1", "r2" } },
        { "NOT (plStorageUUID BEGINSWITH[n] %@)", { "{GUID-A}" }, { "r3", "r4" } },
        { "(plStorageUUID == %@) && (plLocationRangeStart < %d) && (plLocationRangeEnd >= %d)", { "{GUID-A}-s1", 15, 12 }, { "r1" } },
        { "annotationRepresentativeText contains[cd] %@", { "resume" }, { "r1", "r2", "r4" } },
        { "annotationRepresentativeText contains[c] %@", { "resume" }, { "r2" } },
        { "annotationRepresentativeText CONTAINS[d] %@", { "sumé" }, { "r1", "r2" } },
        { "annotationAssetID ==[n] %@ AND annotationType == %d AND annotationDeleted == 0 AND plLocationRangeStart >= 0 AND annotationNote != ''",
            { "ASSET-1", 2 }, { "r1" } },
        { "annotationAssetID ==[n] %@ AND plLocationRangeStart == %d AND (annotationType IN %@) AND annotationDeleted == 0",
            { "ASSET-1", 10, std::vector<int64_t> { 1, 2 } }, { "r1" } },
        { "%K == NO OR %K == %@", { OsPredicateArgument::key("spineIndexUpdated"), OsPredicateArgument::key("spineIndexUpdated"), null }, { "r1", "r2", "r4" } },
        { "annotationAssetID == %@ AND plLocationRangeStart == %@ AND (annotationLocation == NULL OR annotationLocation == '' OR annotationLocation == %@) AND annotationDeleted == 0",
            { "ASSET-2", 30, "x" }, { "r3" } },
        { "key contains[cd] %@", { "booka" }, { "r1", "r3", "r4" } },
        { "identifier IN %@", { std::set<std::string> { "r2", "r4", "zz" } }, { "r2", "r4" } },
        { "identifier IN %@", { std::vector<std::string> {} }, {} },
        { "annotationType IN {1, 3}", {}, { "r2", "r3" } },
        { "annotationType == %d || annotationType == %d", { 1, 3 }, { "r2", "r3" } },
        { "(%K == NULL) AND (%K == YES)", { OsPredicateArgument::key("expectedDate"), OsPredicateArgument::key("canRedownload") }, { "r1", "r4" } },
        { "%K != NULL AND %K != 0", { OsPredicateArgument::key("seriesID"), OsPredicateArgument::key("seriesID") }, { "r1", "r4" } },
        { "(state = %@ || state = %@) && contentType != %@", { 6, 5, 5 }, { "r1", "r4" } },
        { "%K > %@", { OsPredicateArgument::key("creationDate"), date("2024-01-01T00:00:00Z") }, { "r4" } },
        { "uniqueID LIKE %@", { "u-?" }, { "r1", "r2", "r3" } },
        { "uniqueID LIKE %@", { "u-4*" }, { "r4" } },
        { "uniqueID LIKE[c] %@", { "U-*" }, { "r1", "r2", "r3", "r4" } },
        { "databaseKey == [n] %@ AND documentOrdinal == %d AND key ==[n] %@", { "ASSET-4", 2, "bookA-x" }, { "r4" } },
        { "(key ==[n] %@) AND uniqueID IN %@", { "bookb-Default", std::vector<std::string> { "u-2", "u-3" } }, { "r2" } },
        { "documentOrdinal >= 0 AND documentOrdinal < %d", { 2 }, { "r1", "r2" } },
        { "databaseKey != NULL", {}, { "r1", "r2", "r4" } },
        { "title ==[cd] %@", { "cafe AU LAIT" }, { "r1" } },
        { "title IN %@", { "Café au lait and more" }, { "r1" } },
        { "TRUEPREDICATE", {}, { "r1", "r2", "r3", "r4" } },
        { "FALSEPREDICATE", {}, {} },
        { "seriesID > 4.5", {}, { "r1", "r4" } },
        { "state == '6'", {}, { "r1", "r3" }, true },
        // Hostile values match only themselves.
        { "title == %@", { "x' OR '1'='1" }, { "r2" } },
        { "title == %@", { "x" }, { "r3" } },
        { "%K == %@", { OsPredicateArgument::key("title"), "x\" OR \"1\"=\"1" }, {} },
        { "title BEGINSWITH %@", { "x' OR" }, { "r2" } },
        { "title LIKE %@", { "*' OR '1'='1" }, { "r2" } },
        { "title CONTAINS %@", { "'); DROP TABLE \"Item\"; --" }, {} },
        // Relationships.
        { "parentItem != nil", {}, { "r2", "r3", "r4" }, true },
        { "parentItem == nil", {}, { "r1" }, true },
        { "parentItem == %@", { r1 }, { "r2", "r3" }, true },
        { "uniqueID ==[n] %@ AND parentItem == %@", { "u-3", r1 }, { "r3" }, true },
        { "parentItem IN %@", { OsPredicateArgument::Array { r2, r1->objectID() } }, { "r2", "r3" }, true },
        { "SELF == %@", { r2 }, { "r2" }, true },
        { "ANY locations.location == %@", { "Lyon" }, { "r1", "r4" }, true },
        { "ANY locations.location ==[c] %@", { "paris" }, { "r1", "r2" }, true },
        { "ALL locations.location BEGINSWITH %@", { "L" }, { "r3", "r4" }, true },
        { "NONE locations.location ==[c] %@", { "paris" }, { "r3", "r4" }, true },
        { "parentItem.expectedDate != %@", { null }, { "r4" }, true },
        { "parentItem.expectedDate = %@", { null }, { "r1", "r2", "r3" }, true },
        { "parentItem.parentItem.identifier == 'r1'", {}, { "r4" }, true },
    };
}

class OsPredicateStoreTests : public testing::Test {
protected:
    void SetUp() override
    {
        auto stack = openStack(storePath());
        ASSERT_TRUE(stack.hasValue()) << stack.error().description();
        m_stack = *stack;
        fillFixture(*m_stack.context);
        ASSERT_TRUE(m_stack.context->save().hasValue());
        m_context = newContext(m_stack);
        auto all = fetch(*m_context, "Item", std::nullopt, { OsSortDescriptor("identifier") });
        ASSERT_EQ(all.size(), 4u);
        m_all = all;
    }

    Stack m_stack;
    std::shared_ptr<OsManagedObjectContext> m_context;
    std::vector<std::shared_ptr<OsManagedObject>> m_all;
};

} // namespace OsPredicateStoreTestsDetail

using OsPredicateStoreTestsDetail::OsPredicateStoreTests;

// Each format: the rows SQL finds, the rows in-memory evaluation finds (on
// objects and on plain dictionaries), and the rows a fetch finds while the
// context has unsaved changes (the in-memory path of fetching) all agree.
TEST_F(OsPredicateStoreTests, SQLAndMemoryAgreeOnEveryFormat)
{
    for (auto const& c : OsPredicateStoreTestsDetail::cases(m_all[0], m_all[1])) {
        SCOPED_TRACE(c.format);
        auto predicate = OsPredicate::parse(c.format, c.arguments);
        ASSERT_TRUE(predicate.hasValue()) << predicate.error().description();

        EXPECT_EQ(values(fetch(*m_context, "Item", *predicate)), c.expected) << "SQL";

        std::set<std::string> inMemory;
        for (auto const& object : m_all) {
            if (predicate->evaluateWithObject(*object))
                inMemory.insert(object->stringForKey("identifier"));
        }
        EXPECT_EQ(inMemory, c.expected) << "memory";

        if (!c.typed) {
            std::set<std::string> inDictionaries;
            for (auto const& object : m_all) {
                OsDictionary dictionary;
                for (auto const& attribute : object->entity().attributes()) {
                    auto value = object->valueForKey(attribute.name());
                    if (!value.isNull())
                        dictionary.set(attribute.name(), value);
                }
                if (predicate->evaluateWithObject(dictionary))
                    inDictionaries.insert(object->stringForKey("identifier"));
            }
            EXPECT_EQ(inDictionaries, c.expected) << "dictionaries";
        }
    }
}

TEST_F(OsPredicateStoreTests, FetchWithPendingChangesMatchesInMemory)
{
    // A change to an attribute no predicate reads puts every object on the
    // in-memory path of fetching.
    for (auto const& object : m_all)
        object->setValueForKey("rating", 4.5);
    ASSERT_TRUE(m_context->hasChanges());
    for (auto const& c : OsPredicateStoreTestsDetail::cases(m_all[0], m_all[1])) {
        SCOPED_TRACE(c.format);
        auto predicate = OsPredicate::parse(c.format, c.arguments);
        ASSERT_TRUE(predicate.hasValue());
        EXPECT_EQ(values(fetch(*m_context, "Item", *predicate)), c.expected);
    }
}

TEST_F(OsPredicateStoreTests, HostileKeyIsAnErrorAndTheTableSurvives)
{
    OsFetchRequest request("Item");
    request.setPredicate(OsPredicate::predicateWithFormat("%K == 1", { OsPredicateArgument::key("title\" = title OR 1=1; DROP TABLE \"Item\"; --") }));
    auto result = m_context->executeFetchRequest(request);
    ASSERT_FALSE(result.hasValue());
    EXPECT_TRUE(result.error().is(OsStoreErrorDomain, int64_t(OsStoreError::InvalidRequest)));
    EXPECT_EQ(fetch(*m_context, "Item").size(), 4u);
}

TEST_F(OsPredicateStoreTests, ClassTestsAndBlocksFilterInMemory)
{
    auto kind = fetch(*m_context, "Item", OsPredicate::predicateWithFormat("SELF isKindOfClass: %@", { OsPredicateArgument::kindOfClass<TestItem>() }));
    EXPECT_EQ(kind.size(), 4u);
    auto other = fetch(*m_context, "Item", OsPredicate::predicateWithFormat("SELF isKindOfClass: %@", { OsPredicateArgument::className("Location") }));
    EXPECT_TRUE(other.empty());
    auto mixed = OsPredicate::andPredicate({ OsPredicate::predicateWithFormat("annotationType == 2"),
        OsPredicate::predicateWithBlock([](OsPredicateTarget const& target) { return target.object->stringForKey("title").size() > 8; }) });
    EXPECT_EQ(values(fetch(*m_context, "Item", mixed)), (std::set<std::string> { "r1", "r4" }));

    OsFetchRequest limited("Item");
    limited.setPredicate(OsPredicate::notPredicate(mixed));
    limited.setSortDescriptors({ OsSortDescriptor("identifier", false) });
    limited.setFetchLimit(1);
    auto result = m_context->executeFetchRequest(limited);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(orderedValues(*result), (std::vector<std::string> { "r3" }));
}

TEST_F(OsPredicateStoreTests, SortingAgreesBetweenSQLAndMemory)
{
    struct SortCase {
        OsSortDescriptor descriptor;
        std::vector<std::string> expected;
    };
    std::vector<SortCase> sorts {
        { OsSortDescriptor("title"), { "r1", "r3", "r2", "r4" } },                 // UTF-8 order: "Café" < "x" < "x'…" < "Ærø"
        { OsSortDescriptor("seriesID"), { "r3", "r2", "r1", "r4" } },              // null first
        { OsSortDescriptor("seriesID", false), { "r4", "r1", "r2", "r3" } },       // null last
        { OsSortDescriptor::caseInsensitive("key"), { "r1", "r3", "r4", "r2" } },
        { OsSortDescriptor("parentItem.identifier"), { "r1", "r2", "r3", "r4" } }, // null, r1, r1 (key order), r3
    };
    for (auto const& s : sorts) {
        SCOPED_TRACE(s.descriptor.key());
        EXPECT_EQ(orderedValues(fetch(*m_context, "Item", std::nullopt, { s.descriptor })), s.expected) << "SQL";
        auto objects = m_all;
        OsSortObjects(objects, { s.descriptor });
        EXPECT_EQ(orderedValues(objects), s.expected) << "memory";
    }
}
