#include "ContentPresenterTestSupport.h"

#include "AssetActivityItemProviding.h"
#include "BookContentLayoutController.h"
#include "BookContentPresenter.h"
#include "OsAlertAction.h"
#include "OsAlertController.h"
#include "OsLog.h"
#include "OsMenu.h"
#include "OsPasteboard.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace {

struct TPItems : AssetActivityItemProviding {
    std::string prepared;
    void prepareExcerpt(std::string const& cfi, bool, std::string const& text, std::optional<std::string> const&) override
    {
        prepared = cfi + "|" + text;
    }
    std::optional<std::string> pasteboardString() const override { return "\"" + prepared.substr(prepared.find('|') + 1) + "\" (cited)"; }
    std::shared_ptr<OsViewController> activityViewController() const override { return nullptr; }
};

struct TPPresenter : TPInteractor {
    std::shared_ptr<TPHost> host { std::make_shared<TPHost>() };
    std::shared_ptr<BookContentRouter> router { std::make_shared<BookContentRouter>() };
    std::shared_ptr<TPItems> items { std::make_shared<TPItems>() };
    std::shared_ptr<OsPasteboard> pasteboard { OsPasteboard::pasteboardWithName("tp-presenter") };
    std::shared_ptr<BookContentPresenter> presenter;

    TPPresenter() : TPInteractor(tpLayout(1000, 20))
    {
        // The interactor with a share-item provider.
        BookContentInteractor::Dependencies d;
        d.dataManager = dataManager;
        d.currentLocationProvider = locations;
        d.currentLocationController = locations;
        d.chromeStateController = chrome;
        d.pageTurnController = turns;
        d.initialContentLayoutProvider = tpLayout(1000, 20);
        d.readingSettingsProvider = settings;
        d.annotationProviderService = annotations;
        d.assetActivityItemProvider = items;
        interactor = BookContentInteractor::create(std::move(d));

        router->setRequestHandler(host);
        BookContentPresenter::Dependencies p;
        p.interactor = interactor;
        p.router = router;
        p.chromeStateController = chrome;
        p.bookEntity = books->book;
        p.readingSettingsProvider = settings;
        p.currentLocationProvider = locations;
        p.currentLocationController = locations;
        p.annotationProviderService = annotations;
        p.paginationService = pagination;
        p.contentCitationHandler = interactor;
        p.pasteboard = pasteboard;
        presenter = BookContentPresenter::create(std::move(p));
        dataManager->setLayoutController(presenter->contentLayoutController());
        interactor->setExternalLoadEventHandler(presenter);
    }
    void send(ContentMessage::Value value) { presenter->handleMessage(ContentMessage { std::move(value) }); }
};

ContentMessage::Selection tpSelection(std::string text)
{
    ContentMessage::Selection selection;
    selection.selectionText = std::move(text);
    selection.cfi = "epubcfi(/6/4!/4/2,/1:0,/1:5)";
    selection.ordinal = 1;
    return selection;
}

} // namespace

TEST(ContentPresenter, PageTurnMessagesTurnOneSpreadWithoutAnimation)
{
    TPPresenter h;
    h.send(ContentMessage::TurnPage { ContentMessage::Direction::nextChapter });
    h.send(ContentMessage::TurnPage { ContentMessage::Direction::previous });
    ASSERT_EQ(h.turns->turns.size(), 2u);
    EXPECT_EQ(h.turns->turns[0].movement, LocationMovement::spreadForward);
    EXPECT_EQ(h.turns->turns[1].movement, LocationMovement::spreadBackward);
    EXPECT_FALSE(h.turns->turns[0].animated);
}

TEST(ContentPresenter, FootnotesAndExpandedContentGoToTheReaderHost)
{
    TPPresenter h;
    ContentMessage::Footnote footnote;
    footnote.html = "<aside>Note 3: the whale.</aside>";
    footnote.location = "epubcfi(/6/4!/4/10)";
    h.send(footnote);
    ASSERT_EQ(h.host->calls.size(), 1u);
    // Without its own zoom the footnote takes the reading settings' font size.
    EXPECT_EQ(h.host->calls[0], "footnote:<aside>Note 3: the whale.</aside>@" + std::to_string(1.25));

    ContentMessage::ExpandedContent both;
    both.url = *OsURL::parse("folira://tp-book/figure.xhtml");
    both.html = "<table/>";
    h.send(both);
    ContentMessage::ExpandedContent table;
    table.html = "<table/>";
    table.location = "epubcfi(/6/4!/4/12)";
    table.rects = std::vector<OsRect> { OsRect { 0, 0, 10, 10 }, OsRect { 0, 20, 10, 10 } };
    h.send(table);
    EXPECT_EQ(h.host->calls[1], "expanded:folira://tp-book/figure.xhtml");
    EXPECT_EQ(h.host->calls[2], "html:<table/>"); // two rectangles: no source rectangle
}

