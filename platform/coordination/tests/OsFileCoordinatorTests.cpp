#include "OsFileCoordinator.h"

#include "OsFileCoordinationRegistryPrivate.h"

#include "OsOperationQueue.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace OsFileCoordinatorTestsDetail {

struct ClaimSpec {
    std::string path; // relative to the test folder
    bool writing;
};

OsStatus claim(OsFileCoordinator& coordinator, fs::path const& root, ClaimSpec const& spec, std::function<void(OsURL const&)> const& body)
{
    auto url = OsURL::fileURL((root / spec.path).string());
    return spec.writing ? coordinator.coordinateWritingItemAtURL(url, 0, body) : coordinator.coordinateReadingItemAtURL(url, 0, body);
}

// Thread A takes its claim and stays inside until thread B is inside too,
// or until a while has passed. Answers whether both were inside at once.
bool runTogether(fs::path const& root, ClaimSpec const& a, ClaimSpec const& b, bool expectTogether)
{
    std::mutex lock;
    std::condition_variable changed;
    bool aInside = false, bInside = false, overlapped = false;
    std::thread first([&] {
        auto coordinator = OsFileCoordinator::create();
        auto status = claim(*coordinator, root, a, [&](OsURL const&) {
            std::unique_lock guard(lock);
            aInside = true;
            changed.notify_all();
            // When B should share the claim, wait for it (a B that never
            // comes fails the test after a long while); when it should be
            // kept out, give a wrongly admitted B the time to show itself.
            auto patience = expectTogether ? std::chrono::milliseconds(20'000) : std::chrono::milliseconds(300);
            changed.wait_for(guard, patience, [&] { return bInside; });
            aInside = false;
        });
        EXPECT_TRUE(status);
    });
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return aInside; });
    }
    auto coordinator = OsFileCoordinator::create();
    auto status = claim(*coordinator, root, b, [&](OsURL const&) {
        std::lock_guard guard(lock);
        bInside = true;
        overlapped = aInside;
        changed.notify_all();
    });
    EXPECT_TRUE(status);
    first.join();
    return overlapped;
}

class RecordingPresenter : public OsFilePresenter {
public:
    explicit RecordingPresenter(OsURL url, std::shared_ptr<OsOperationQueue> queue = nullptr)
        : m_url(std::move(url))
        , m_queue(std::move(queue))
    {
    }
    std::optional<OsURL> presentedItemURL() const override
    {
        std::lock_guard guard(lock);
        return m_url;
    }
    std::shared_ptr<OsOperationQueue> presentedItemOperationQueue() const override { return m_queue; }
    void presentedItemDidMoveToURL(OsURL const& url) override
    {
        std::lock_guard guard(lock);
        m_url = url;
        events.push_back("moved " + url.filePath());
    }
    void presentedItemDidChange() override
    {
        std::lock_guard guard(lock);
        events.push_back("changed");
    }
    void accommodatePresentedItemDeletionWithCompletionHandler(std::function<void(std::optional<OsError>)> completion) override
    {
        {
            std::lock_guard guard(lock);
            events.push_back(std::string("deletion") + (OsDispatchQueue::isMainThread() ? " on main" : ""));
        }
        completion(refuseDeletion ? std::optional<OsError>(OsError(OsPlatformError::NotPermitted, "still open")) : std::nullopt);
    }
    std::vector<std::string> recorded() const
    {
        std::lock_guard guard(lock);
        return events;
    }

    bool refuseDeletion { false };
    mutable std::mutex lock;
    std::vector<std::string> events;

private:
    OsURL m_url;
    std::shared_ptr<OsOperationQueue> m_queue;
};

} // namespace OsFileCoordinatorTestsDetail

using OsFileCoordinatorTestsDetail::ClaimSpec;

