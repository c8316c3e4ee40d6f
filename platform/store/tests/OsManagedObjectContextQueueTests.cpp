#include "OsStoreTestSupport.h"

#include "OsDispatch.h"
#include "OsFetchedResultsController.h"
#include "OsLog.h"
#include "OsPersistentContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace OsStoreTestSupport;

namespace OsManagedObjectContextQueueTestsDetail {

// Work the system does "on the main thread and wait": at once when already there.
void runOnMainThreadAndWait(std::function<void()> const& work)
{
    if (OsDispatchQueue::isMainThread())
        work();
    else
        OsDispatchQueue::main()->sync(work);
}

std::shared_ptr<OsPersistentContainer> loadedContainer(std::string const& name)
{
    auto container = OsPersistentContainer::create(name, libraryModel());
    container->setPersistentStoreDescriptions({ OsPersistentStoreDescription::persistentStoreDescriptionWithPath(storePath(name + ".sqlite")) });
    container->loadPersistentStores([](auto const&, std::optional<OsError> error) { EXPECT_FALSE(error); });
    return container;
}

} // namespace OsManagedObjectContextQueueTestsDetail

using namespace OsManagedObjectContextQueueTestsDetail;

TEST(OsManagedObjectContextQueueTests, PerformAndWaitFromTheMainThreadRunsThereWithoutDeadlock)
{
    ASSERT_TRUE(OsDispatchQueue::isMainThread());
    auto container = loadedContainer("Queues");
    auto background = container->newBackgroundContext();
    std::atomic<bool> earlierBlockRan { false };
    background->perform([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        earlierBlockRan = true;
    });
    auto failures = OsAssertionFailureCount();
    bool ran = false;
    background->performAndWait([&] {
        EXPECT_TRUE(earlierBlockRan.load());          // the queue's earlier work came first
        EXPECT_TRUE(OsDispatchQueue::isMainThread());  // the block runs on the calling thread
        OS_ASSERT_MAIN_THREAD();
        runOnMainThreadAndWait([&] { insert(*background, "Item", { { "identifier", "main" } }); });
        background->performAndWait([&] { EXPECT_TRUE(background->save().hasValue()); });   // re-entrant
        ran = true;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(OsAssertionFailureCount(), failures);

    // From the context's own queue, performAndWait runs at once too.
    std::atomic<bool> nested { false };
    background->perform([&] { background->performAndWait([&] { nested = fetch(*background, "Item").size() == 1; }); });
    ASSERT_EVENTUALLY(nested.load());
}

TEST(OsManagedObjectContextQueueTests, PerformBlocksEndByProcessingChanges)
{
    auto container = loadedContainer("Processing");
    auto background = container->newBackgroundContext();
    std::atomic<int> changeNotifications { 0 };
    std::atomic<bool> onQueue { true };
    auto token = OsManagedObjectContext::addObserver(OsManagedObjectContextObjectsDidChangeNotification, background, [&](auto const& notification) {
        onQueue = onQueue && background->isOnContextQueue();
        changeNotifications += int(notification.insertedObjects.size());
    });
    background->perform([&] {
        insert(*background, "Item", { { "identifier", "a" } });
        insert(*background, "Item", { { "identifier", "b" } });
    });
    ASSERT_EVENTUALLY(changeNotifications.load() == 2);
    EXPECT_TRUE(onQueue.load());
    OsManagedObjectContext::removeObserver(token);
}

TEST(OsManagedObjectContextQueueTests, BackgroundSavesReachTheViewContext)
{
    auto container = loadedContainer("Merging");
    auto view = container->viewContext();
    view->setAutomaticallyMergesChangesFromParent(true);
    auto existing = insert(*view, "Item", { { "identifier", "shown" }, { "state", 1 }, { "title", "old" } });
    ASSERT_TRUE(view->save().hasValue());
    OsFetchRequest request("Item");
    request.setPredicate(OsPredicate::predicateWithFormat("state == 1"));
    request.setSortDescriptors({ OsSortDescriptor("identifier") });
    auto controller = OsFetchedResultsController::create(request, view);
    struct Counter : OsFetchedResultsControllerDelegate {
        int inserts = 0;
        void controllerDidChangeObject(OsFetchedResultsController&, std::shared_ptr<OsManagedObject> const&, std::optional<OsIndexPath>,
            OsFetchedResultsChangeType type, std::optional<OsIndexPath>) override
        {
            inserts += type == OsFetchedResultsChangeType::Insert;
        }
    };
    auto counter = std::make_shared<Counter>();
    controller->setDelegate(counter);
    ASSERT_TRUE(controller->performFetch().hasValue());

    container->performBackgroundTask([](std::shared_ptr<OsManagedObjectContext> const& context) {
        insert(*context, "Item", { { "identifier", "added" }, { "state", 1 } });
        fetch(*context, "Item", OsPredicate::predicateWithFormat("identifier == 'shown'")).at(0)->setValueForKey("title", "new");
        EXPECT_TRUE(context->save().hasValue());
    });
    ASSERT_EVENTUALLY(existing->stringForKey("title") == "new");
    ASSERT_EVENTUALLY(controller->fetchedObjects().size() == 2);
    EXPECT_EQ(counter->inserts, 1);
}

TEST(OsManagedObjectContextQueueTests, ContextsOnManyQueuesShareOneStore)
{
    auto container = loadedContainer("Parallel");
    constexpr int contexts = 4, perContext = 50;
    std::atomic<int> finished { 0 };
    std::atomic<int> failures { 0 };
    for (int c = 0; c < contexts; ++c) {
        container->performBackgroundTask([&, c](std::shared_ptr<OsManagedObjectContext> const& context) {
            for (int i = 0; i < perContext; ++i) {
                insert(*context, "Item", { { "identifier", std::to_string(c) + "-" + std::to_string(i) } });
                if (i % 10 == 9 && !context->save())
                    ++failures;
                fetch(*context, "Item", OsPredicate::predicateWithFormat("identifier BEGINSWITH %@", { std::to_string(c) + "-" }));
            }
            ++finished;
        });
    }
    ASSERT_EVENTUALLY(finished.load() == contexts);
    EXPECT_EQ(failures.load(), 0);
    auto check = container->newBackgroundContext();
    check->performAndWait([&] {
        auto count = check->countForFetchRequest(OsFetchRequest("Item"));
        ASSERT_TRUE(count.hasValue());
        EXPECT_EQ(*count, contexts * perContext);
    });
}
