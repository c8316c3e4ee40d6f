#include "OsStoreTestSupport.h"

#include "OsStoreError.h"

#include <gtest/gtest.h>

using namespace OsStoreTestSupport;

namespace OsMergePolicyTestsDetail {

struct Values {
    std::string title, note;
    double rating;
    bool operator==(Values const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Values const& v)
{
    return out << "(" << v.title << ", " << v.note << ", " << v.rating << ")";
}

Values valuesOf(OsManagedObject const& object)
{
    return { object.stringForKey("title"), object.stringForKey("annotationNote"), object.doubleForKey("rating") };
}

struct Row {
    OsMergePolicy policy;
    bool saveSucceeds;
    Values stored;      // after B's save (or attempt)
};

// A and B read the same row (title t0, note a0, rating 0). A changes title
// and rating and saves; B changes title and note.
struct Scenario {
    Stack stack;
    std::shared_ptr<OsManagedObjectContext> a, b;
    std::shared_ptr<OsManagedObject> inA, inB;
    std::optional<OsManagedObjectContextNotification> savedByA;
};

Scenario makeScenario(OsMergePolicy policy)
{
    Scenario s;
    s.stack = *openStack(storePath());
    insert(*s.stack.context, "Item", { { "identifier", "x" }, { "title", "t0" }, { "annotationNote", "a0" }, { "rating", 0.0 } });
    EXPECT_TRUE(s.stack.context->save().hasValue());
    s.a = newContext(s.stack);
    s.b = newContext(s.stack);
    s.b->setMergePolicy(policy);
    s.inA = fetch(*s.a, "Item").at(0);
    s.inB = fetch(*s.b, "Item").at(0);
    auto token = OsManagedObjectContext::addObserver(OsManagedObjectContextDidSaveNotification, s.a, [&s](auto const& n) { s.savedByA = n; });
    s.inA->setValueForKey("title", "A");
    s.inA->setValueForKey("rating", 1.0);
    EXPECT_TRUE(s.a->save().hasValue());
    OsManagedObjectContext::removeObserver(token);
    s.inB->setValueForKey("title", "B");
    s.inB->setValueForKey("annotationNote", "bB");
    return s;
}

Values stored(Stack const& stack)
{
    return valuesOf(*fetch(*newContext(stack), "Item").at(0));
}

} // namespace OsMergePolicyTestsDetail

using namespace OsMergePolicyTestsDetail;

TEST(OsMergePolicyTests, SaveConflictsFollowThePolicy)
{
    std::vector<Row> rows {
        { OsMergePolicy::error(), false, { "A", "a0", 1 } },
        { OsMergePolicy::mergeByPropertyObjectTrump(), true, { "B", "bB", 1 } },
        { OsMergePolicy::mergeByPropertyStoreTrump(), true, { "A", "bB", 1 } },
        { OsMergePolicy::overwrite(), true, { "B", "bB", 0 } },
        { OsMergePolicy::rollback(), true, { "A", "a0", 1 } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.policy.name());
        auto s = makeScenario(row.policy);
        auto status = s.b->save();
        EXPECT_EQ(status.hasValue(), row.saveSucceeds);
        if (!status) {
            EXPECT_TRUE(status.error().is(OsStoreErrorDomain, int64_t(OsStoreError::MergeConflict)));
            EXPECT_EQ(status.error().userInfo()[OsStoreErrorConflictListKey].arrayValue().size(), 1u);
            EXPECT_TRUE(s.b->hasChanges());
        } else {
            EXPECT_EQ(valuesOf(*s.inB), row.stored);
            EXPECT_FALSE(s.b->hasChanges());
            // The object is current now: a later change saves without conflict.
            s.inB->setValueForKey("uniqueID", "later");
            EXPECT_TRUE(s.b->save().hasValue());
        }
        EXPECT_EQ(stored(s.stack), row.stored);
    }
}

TEST(OsMergePolicyTests, MergingAnotherSaveFollowsThePolicy)
{
    struct MergeRow {
        OsMergePolicy policy;
        Values afterMerge;
        bool saveSucceeds;
    };
    std::vector<MergeRow> rows {
        { OsMergePolicy::error(), { "B", "bB", 0 }, false },
        { OsMergePolicy::mergeByPropertyObjectTrump(), { "B", "bB", 1 }, true },
        { OsMergePolicy::mergeByPropertyStoreTrump(), { "A", "bB", 1 }, true },
        { OsMergePolicy::overwrite(), { "B", "bB", 0 }, true },
        { OsMergePolicy::rollback(), { "A", "a0", 1 }, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.policy.name());
        auto s = makeScenario(row.policy);
        ASSERT_TRUE(s.savedByA.has_value());
        std::vector<OsManagedObjectContextNotification> changes;
        auto token = OsManagedObjectContext::addObserver(OsManagedObjectContextObjectsDidChangeNotification, s.b, [&](auto const& n) { changes.push_back(n); });
        s.b->mergeChangesFromContextDidSaveNotification(*s.savedByA);
        OsManagedObjectContext::removeObserver(token);
        EXPECT_EQ(valuesOf(*s.inB), row.afterMerge);
        if (row.policy != OsMergePolicy::error()) {
            ASSERT_FALSE(changes.empty());
            EXPECT_EQ(changes.back().refreshedObjects, std::vector<std::shared_ptr<OsManagedObject>> { s.inB });
        }
        auto status = s.b->save();
        EXPECT_EQ(status.hasValue(), row.saveSucceeds);
        if (row.saveSucceeds) {
            EXPECT_EQ(stored(s.stack), row.afterMerge);
        }
    }
}

TEST(OsMergePolicyTests, AnUpdateOfARowDeletedElsewhere)
{
    struct DeleteRow {
        OsMergePolicy policy;
        bool saveSucceeds;
        size_t rowsAfter;
    };
    std::vector<DeleteRow> rows {
        { OsMergePolicy::error(), false, 0 },
        { OsMergePolicy::mergeByPropertyObjectTrump(), true, 1 },
        { OsMergePolicy::mergeByPropertyStoreTrump(), true, 0 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.policy.name());
        auto stack = *openStack(storePath());
        insert(*stack.context, "Item", { { "identifier", "x" } });
        ASSERT_TRUE(stack.context->save().hasValue());
        auto b = newContext(stack);
        b->setMergePolicy(row.policy);
        auto inB = fetch(*b, "Item").at(0);
        stack.context->deleteObject(fetch(*stack.context, "Item").at(0));
        ASSERT_TRUE(stack.context->save().hasValue());
        inB->setValueForKey("title", "still here");
        EXPECT_EQ(b->save().hasValue(), row.saveSucceeds);
        auto left = fetch(*newContext(stack), "Item");
        EXPECT_EQ(left.size(), row.rowsAfter);
        if (row.rowsAfter) {
            EXPECT_EQ(left[0]->stringForKey("title"), "still here");
        }
    }
}