TEST(OsFileCoordinator, ReadersShareWritersExclude)
{
    auto root = OsTestMakeTemporaryFolder("coordination");
    fs::create_directories(root / "book");
    std::ofstream(root / "book/a.xhtml") << "a";
    std::ofstream(root / "book/b.xhtml") << "b";
    struct Case {
        char const* name;
        ClaimSpec a;
        ClaimSpec b;
        bool together;
    };
    Case cases[] = {
        { "two readers of one file", { "book/a.xhtml", false }, { "book/a.xhtml", false }, true },
        { "writer, then reader", { "book/a.xhtml", true }, { "book/a.xhtml", false }, false },
        { "reader, then writer", { "book/a.xhtml", false }, { "book/a.xhtml", true }, false },
        { "two writers", { "book/a.xhtml", true }, { "book/a.xhtml", true }, false },
        { "writer of the folder, reader inside", { "book", true }, { "book/a.xhtml", false }, false },
        { "reader of the folder, writer inside", { "book", false }, { "book/b.xhtml", true }, false },
        { "writers of two files", { "book/a.xhtml", true }, { "book/b.xhtml", true }, true },
        { "a writer and a reader of siblings", { "book/a.xhtml", true }, { "book/b.xhtml", false }, true },
        { "spelled differently", { "book/a.xhtml", true }, { "book/../book/./a.xhtml", false }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OsFileCoordinatorTestsDetail::runTogether(root, c.a, c.b, c.together), c.together);
    }
}

TEST(OsFileCoordinator, NestedClaimsOnOneThreadDoNotWaitForThemselves)
{
    auto root = OsTestMakeTemporaryFolder("coordination-nested");
    auto url = OsURL::fileURL((root / "a.txt").string());
    auto coordinator = OsFileCoordinator::create();
    bool inner = false;
    auto status = coordinator->coordinateReadingItemAtURL(url, OsFileCoordinatorReadingWithoutChanges, [&](OsURL const&) {
        auto nested = coordinator->coordinateWritingItemAtURL(url, 0, [&](OsURL const&) { inner = true; });
        EXPECT_TRUE(nested);
    });
    EXPECT_TRUE(status);
    EXPECT_TRUE(inner);
}

TEST(OsFileCoordinator, TwoProcessesExclude)
{
    auto root = OsTestMakeTemporaryFolder("coordination-processes");
    fs::create_directories(root / "book");
    struct Case {
        char const* name;
        ClaimSpec parent;
        ClaimSpec child;
    };
    Case cases[] = {
        { "writers of one file", { "book/a.xhtml", true }, { "book/a.xhtml", true } },
        { "writer of a file, reader of it", { "book/a.xhtml", true }, { "book/a.xhtml", false } },
        { "writer of the folder, reader inside", { "book", true }, { "book/a.xhtml", false } },
        { "reader of the folder, writer inside", { "book", false }, { "book/a.xhtml", true } },
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = root / ("order-" + std::to_string(n++) + ".txt");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = -1;
        auto coordinator = OsFileCoordinator::create();
        auto status = OsFileCoordinatorTestsDetail::claim(*coordinator, root, c.parent, [&](OsURL const&) {
            child = fork();
            if (child == 0) {
                // The child: tell the parent it starts, then claim.
                ::close(ready[0]);
                char go = 1;
                (void)!::write(ready[1], &go, 1);
                auto childCoordinator = OsFileCoordinator::create();
                auto childStatus = OsFileCoordinatorTestsDetail::claim(*childCoordinator, root, c.child, [&](OsURL const&) {
                    std::ofstream(log, std::ios::app) << "child\n";
                });
                _exit(childStatus ? 0 : 3);
            }
            ::close(ready[1]);
            if (child < 0)
                return;
            char go;
            EXPECT_EQ(::read(ready[0], &go, 1), 1);
            ::close(ready[0]);
            // Give a wrongly admitted child the time to write first.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::ofstream(log, std::ios::app) << "parent\n";
        });
        ASSERT_TRUE(status);
        ASSERT_GT(child, 0);
        int childStatus = 0;
        ASSERT_EQ(waitpid(child, &childStatus, 0), child);
        EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0);
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "parent\nchild\n");
    }
}