TEST(ContentPresenter, PageOperationsArePerformedOnlyWhenTheEditMenuOffersThem)
{
    TPPresenter h;
    h.pasteboard->setString("before");
    // Without a selection neither copy nor the debug end of book is available.
    h.send(ContentMessage::PerformOperation { ContentMessage::EditOperation::copy });
    h.send(ContentMessage::PerformOperation { ContentMessage::EditOperation::endOfBook });
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(h.pasteboard->string(), "before");
    EXPECT_TRUE(h.annotations->calls.empty());

    h.send(tpSelection("whale"));
    h.send(ContentMessage::PerformOperation { ContentMessage::EditOperation::copy });
    EXPECT_EQ(h.pasteboard->string(), "before"); // performed later, not while the message is handled
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return h.pasteboard->string() == "\"whale\" (cited)"; }));
    // "remove:" needs a highlight named by the sender; a page cannot name one.
    h.send(ContentMessage::PerformOperation { ContentMessage::EditOperation::remove });
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(h.annotations->calls.empty());
}

TEST(ContentPresenter, AvailableOperationsFollowTheSelectionAndTheDebugSwitch)
{
    TPPresenter h;
    EXPECT_TRUE(h.presenter->availableOperationTitles().empty());
    h.send(tpSelection("whale"));
    OsUserDefaults::standardUserDefaults()->setBool(true, "RDAllowEndOfBookDebugMenu");
    auto titles = h.presenter->availableOperationTitles();
    EXPECT_EQ(titles, (std::vector<std::string> { "Copy", "Highlight", "Note", "Look Up", "Search", "Translate", "Share",
                          "Debug end of book experience" }));
    auto command = OsCommand::create("Remove", "trash", "remove:", OsValue(std::string("h-7")));
    EXPECT_FALSE(h.presenter->canPerformActionWithSender("remove:", command)); // a selection hides the identifier
    h.send(ContentMessage::SelectionCleared {});
    EXPECT_TRUE(h.presenter->canPerformActionWithSender("remove:", command));
    EXPECT_FALSE(h.presenter->canPerformActionWithSender("remove:", OsCommand::create("Remove", "trash", "remove:")));
}

TEST(ContentPresenter, BookLinksStayInTheBookAndOnlyWebLinksGoOut)
{
    TPPresenter h;
    h.locations->knownHrefs = { "ch2.xhtml#sec" };
    EXPECT_FALSE(h.presenter->handleInternalLoadRequest(*OsURL::parse("folira://tp-book/toc.xhtml")));
    EXPECT_FALSE(h.presenter->handleInternalLoadRequest(*OsURL::parse("folira://tp-book/ch2.xhtml#sec")));
    OsLogStore::clear();
    EXPECT_FALSE(h.presenter->handleInternalLoadRequest(*OsURL::parse("folira://tp-book/gone.xhtml")));
    EXPECT_EQ(h.host->calls, std::vector<std::string> { "toc:folira://tp-book/toc.xhtml" });
    EXPECT_EQ(h.locations->moves, std::vector<std::string> { "href:ch2.xhtml#sec" });
    EXPECT_FALSE(OsLogStore::find("Dropped a book link").empty());

    h.host->calls.clear();
    for (auto text : { "https://example.com/a", "http://example.com/b", "mailto:author@example.com", "javascript:alert(1)",
             "file:///etc/passwd", "folira://tp-book/ch1.xhtml", "tel:123" })
        h.presenter->handleExternalLoadRequest(*OsURL::parse(text), true);
    EXPECT_EQ(h.host->calls, (std::vector<std::string> { "external:https://example.com/a", "external:http://example.com/b",
                                 "external:mailto:author@example.com" }));
}

