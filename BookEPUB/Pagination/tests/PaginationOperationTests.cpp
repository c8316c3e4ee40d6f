#include "BEWebViewContentState.h"
#include "BEWebViewFactory.h"
#include "BookContentLayoutProviding.h"
#include "BookPaginationEntity.h"
#include "DocumentEntity.h"
#include "OsOperationQueue.h"
#include "OsWebView.h"
#include "PaginatingService.h"
#include "PaginationOperation.h"
#include "PaginationQueue.h"
#include "PaginationTestSupport.h"

#include "OsView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace {

std::shared_ptr<PaginationOperation> poOperation(int64_t ordinal, std::string key, OsOperationQueuePriority priority,
    std::shared_ptr<OsWebView> webView = nullptr)
{
    PaginationOperation::Parameters parameters;
    parameters.document = DocumentEntity::create("d" + std::to_string(ordinal) + ".xhtml", ordinal, false, "d");
    parameters.configuration.key = std::move(key);
    parameters.webView = std::move(webView);
    return PaginationOperation::create(std::move(parameters), nullptr, nullptr, priority);
}

} // namespace

TEST(PaginationQueue, RunsByPriorityAndCancelsStaleOrOneViewsWork)
{
    PaginationQueue queue;
    queue.operationQueue()->setSuspended(true);
    std::mutex lock;
    std::vector<int64_t> started;
    std::vector<std::shared_ptr<PaginationOperation>> operations;
    auto add = [&](int64_t ordinal, std::string key, OsOperationQueuePriority priority) {
        auto operation = poOperation(ordinal, std::move(key), priority);
        operation->addStateObserver([&, ordinal](OsOperation& op, std::string const& state) {
            if (state == "isExecuting" && op.isExecuting()) {
                std::lock_guard guard(lock);
                started.push_back(ordinal);
            }
        });
        operations.push_back(operation);
        queue.addOperation(operation);
    };
    add(0, "book-a", OsOperationQueuePriority::Normal);
    add(1, "book-a", OsOperationQueuePriority::Normal);
    add(2, "book-old", OsOperationQueuePriority::Normal);
    add(3, "book-a", OsOperationQueuePriority::VeryHigh);
    add(4, "book-a", OsOperationQueuePriority::Normal);
    auto text = queue.queueDescription();
    EXPECT_NE(text.find("operationCount: 5"), std::string::npos) << text;
    EXPECT_NE(text.find("\"book-a\": 4"), std::string::npos) << text;
    auto layout = ptLayout(BEBookLayoutMode::paged, { 300, 400 });
    struct KeyLayout : BookContentLayout {
        std::string key() const override { return "book-a"; }
    } current;
    queue.cancelOperationsNotFor(current);
    EXPECT_TRUE(operations[2]->isCancelled());
    EXPECT_FALSE(operations[0]->isCancelled());
    queue.operationQueue()->setSuspended(false);
    queue.operationQueue()->waitUntilAllOperationsAreFinished();
    // The cancelled one finished without running; the display request first.
    EXPECT_EQ(started, (std::vector<int64_t> { 3, 0, 1, 4 }));
    for (auto const& operation : operations)
        EXPECT_TRUE(operation->isFinished());
}

TEST(PaginationQueue, CancelsTheOperationsOfOneWebViewObject)
{
    PT_REQUIRE_DISPLAY();
    auto first = OsWebView::create(OsRect { { 0, 0 }, { 100, 100 } }, {});
    auto second = OsWebView::create(OsRect { { 0, 0 }, { 100, 100 } }, {});
    ASSERT_TRUE(first && second);
    PaginationQueue queue;
    queue.operationQueue()->setSuspended(true);
    auto a = poOperation(0, "k", OsOperationQueuePriority::Normal, *first);
    auto b = poOperation(1, "k", OsOperationQueuePriority::Normal, *first);
    auto c = poOperation(2, "k", OsOperationQueuePriority::Normal, *second);
    for (auto const& operation : { a, b, c })
        queue.addOperation(operation);
    queue.cancelOperationsForWebView(**first);
    EXPECT_TRUE(a->isCancelled());
    EXPECT_TRUE(b->isCancelled());
    EXPECT_FALSE(c->isCancelled());
    queue.cancelAllOperations();
    queue.operationQueue()->setSuspended(false);
    EXPECT_EVENTUALLY(a->isFinished() && b->isFinished() && c->isFinished());
}