TEST(OsFileCoordinator, PresentersHearOfMovesAndChanges)
{
    auto root = OsTestMakeTemporaryFolder("coordination-presenters");
    fs::create_directories(root / "library");
    std::ofstream(root / "library/book.epub") << "book";
    auto oldURL = OsURL::fileURL((root / "library/book.epub").string());
    auto newURL = OsURL::fileURL((root / "library/renamed.epub").string());
    auto queue = OsOperationQueue::create("presenter");
    auto presenter = std::make_shared<OsFileCoordinatorTestsDetail::RecordingPresenter>(oldURL, queue);
    auto folderPresenter = std::make_shared<OsFileCoordinatorTestsDetail::RecordingPresenter>(
        OsURL::fileURL((root / "library").string(), true), queue);
    OsFileCoordinator::addFilePresenter(presenter);
    OsFileCoordinator::addFilePresenter(folderPresenter);

    auto mover = OsFileCoordinator::create();
    auto status = mover->coordinateWritingItemAtURL(oldURL, OsFileCoordinatorWritingForMoving, newURL, OsFileCoordinatorWritingForReplacing,
        [&](OsURL const& from, OsURL const& to) {
            fs::rename(from.filePath(), to.filePath());
            mover->itemAtURLDidMoveToURL(from, to);
        });
    ASSERT_TRUE(status);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(presenter->recorded(), std::vector<std::string> { "moved " + (root / "library/renamed.epub").string() });
    EXPECT_EQ(presenter->presentedItemURL(), newURL);
    EXPECT_TRUE(folderPresenter->recorded().empty()) << "the folder itself did not move";

    // A write of the new URL is a change; the writer's own presenter hears nothing.
    auto writer = OsFileCoordinator::create(folderPresenter);
    ASSERT_TRUE(writer->coordinateWritingItemAtURL(newURL, 0, [](OsURL const& url) { std::ofstream(url.filePath()) << "v2"; }));
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(presenter->recorded().back(), "changed");
    EXPECT_TRUE(folderPresenter->recorded().empty());

    // Moving the folder moves the items inside it.
    auto movedFolder = OsURL::fileURL((root / "shelf").string(), true);
    ASSERT_TRUE(mover->coordinateWritingItemAtURL(OsURL::fileURL((root / "library").string(), true), OsFileCoordinatorWritingForMoving,
        movedFolder, 0, [&](OsURL const& from, OsURL const& to) {
            fs::rename(from.filePath(), to.filePath());
            mover->itemAtURLDidMoveToURL(from, to);
        }));
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(presenter->presentedItemURL()->filePath(), (root / "shelf/renamed.epub").string());
    EXPECT_EQ(folderPresenter->presentedItemURL()->filePath(), (root / "shelf").string());
    EXPECT_TRUE(folderPresenter->presentedItemURL()->hasDirectoryPath());

    OsFileCoordinator::removeFilePresenter(presenter.get());
    OsFileCoordinator::removeFilePresenter(folderPresenter.get());
    EXPECT_TRUE(OsFileCoordinator::filePresenters().empty());
}

TEST(OsFileCoordinator, DeletingWritersWaitForPresenters)
{
    auto root = OsTestMakeTemporaryFolder("coordination-deletion");
    std::ofstream(root / "book.pdf") << "pdf";
    auto url = OsURL::fileURL((root / "book.pdf").string());
    auto presenter = std::make_shared<OsFileCoordinatorTestsDetail::RecordingPresenter>(url, OsOperationQueue::mainQueue());
    OsFileCoordinator::addFilePresenter(presenter);

    // From another thread: the presenter answers on the main queue first.
    std::atomic<bool> done { false };
    std::vector<std::string> seenByWriter;
    OsStatus status;
    std::thread writer([&] {
        status = OsFileCoordinator::create()->coordinateWritingItemAtURL(url, OsFileCoordinatorWritingForDeleting, [&](OsURL const& item) {
            seenByWriter = presenter->recorded();
            fs::remove(item.filePath());
        });
        done = true;
    });
    ASSERT_EVENTUALLY(done.load());
    writer.join();
    EXPECT_TRUE(status);
    EXPECT_EQ(seenByWriter, std::vector<std::string> { "deletion on main" });
    EXPECT_FALSE(fs::exists(root / "book.pdf"));

    // From the main thread itself, the main-queue presenter is asked at once.
    std::ofstream(root / "book.pdf") << "pdf";
    presenter->refuseDeletion = true;
    bool ran = false;
    auto refused = OsFileCoordinator::create()->coordinateWritingItemAtURL(url, OsFileCoordinatorWritingForDeleting,
        [&](OsURL const&) { ran = true; });
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(OsPlatformError::NotPermitted));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(fs::exists(root / "book.pdf"));
    OsFileCoordinator::removeFilePresenter(presenter.get());
}

