#include "BEContentBlockingRules.h"
#include "BEDocumentExternalLoadApprovalCache.h"
#include "BEJavascriptProvider.h"
#include "BEProtocolCacheItem.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BookContentLayoutProviding.h"
#include "ContentLoader.h"
#include "ContentLoaderViewReusePool.h"
#include "ContentLoadingTestSupport.h"
#include "ContentMessage.h"
#include "ContentMessageHandlers.h"
#include "ContentMessageMediator.h"
#include "OsImage.h"
#include "NonPaginatingService.h"
#include "BookThemeEntity.h"
#include "StylesheetProvider.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A loopback web server that stands for a remote site: it counts requests.
struct CLTestRemoteSite {
    int listener { -1 };
    int port { 0 };
    std::atomic<int> requests { 0 };
    std::atomic<bool> stopping { false };
    std::thread thread;

    CLTestRemoteSite()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::listen(listener, 8);
        thread = std::thread([this] {
            while (!stopping) {
                int client = ::accept(listener, nullptr, nullptr);
                if (client < 0)
                    break;
                char buffer[2048];
                if (::recv(client, buffer, sizeof buffer, 0) > 0 && !stopping) {
                    ++requests;
                    std::string body = "<html><body>remote</body></html>";
                    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size())
                        + "\r\nConnection: close\r\n\r\n" + body;
                    (void)::send(client, reply.data(), reply.size(), 0);
                }
                ::close(client);
            }
        });
    }
    ~CLTestRemoteSite()
    {
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        thread.join();
    }
};

std::string clChapter(std::string const& title, std::string const& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" + title
        + "</title></head><body>" + body + "</body></html>";
}

struct CLTestBook {
    std::string bookID { "E2E-BOOK" };
    fs::path root { OsTestMakeTemporaryFolder("book") / "OEBPS" };
    OsDictionary manifest;
    std::shared_ptr<BEProtocolCacheItem> item;
    std::vector<std::shared_ptr<ContentLoaderDocument>> documents;

    explicit CLTestBook(int remotePort)
    {
        fs::create_directories(root);
        std::string longText;
        for (int i = 0; i < 60; ++i)
            longText += "<p id=\"p" + std::to_string(i) + "\">Paragraph " + std::to_string(i)
                + " of the second chapter, long enough to fill several pages of the reader.</p>";
        add("ch1.xhtml", clChapter("Chapter One", "<h1 id=\"c1\">One</h1><p>First.</p>"));
        add("ch2.xhtml", clChapter("Chapter Two", "<h1 id=\"c2\">Two</h1><table><tr><td>cell</td></tr></table>"
            "<img src=\"image.svg\" alt=\"figure\"/><iframe id=\"remote\" src=\"http://127.0.0.1:" + std::to_string(remotePort)
            + "/page.html\" width=\"200\" height=\"100\"></iframe>" + longText));
        add("ch3.xhtml", clChapter("Chapter Three", "<p>Third.</p>"));
        add("image.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><rect width=\"40\" height=\"40\" fill=\"red\"/></svg>",
            "image/svg+xml");
        item = BEProtocolCacheItem::create();
        item->setBookID(bookID);
        item->setRootPath(root.string() + "/");
        item->setDocuments(manifest);
        int ordinal = 0;
        for (auto href : { "ch1.xhtml", "ch2.xhtml", "ch3.xhtml" }) {
            auto document = clTestDocument(bookID, href, ordinal++);
            document->m_protocolCacheItem = item;
            documents.push_back(document);
        }
    }
    void add(std::string const& href, std::string const& text, std::string const& mime = "application/xhtml+xml")
    {
        std::ofstream(root / href) << text;
        manifest.set(href, OsDictionary { { "href", href }, { "mime", mime }, { "fileSize", int64_t(text.size()) } });
    }
};

struct CLTestReader {
    std::shared_ptr<NonPaginatingService> service = std::make_shared<NonPaginatingService>();
    std::shared_ptr<BookContentLayout> layout = std::make_shared<BookContentLayout>();
    std::shared_ptr<StylesheetProvider> stylesheets;
    std::shared_ptr<ContentLoaderViewReusePool> pool;
    std::shared_ptr<ContentLoader> loader;