TEST(PaginationOperation, ALoadThatNeverAnswersTimesOutAndFinishesOnce)
{
    PT_REQUIRE_DISPLAY();
    OsVirtualClockScope clock;
    auto fixture = ptMakeBook("timeoutbook", PageProgressDirection::leftToRight);
    // A view without a navigation handler: nobody ever reports the load.
    auto made = OsWebView::create(OsRect { { 0, 0 }, { 300, 400 } }, {});
    ASSERT_TRUE(made);
    std::shared_ptr<OsWebView> view = *made;
    PaginationOperation::Parameters parameters;
    parameters.bookEntity = fixture.book;
    parameters.webView = view;
    parameters.document = fixture.book->documents().front();
    parameters.layoutSize = { 300, 400 };
    parameters.configuration.key = "timeoutbook-k";
    parameters.configuration.webViewPaginationMode = 2;
    parameters.configuration.pageLength = 300;
    auto operation = PaginationOperation::create(parameters, nullptr, nullptr);
    std::atomic<int> finishedNotices { 0 };
    operation->addStateObserver([&](OsOperation&, std::string const& key) {
        if (key == "isFinished")
            ++finishedNotices;
    });
    std::atomic<int> completions { 0 };
    operation->setCompletionBlock([&] { ++completions; });
    PaginationQueue queue;
    queue.addOperation(operation);
    ASSERT_EVENTUALLY(be_contentViewState(*view) == BEWebViewContentViewState::ContentLoading);
    EXPECT_FALSE(operation->isFinished());
    clock.advance(PaginationOperation::loadTimeoutSeconds + 0.5);
    ASSERT_EVENTUALLY(operation->isFinished() && completions == 1);
    EXPECT_FALSE(operation->result());
    EXPECT_EQ(be_contentViewState(*view), BEWebViewContentViewState::FailedLoad);
    EXPECT_FALSE(be_hasPendingOperations(*view)) << "the view is free for the next operation";
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(finishedNotices, 1);
    EXPECT_EQ(completions, 1);
}

TEST(PaginatingServiceRun, ADocumentThatCannotLoadEndsFailedAndTheRunGoesOn)
{
    PT_REQUIRE_DISPLAY();
    auto fixture = ptMakeBook("brokenbook", PageProgressDirection::leftToRight);
    std::filesystem::remove(fixture.root / fixture.hrefs[1]);
    auto provider = std::make_shared<PTBookProvider>();
    provider->book = fixture.book;
    auto service = PaginatingService::create(provider, nullptr, ptLayout(BEBookLayoutMode::paged, { 420, 560 }, "brokenbook"), ptStylesheets(),
        std::make_shared<PTHistory>());
    auto host = OsView::create({ 0, 0, 420, 560 });
    service->registerBackgroundHostView(host);
    int completions = 0;
    service->paginate(std::vector<int64_t> { 0, 1, 2 }, [&] { ++completions; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return completions > 0; }, 90));
    // The hidden paginating view sits behind the content, out of the screen reader's reach.
    ASSERT_FALSE(host->subviews().empty());
    EXPECT_TRUE(host->subviews().front()->accessibilityElementsHidden());
    // It stays centred in its host, at the layout's size, as the host changes size.
    host->setFrame({ 0, 0, 620, 760 });
    EXPECT_EQ(host->subviews().front()->frame(), OsRect(100, 100, 420, 560));
    auto book = service->bookPaginationEntity();
    EXPECT_TRUE(book->documentFor(1)->paginationComplete());
    EXPECT_TRUE(book->documentFor(1)->paginationFailed());
    EXPECT_FALSE(book->documentFor(0)->paginationFailed());
    EXPECT_FALSE(book->documentFor(2)->paginationFailed());
    EXPECT_GT(book->documentFor(0)->pageCount(), 1);
    OsTestRunMainLoopUntil([] { return false; }, 0.5);
    EXPECT_EQ(completions, 1);
}

TEST(PaginatingServiceRun, ARequestStillAnswersWhenTheServiceGoes)
{
    PT_REQUIRE_DISPLAY();
    auto fixture = ptMakeBook("gonebook", PageProgressDirection::leftToRight);
    auto provider = std::make_shared<PTBookProvider>();
    provider->book = fixture.book;
    auto layout = ptLayout(BEBookLayoutMode::paged, { 420, 560 }, "gonebook");
    auto service = PaginatingService::create(provider, nullptr, layout, ptStylesheets(), std::make_shared<PTHistory>());
    auto made = BEWebViewFactory::viewConfiguredForPagination(OsRect { { 0, 0 }, { 420, 560 } }, fixture.book->protocolCacheItem(),
        service->paginationJSOptions(*layout, BookType::reflowable, PageProgressDirection::leftToRight), nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(made);
    std::vector<DocumentConfigurationState> answers;
    for (auto const& document : fixture.book->documents())
        service->paginate(document, *made, layout, true, 8, true, [&](DocumentConfigurationState state) { answers.push_back(state); });
    service.reset();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return answers.size() == 3; }, 60));
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(answers.size(), 3u) << "each request answered exactly once";
}
