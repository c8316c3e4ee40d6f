#include "OsStoreTestSupport.h"

#include "OsFetchedResultsController.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace OsStoreTestSupport;

namespace OsFetchedResultsControllerTestsDetail {

std::string path(std::optional<OsIndexPath> const& p)
{
    if (!p)
        return "-";
    std::ostringstream out;
    out << *p;
    return out.str();
}

class Recorder : public OsFetchedResultsControllerDelegate {
public:
    std::vector<std::string> events;

    void controllerWillChangeContent(OsFetchedResultsController&) override { events.push_back("will"); }
    void controllerDidChangeSection(OsFetchedResultsController&, OsFetchedResultsSectionInfo const& section, int64_t index,
        OsFetchedResultsChangeType type) override
    {
        events.push_back(std::string(type == OsFetchedResultsChangeType::Insert ? "section insert " : "section delete ") + section.name() + " "
            + std::to_string(index));
    }
    void controllerDidChangeObject(OsFetchedResultsController&, std::shared_ptr<OsManagedObject> const& object, std::optional<OsIndexPath> from,
        OsFetchedResultsChangeType type, std::optional<OsIndexPath> to) override
    {
        std::string name = object->stringForKey("identifier");
        switch (type) {
        case OsFetchedResultsChangeType::Insert: events.push_back("insert " + name + " " + path(to)); break;
        case OsFetchedResultsChangeType::Delete: events.push_back("delete " + name + " " + path(from)); break;
        case OsFetchedResultsChangeType::Move: events.push_back("move " + name + " " + path(from) + "->" + path(to)); break;
        case OsFetchedResultsChangeType::Update: events.push_back("update " + name + " " + path(from)); break;
        }
    }
    void controllerDidChangeContent(OsFetchedResultsController&) override { events.push_back("did"); }
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

std::string layout(OsFetchedResultsController const& controller)
{
    std::string out;
    for (auto const& section : controller.sections()) {
        out += section->name() + ":";
        for (auto const& object : section->objects())
            out += " " + object->stringForKey("identifier");
        out += "; ";
    }
    return out;
}

} // namespace OsFetchedResultsControllerTestsDetail

using namespace OsFetchedResultsControllerTestsDetail;

TEST(OsFetchedResultsControllerTests, ScriptedChangesGiveTheirCallbacks)
{
    auto stack = *openStack(storePath());
    auto& context = *stack.context;
    std::map<std::string, std::shared_ptr<OsManagedObject>> items;
    for (auto [id, key, title, state] : std::vector<std::tuple<char const*, char const*, char const*, int>> {
             { "a1", "A", "1", 1 }, { "a2", "A", "2", 1 }, { "b1", "B", "1", 1 }, { "x", "A", "9", 0 } })
        items[id] = insert(context, "Item", { { "identifier", id }, { "key", key }, { "title", title }, { "state", state } });
    ASSERT_TRUE(context.save().hasValue());

    OsFetchRequest request("Item");
    request.setPredicate(OsPredicate::predicateWithFormat("state == 1"));
    request.setSortDescriptors({ OsSortDescriptor("key"), OsSortDescriptor("title") });
    auto controller = OsFetchedResultsController::create(request, stack.context, std::string("key"), std::string("ignored"));
    auto recorder = std::make_shared<Recorder>();
    controller->setDelegate(recorder);
    ASSERT_TRUE(controller->performFetch().hasValue());
    EXPECT_EQ(layout(*controller), "A: a1 a2; B: b1; ");
    EXPECT_EQ(controller->objectAtIndexPath({ 1, 0 }), items["b1"]);
    EXPECT_EQ(controller->indexPathForObject(items["a2"]), (OsIndexPath { 0, 1 }));
    EXPECT_FALSE(controller->objectAtIndexPath({ 5, 0 }));
    EXPECT_EQ(controller->sectionIndexTitles(), (std::vector<std::string> { "A", "B" }));

    struct Step {
        char const* name;
        std::function<void()> change;
        std::vector<std::string> expected;
        char const* layout;
    };
    std::vector<Step> steps {
        { "insert into a new section", [&] { items["c1"] = insert(context, "Item", { { "identifier", "c1" }, { "key", "C" }, { "title", "1" }, { "state", 1 } }); },
            { "will", "section insert C 2", "insert c1 [2, 0]", "did" }, "A: a1 a2; B: b1; C: c1; " },
        { "a sort key changes", [&] { items["a2"]->setValueForKey("title", "0"); },
            { "will", "move a2 [0, 1]->[0, 0]", "did" }, "A: a2 a1; B: b1; C: c1; " },
        { "another key changes", [&] { items["b1"]->setValueForKey("rating", 5.0); },
            { "will", "update b1 [1, 0]", "did" }, "A: a2 a1; B: b1; C: c1; " },
        { "the section changes", [&] { items["a1"]->setValueForKey("key", "B"); },
            { "will", "move a1 [0, 1]->[1, 0]", "did" }, "A: a2; B: a1 b1; C: c1; " },
        { "delete the last of a section", [&] { context.deleteObject(items["c1"]); },
            { "will", "section delete C 2", "delete c1 [2, 0]", "did" }, "A: a2; B: a1 b1; " },
        { "an object starts to match", [&] { items["x"]->setValueForKey("state", 1); },
            { "will", "insert x [0, 1]", "did" }, "A: a2 x; B: a1 b1; " },
        { "an object stops matching", [&] { items["a2"]->setValueForKey("state", 0); },
            { "will", "delete a2 [0, 0]", "did" }, "A: x; B: a1 b1; " },
        { "saving repeats nothing", [&] { ASSERT_TRUE(context.save().hasValue()); }, {}, "A: x; B: a1 b1; " },
        { "another context's save, merged", [&] {
             auto other = newContext(stack);
             std::optional<OsManagedObjectContextNotification> saved;
             auto token = OsManagedObjectContext::addObserver(OsManagedObjectContextDidSaveNotification, other, [&](auto const& n) { saved = n; });
             insert(*other, "Item", { { "identifier", "d1" }, { "key", "D" }, { "state", 1 } });
             auto b1 = fetch(*other, "Item", OsPredicate::predicateWithFormat("identifier == 'b1'")).at(0);
             b1->setValueForKey("title", "0");
             ASSERT_TRUE(other->save().hasValue());
             OsManagedObjectContext::removeObserver(token);
             context.mergeChangesFromContextDidSaveNotification(*saved);
         },
            { "will", "section insert D 2", "insert d1 [2, 0]", "move b1 [1, 1]->[1, 0]", "did" }, "A: x; B: b1 a1; D: d1; " },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        context.processPendingChanges();
        EXPECT_EQ(recorder->take(), step.expected);
        EXPECT_EQ(layout(*controller), step.layout);
    }
}