TEST(OsFileCoordinator, WaitingClaimsFollowMovesAndCanBeCancelled)
{
    auto root = OsTestMakeTemporaryFolder("coordination-follow");
    std::ofstream(root / "a.epub") << "a";
    auto oldURL = OsURL::fileURL((root / "a.epub").string());
    auto newURL = OsURL::fileURL((root / "b.epub").string());

    std::atomic<bool> writerInside { false };
    std::optional<OsURL> readerURL;
    std::optional<OsError> cancelledError;
    auto mover = OsFileCoordinator::create();
    auto cancelled = OsFileCoordinator::create();
    std::thread moverThread([&] {
        EXPECT_TRUE(mover->coordinateWritingItemAtURL(oldURL, OsFileCoordinatorWritingForMoving, [&](OsURL const& from) {
            writerInside = true;
            // Both other claims wait behind this one before it acts.
            while (OsFileCoordinationRegistry::shared().waitingCount() < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cancelled->cancel();
            fs::rename(from.filePath(), newURL.filePath());
            mover->itemAtURLDidMoveToURL(from, newURL);
        }));
    });
    while (!writerInside)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread cancelledThread([&] {
        auto status = cancelled->coordinateReadingItemAtURL(oldURL, 0, [](OsURL const&) { ADD_FAILURE() << "cancelled claims never run"; });
        if (!status)
            cancelledError = status.error();
    });
    std::thread readerThread([&] {
        EXPECT_TRUE(OsFileCoordinator::create()->coordinateReadingItemAtURL(oldURL, 0, [&](OsURL const& url) { readerURL = url; }));
    });
    moverThread.join();
    readerThread.join();
    cancelledThread.join();
    ASSERT_TRUE(readerURL);
    EXPECT_EQ(readerURL->filePath(), newURL.filePath());
    ASSERT_TRUE(cancelledError);
    EXPECT_TRUE(cancelledError->is(OsPlatformError::Cancelled));
}

TEST(OsFileCoordinator, IntentsRunOnTheirQueue)
{
    auto root = OsTestMakeTemporaryFolder("coordination-intents");
    auto url = OsURL::fileURL((root / "book.epub").string());
    auto queue = OsOperationQueue::create("accessor");
    auto intent = OsFileAccessIntent::readingIntentWithURL(url, OsFileCoordinatorReadingWithoutChanges);
    std::atomic<int> calls { 0 };
    std::optional<OsError> received = OsError(OsPlatformError::Unknown, "not called");
    std::shared_ptr<OsOperationQueue> runningQueue;
    OsFileCoordinator::create()->coordinateAccessWithIntents({ intent }, queue, [&](std::optional<OsError> error) {
        received = error;
        runningQueue = OsOperationQueue::currentQueue();
        ++calls;
    });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(received.has_value());
    EXPECT_EQ(runningQueue, queue);
    EXPECT_EQ(intent->URL(), url);

    auto web = OsFileAccessIntent::writingIntentWithURL(*OsURL::parse("https://example.com/book.epub"));
    OsFileCoordinator::create()->coordinateAccessWithIntents({ web }, queue, [&](std::optional<OsError> error) {
        received = error;
        ++calls;
    });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(calls.load(), 2);
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(received->is(OsPlatformError::InvalidArgument));
}