    explicit CLTestReader(std::shared_ptr<BookThemeEntity const> theme = nullptr)
    {
        OsUserDefaults::standardUserDefaults()->setBool(true, "YQT.UseWebViewReusePool");
        layout->size = { 400, 500 };
        stylesheets = clTestStylesheets(std::make_shared<CLTestStyleManager>(), std::move(theme));
        pool = ContentLoaderViewReusePool::create(BookType::reflowable, service, layout, stylesheets, BEContentBlockingRuleRemoteContentBlocked, [] { });
        loader = ContentLoader::create(layout, service, stylesheets, pool);
    }
    std::optional<ContentLoadingOutcome> load(std::shared_ptr<ContentLoaderDocument> const& document)
    {
        std::optional<ContentLoadingOutcome> outcome;
        loader->load(document, layout, stylesheets->stylesheetSet(), nullptr, [&](ContentLoadingOutcome o) { outcome = o; });
        OsTestRunMainLoopUntil([&] { return outcome.has_value(); }, 30);
        return outcome;
    }
};

OsImage clSnapshot(ContentLoader& loader)
{
    std::optional<OsResult<OsImage>> image;
    loader.takeSnapshot([&](OsResult<OsImage> result) { image = std::move(result); });
    OsTestRunMainLoopUntil([&] { return image.has_value(); }, 15);
    return image && *image ? **image : OsImage {};
}

} // namespace

TEST(ContentLoader, LoadsChapterTwoThroughTheBookSchemeAndKeepsRemoteFramesBlockedUntilApproved)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLTestRemoteSite remote;
    CLTestBook book(remote.port);
    CLTestReader reader;

    auto outcome = reader.load(book.documents[1]);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(std::holds_alternative<ContentLoadingResult>(*outcome));
    EXPECT_EQ(std::get<ContentLoadingResult>(*outcome), ContentLoadingResult::loaded);
    EXPECT_EQ(reader.loader->loaderState(), ContentLoaderState::loaded);
    EXPECT_TRUE(reader.loader->contentLoaded());
    auto web = reader.loader->contentView()->webView();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url(), "folira://E2E-BOOK/ch2.xhtml");
    EXPECT_TRUE(be_hasCompletedLoad(*web));
    std::optional<OsWebEvaluationResult> title;
    web->evaluateJavaScript("document.title + '|' + document.querySelectorAll('p').length", [&](auto r) { title = r; });
    ASSERT_EVENTUALLY(title.has_value());
    ASSERT_TRUE(*title);
    EXPECT_EQ((*title)->stringValue(), "Chapter Two|60");

    OsTestRunMainLoopUntil([] { return false; }, 1.0);
    EXPECT_EQ(remote.requests.load(), 0) << "the remote frame is held back before approval";

    // The user approves the book's external content.
    BEDocumentExternalLoadApprovalCache::sharedInstance()->cachedApproval(true, book.bookID);
    std::optional<bool> applied;
    BEContentBlockingRules::sharedInstance()->applyContentBlockingRule(BEContentBlockingRuleRemoteContentAllowed, *web,
        [&](bool a, auto) { applied = a; });
    ASSERT_EVENTUALLY(applied.has_value());
    // What the navigation handler does once the reader approved: the page
    // lets its held-back frames load.
    std::optional<OsWebEvaluationResult> refreshed;
    web->evaluateJavaScript("__folira_external_iframe.refreshWithoutBlocker(); true", BEEngineContentWorld(), [&](auto r) { refreshed = r; });
    ASSERT_EVENTUALLY(refreshed.has_value());
    EXPECT_TRUE(*refreshed) << (refreshed->hasValue() ? "" : refreshed->error().description());
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return remote.requests.load() > 0; }, 15)) << "approved content loads";
}

TEST(ContentLoader, ThePageTakesTheReadingThemeFromTheStylesheetProvider)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLTestRemoteSite remote;
    CLTestBook book(remote.port);
    auto theme = std::make_shared<BookThemeEntity>();
    theme->textColor = OsColor::colorWithRGBA(0.2, 0.4, 0.6);
    theme->backgroundColor = OsColor::colorWithRGBA(0.9, 0.85, 0.7);
    theme->linkColor = OsColor::redColor();
    CLTestReader reader(theme);
    auto outcome = reader.load(book.documents[1]);
    ASSERT_TRUE(outcome && std::holds_alternative<ContentLoadingResult>(*outcome));
    auto web = reader.loader->contentView()->webView();
    ASSERT_TRUE(web);
    std::optional<OsWebEvaluationResult> styles;
    web->evaluateJavaScript("var s = getComputedStyle(document.body); s.color + '|' + s.getPropertyValue('--text-color').trim() + '|'"
                            " + document.documentElement.getAttribute('__folira_content_is_japanese')",
        [&](auto r) { styles = r; });
    ASSERT_EVENTUALLY(styles.has_value());
    ASSERT_TRUE(*styles);
    EXPECT_EQ((*styles)->stringValue(), "rgb(51, 102, 153)|rgba(20.0%,40.0%,60.0%,1)|false");
}