TEST(ContentPresenter, LoadFailuresShowOneAlertWhoseButtonRetriesThemAllOnce)
{
    TPPresenter h;
    std::vector<int> retried;
    h.presenter->contentFailedToLoadWithError(nullptr, OsError("web", 1, "gone"), [&] { retried.push_back(1); });
    h.presenter->contentFailedToLoadWithError(nullptr, std::nullopt, [&] { retried.push_back(2); });
    ASSERT_EQ(h.host->presented.size(), 1u);
    auto alert = std::dynamic_pointer_cast<OsAlertController>(h.host->presented[0]);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Book Content Unavailable");
    ASSERT_EQ(alert->actions().size(), 1u);
    alert->actions()[0]->handler()(*alert->actions()[0]);
    EXPECT_EQ(retried, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(h.presenter->pendingRetryCount(), 0u);

    // Recovered: the next failure is reported anew, and retried once.
    h.presenter->contentFailedToLoadWithError(nullptr, std::nullopt, [&] { retried.push_back(3); });
    ASSERT_EQ(h.host->presented.size(), 2u);
    auto second = std::dynamic_pointer_cast<OsAlertController>(h.host->presented[1]);
    second->actions()[0]->handler()(*second->actions()[0]);
    alert->actions()[0]->handler()(*alert->actions()[0]);
    EXPECT_EQ(retried, (std::vector<int> { 1, 2, 3 }));
}

TEST(ContentPresenter, BookmarksAndVisibleRangeUpdates)
{
    TPPresenter h;
    h.presenter->addBookmark();
    h.presenter->removeBookmark();
    EXPECT_EQ(h.host->calls, (std::vector<std::string> { "bookmark:added", "bookmark:removed" }));

    ContentMessage::CFIUpdate update;
    update.range = { "epubcfi(/6/4!/4/2/1:0)", "epubcfi(/6/4!/4/8/1:20)" };
    update.repText = "It is a truth universally acknowledged.";
    h.send(update);
    EXPECT_EQ(h.presenter->representativePageText(), "It is a truth universally acknowledged.");
}

TEST(ContentPresenter, ContentBlockingRulesAreReappliedWhenApprovalsChange)
{
    TPPresenter h;
    OsLogStore::clear();
    h.presenter->externalApprovalCacheDidChange();
    // The fixture book has no protocol cache item: logged, nothing repaginated.
    EXPECT_FALSE(OsLogStore::find("Failed to get contentBlockingRules").empty());
    EXPECT_TRUE(h.pagination->calls.empty());
}

TEST(ContentRouter, ForwardsEachRequestAndAnswersQuestionsWhenTheHostIsGone)
{
    auto router = std::make_shared<BookContentRouter>();
    {
        auto host = std::make_shared<TPHost>();
        router->setRequestHandler(host);
        router->showTableOfContents(*OsURL::parse("folira://b/toc.xhtml"), nullptr);
        router->didChangeBookmark(true);
        router->contentViewWillAddBookmark();
        router->showModelPreview("model.usdz", std::nullopt, std::nullopt, std::nullopt);
        router->presentTranslation("Hola", nullptr, {}, {});
        EXPECT_EQ(host->calls, (std::vector<std::string> { "toc:folira://b/toc.xhtml", "bookmark:added", "willAddBookmark",
                                   "model:model.usdz", "translation:Hola" }));
    }
    EXPECT_EQ(router->requestHandler(), nullptr); // the router never kept the host alive
    std::optional<bool> answer;
    int presented = 0;
    router->handleUserRequestForFrameToLoadExternalURL(*OsURL::parse("https://example.com"), [&](bool allowed) { answer = allowed; });
    router->present(nullptr, [&] { ++presented; });
    router->showFootnote(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1, nullptr, std::nullopt);
    EXPECT_EQ(answer, false);
    EXPECT_EQ(presented, 1);
}

TEST(ContentPresenter, AFailedLoadEndsAFullscreenHoldThatWouldNeverBeReleased)
{
    TPPresenter h;
    h.presenter->contentDidEnterFullscreen();
    auto larger = tpLayout(1000, 20);
    larger->textSize = 2;
    h.interactor->handleConfigurationUpdate(larger);
    EXPECT_NE(h.interactor->contentLayoutProvider()->key(), larger->key());
    h.presenter->contentFailedToLoadWithError(nullptr, std::nullopt, [] { });
    EXPECT_EQ(h.interactor->contentLayoutProvider()->key(), larger->key());
}

TEST(ContentPresenter, HighlightsFromASelectionAnswerOnceEvenWhenNothingCanBeMade)
{
    TPPresenter h;
    int answers = 0;
    h.presenter->createHighlightFromSelection(1, std::nullopt, [&](std::optional<std::string> identifier) {
        EXPECT_FALSE(identifier);
        ++answers;
    });
    h.send(tpSelection("whale")); // a selection, but no highlights controller for the document
    h.presenter->createHighlightFromSelection(1, AnnotationStyle::blue, [&](std::optional<std::string> identifier) {
        EXPECT_FALSE(identifier);
        ++answers;
    });
    EXPECT_EQ(answers, 2);

    // Without an annotation store a merge still answers, with nothing.
    TPInteractor bare(tpLayout(1000, 20));
    bare.annotations.reset();
    std::vector<std::optional<std::string>> merged;
    bare.interactor->combineHighlights({ "a", "b" }, "epubcfi(/6/4!/4)", [&](auto identifier) { merged.push_back(identifier); });
    EXPECT_EQ(merged, (std::vector<std::optional<std::string>> { std::nullopt }));
}