TEST(ContentLoader, MovesToARequestedPageAndThatPageLooksDifferent)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLTestRemoteSite remote;
    CLTestBook book(remote.port);
    CLTestReader reader;
    auto outcome = reader.load(book.documents[1]);
    ASSERT_TRUE(outcome && std::holds_alternative<ContentLoadingResult>(*outcome));
    auto web = reader.loader->contentView()->webView();
    std::optional<int64_t> pages;
    web->updatePageCount([&](OsResult<int64_t> count) { pages = count ? *count : -1; });
    ASSERT_EVENTUALLY(pages.has_value());
    ASSERT_GE(*pages, 3);

    auto first = clSnapshot(*reader.loader);
    double stride = web->pageLength() > 0 ? web->pageLength() + web->gapBetweenPages() : 400;
    std::optional<bool> moved;
    reader.loader->move({ DocumentEntityID(1), { stride * 2, 0 } }, [&](bool m) { moved = m; });
    ASSERT_EVENTUALLY(moved.has_value());
    EXPECT_TRUE(*moved);
    bool painted = false;
    web->doAfterNextPresentationUpdate([&](OsStatus) { painted = true; });
    ASSERT_EVENTUALLY(painted);
    auto third = clSnapshot(*reader.loader);
    auto firstPNG = first.pngData();
    auto thirdPNG = third.pngData();
    ASSERT_TRUE(firstPNG && thirdPNG);
    EXPECT_NE(*firstPNG, *thirdPNG);
    (void)third.writePNGToFile((OsTestDeviceFolder() / "page3.png").string());

    // A point of another document is refused.
    std::optional<bool> refused;
    reader.loader->move({ DocumentEntityID(7), { 0, 0 } }, [&](bool m) { refused = m; });
    EXPECT_EQ(refused, std::optional<bool>(false));
}

namespace {
struct CLTestMessages : WebContentMessageHandler {
    std::vector<ContentMessage> received;
    void content(ContentMessageMediator&, ContentMessage const& message) override { received.push_back(message); }
};
}

TEST(ContentLoader, InstallsTheMediatorOnItsViewSoMessagesNameTheLoadersDocument)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLTestRemoteSite remote;
    CLTestBook book(remote.port);
    CLTestReader reader;
    auto mediator = std::make_shared<ContentMessageMediator>();
    auto messages = std::make_shared<CLTestMessages>();
    mediator->updateHandlers(messages, {}, {}, {}, {});
    reader.loader->setContentMediator(mediator);
    auto outcome = reader.load(book.documents[1]);
    ASSERT_TRUE(outcome && std::holds_alternative<ContentLoadingResult>(*outcome));
    auto web = reader.loader->contentView()->webView();
    ASSERT_TRUE(web);

    // The engine's world reaches the reader; the page claims another document.
    std::optional<OsWebEvaluationResult> posted;
    web->evaluateJavaScript("window.webkit.messageHandlers.selectionChange.postMessage({selectionText: 'Two', contextText: 'Two', "
                            "rects: [], cfi: '/4/2', containsAnchor: false, ordinal: 2}); true",
        BEEngineContentWorld(), [&](auto r) { posted = r; });
    // (The page's own load reports may come first.)
    auto selection = [&]() -> ContentMessage::Selection const* {
        for (auto const& message : messages->received)
            if (auto const* found = message.get<ContentMessage::Selection>())
                return found;
        return nullptr;
    };
    ASSERT_EVENTUALLY(selection());
    EXPECT_EQ(selection()->ordinal, 1);

    // A view given back keeps none of the names.
    reader.loader->prepareForReuse();
    for (auto message : JSMessageAllCases())
        EXPECT_FALSE(web->userContentController()->hasScriptMessageHandler(JSMessageRawValue(message), BEEngineContentWorld()));
}

namespace {
struct CLTestLinks : ContentNavigationEventHandler {
    std::vector<std::string> internal;
    bool handleInternalLoadRequest(OsURL const& url) override
    {
        internal.push_back(url.absoluteString());
        return false;
    }
    void handleInternalLoadRequestForNewWindow(OsURL const&) override { }
    void handleExternalLoadRequest(OsURL const&, bool) override { }
    void handleUserRequestForFrameToLoadExternalURL(OsURL const&, std::function<void(bool)> completion) override { completion(false); }
};
}

TEST(ContentLoader, BookLinksGoToTheReaderAndDoNotLoadInTheView)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLTestRemoteSite remote;
    CLTestBook book(remote.port);
    CLTestReader reader;
    auto mediator = std::make_shared<ContentMessageMediator>();
    auto links = std::make_shared<CLTestLinks>();
    mediator->updateHandlers({}, {}, links, {}, {});
    reader.loader->setContentMediator(mediator);
    auto outcome = reader.load(book.documents[0]);
    ASSERT_TRUE(outcome && std::holds_alternative<ContentLoadingResult>(*outcome));
    auto web = reader.loader->contentView()->webView();
    ASSERT_TRUE(web);
    auto shown = web->url();

    std::optional<OsWebEvaluationResult> followed;
    web->evaluateJavaScript("location.href = 'ch3.xhtml#end'; true", [&](auto r) { followed = r; });
    ASSERT_EVENTUALLY(!links->internal.empty());
    EXPECT_NE(links->internal.front().find("ch3.xhtml#end"), std::string::npos);
    // The reader answered no: the view still shows its own document.
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(web->url(), shown);
}

TEST(ContentLoader, SupersededAndRepeatedRequestsCompleteOnce)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLTestRemoteSite remote;
    CLTestBook book(remote.port);
    CLTestReader reader;

    // A reload before anything was loaded still answers.
    std::optional<ContentLoadingOutcome> early;
    reader.loader->reloadDocument(reader.layout, [&](ContentLoadingOutcome o) { early = o; });
    ASSERT_TRUE(early);

    std::vector<ContentLoadingOutcome> first, second;
    reader.loader->load(book.documents[0], reader.layout, nullptr, nullptr, [&](ContentLoadingOutcome o) { first.push_back(o); });
    reader.loader->load(book.documents[2], reader.layout, nullptr, nullptr, [&](ContentLoadingOutcome o) { second.push_back(o); });
    ASSERT_EVENTUALLY(!second.empty());
    OsTestRunMainLoopUntil([] { return false; }, 0.5);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(std::get<ContentLoadingResult>(first[0]), ContentLoadingResult::skipped);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(std::get<ContentLoadingResult>(second[0]), ContentLoadingResult::loaded);

    std::optional<ContentLoadingOutcome> same;
    reader.loader->load(book.documents[2], reader.layout, nullptr, nullptr, [&](ContentLoadingOutcome o) { same = o; });
    ASSERT_TRUE(same);
    EXPECT_EQ(std::get<ContentLoadingError>(*same), ContentLoadingError::staleResults);

    // Without a pool the request ends at once instead of waiting for ever.
    auto orphan = ContentLoader::create(reader.layout, reader.service, reader.stylesheets, {});
    std::optional<ContentLoadingOutcome> orphaned;
    orphan->load(book.documents[0], reader.layout, nullptr, nullptr, [&](ContentLoadingOutcome o) { orphaned = o; });
    ASSERT_TRUE(orphaned);
    EXPECT_EQ(std::get<ContentLoadingError>(*orphaned), ContentLoadingError::missingService);
}

TEST(ContentLoader, AFailedPageLoadIsReportedAsAFailure)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLTestRemoteSite remote;
    CLTestBook book(remote.port);
    CLTestReader reader;
    auto missing = clTestDocument(book.bookID, "missing.xhtml", 5);
    missing->m_protocolCacheItem = book.item;
    auto outcome = reader.load(missing);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(std::holds_alternative<ContentLoadingError>(*outcome));
    EXPECT_EQ(std::get<ContentLoadingError>(*outcome), ContentLoadingError::loadFailed);
    EXPECT_FALSE(reader.loader->contentLoaded());
}

TEST(ContentLoaderDocument, URLsEncodeWhatWouldChangeTheirMeaning)
{
    struct Row { char const* href; char const* url; };
    Row const rows[] = {
        { "OEBPS/ch 1.xhtml", "folira://A1/OEBPS/ch%201.xhtml" },
        { "a?b:c.xhtml", "folira://A1/a%3Fb%3Ac.xhtml" },
        { "100%.xhtml", "folira://A1/100%25.xhtml" },
        { "part#2.xhtml", "folira://A1/part%232.xhtml" },
        { "dir/file-1.2.xhtml", "folira://A1/dir/file-1.2.xhtml" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.href);
        EXPECT_EQ(ContentLoaderDocumentURL("A1", row.href), std::optional<std::string>(row.url));
    }
    EXPECT_FALSE(ContentLoaderDocumentURL("", "x.xhtml"));
    EXPECT_EQ(ContentLoadingErrorMake(ContentLoadingError::preconditionFailure).code(), 2);
}
