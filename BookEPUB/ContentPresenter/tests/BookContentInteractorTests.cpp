#include "ContentPresenterTestSupport.h"

#include "BookContentSelectionHighlightController.h"
#include "DebugOptions.h"
#include "ExternalContentLoadEventHandler.h"
#include "HexColor.h"
#include "OsItemProvider.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "SearchResultType.h"
#include "SelectionInfo.h"

#include <gtest/gtest.h>

#include <future>

namespace {

std::string movementName(LocationMovement const& movement)
{
    return movement == LocationMovement::spreadForward ? "forward" : movement == LocationMovement::spreadBackward ? "back" : "other";
}

ContentMessage::Selection selectionOf(std::string text)
{
    ContentMessage::Selection selection;
    selection.selectionText = std::move(text);
    selection.contextText = "Before. " + selection.selectionText + " after.";
    selection.cfi = "epubcfi(/6/4!/4/2,/1:0,/1:5)";
    selection.ordinal = 1;
    selection.rangeRects = { OsRect { 10, 20, 30, 10 } };
    return selection;
}

} // namespace

TEST(ContentInteractor, TapsOnTheEdgesTurnPagesAndTapsInTheMiddleToggleTheChrome)
{
    struct Row {
        bool tapTogglesChrome;
        PageProgressDirection direction;
        bool bothMarginsAdvance;
        double x;
        char const* expected; // "forward", "back", "chrome" or "nothing"
    };
    auto const rtl = PageProgressDirection::rightToLeft;
    auto const ltr = PageProgressDirection::leftToRight;
    Row const rows[] = {
        // With the chrome option on, only the gutter plus 10 points turns pages.
        { true, ltr, false, 29, "back" },
        { true, ltr, false, 30, "chrome" },
        { true, ltr, false, 970, "chrome" },
        { true, ltr, false, 971, "forward" },
        { true, ltr, true, 29, "forward" },
        { true, rtl, false, 29, "forward" },
        { true, rtl, false, 971, "back" },
        // Without it the page splits at three tenths from its leading side.
        { false, ltr, false, 299, "back" },
        { false, ltr, false, 300, "forward" },
        { false, ltr, true, 299, "forward" },
        { false, rtl, false, 699, "forward" },
        { false, rtl, false, 700, "back" },
        { false, rtl, true, 700, "forward" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + (row.tapTogglesChrome ? " chrome-option" : "") + (row.direction == rtl ? " rtl" : " ltr"));
        DebugOptions::setTapTogglesChrome(row.tapTogglesChrome);
        TPInteractor h(tpLayout(1000, 20), row.direction);
        h.settings->style = PageTurnStyle::slide;
        h.settings->bothMargins = row.bothMarginsAdvance;
        h.interactor->handleTapIfNeeded(true, { row.x, 400 });
        std::string outcome = h.turns->turns.empty() ? (h.chrome->toggles ? "chrome" : "nothing") : movementName(h.turns->turns[0].movement);
        EXPECT_EQ(outcome, row.expected);
        if (!h.turns->turns.empty())
            EXPECT_TRUE(h.turns->turns[0].animated);
    }
}

TEST(ContentInteractor, CurlStyleEdgeTapsNeitherTurnNorToggleAndScrollGuttersToggle)
{
    DebugOptions::setTapTogglesChrome(true);
    {
        TPInteractor h(tpLayout(1000, 20));
        h.settings->style = PageTurnStyle::curl;
        h.interactor->handleTapIfNeeded(true, { 5, 400 });
        EXPECT_TRUE(h.turns->turns.empty());
        EXPECT_EQ(h.chrome->toggles, 0);
    }
    TPInteractor scroll(tpLayout(1000, 20, BEBookLayoutMode::verticalScroll));
    scroll.interactor->handleTapIfNeeded(false, { 10, 400 });
    scroll.interactor->handleTapIfNeeded(false, { 990, 400 });
    scroll.interactor->handleTapIfNeeded(false, { 500, 400 }); // not within the content
    EXPECT_EQ(scroll.chrome->toggles, 2);
    scroll.interactor->handleTapIfNeeded(true, { 500, 400 });
    EXPECT_EQ(scroll.chrome->toggles, 3);
    EXPECT_TRUE(scroll.turns->turns.empty());
}

TEST(ContentInteractor, EdgeTouchesUseStrictBoundsOfGutterAndMargin)
{
    TPInteractor h(tpLayout(1000, 20));
    EXPECT_TRUE(h.interactor->isEdgeTouch({ 29.9, 0 }));
    EXPECT_FALSE(h.interactor->isEdgeTouch({ 30, 0 }));
    EXPECT_FALSE(h.interactor->isEdgeTouch({ 970, 0 }));
    EXPECT_TRUE(h.interactor->isEdgeTouch({ 970.1, 0 }));
}

TEST(ContentInteractor, ABeginningSelectionSwallowsOneSwipeAndAccessibilityAlwaysTurns)
{
    TPInteractor h(tpLayout(1000, 20));
    h.settings->style = PageTurnStyle::curl; // swipes turn pages with the curl
    OsLogStore::clear();
    h.interactor->handleSelectionChange(selectionOf("word"));
    h.interactor->handleSwipeRight();
    EXPECT_TRUE(h.turns->turns.empty());
    EXPECT_FALSE(OsLogStore::find("Intentionally ignore page swipe right").empty());
    h.interactor->handleSwipeRight();
    ASSERT_EQ(h.turns->turns.size(), 1u);
    EXPECT_EQ(movementName(h.turns->turns[0].movement), "back");

    // Clearing the selection before any swipe re-enables swipes at once.
    h.interactor->handleSelectionChange(std::nullopt);
    h.interactor->handleSelectionChange(selectionOf("again"));
    h.interactor->handleSelectionChange(std::nullopt);
    h.interactor->handleSwipeLeft();
    EXPECT_EQ(h.turns->turns.size(), 2u);

    h.interactor->handleIgnorePageTurn(true);
    h.interactor->handleSwipeLeft();
    h.interactor->handleDragStart({}, {});
    EXPECT_EQ(h.turns->turns.size(), 2u);
    EXPECT_TRUE(h.turns->drags.empty());
    h.interactor->rdaxHandleSwipeLeft();
    ASSERT_EQ(h.turns->turns.size(), 3u);
    EXPECT_FALSE(h.turns->turns[2].animated);

    // The slide style leaves swipes to the page view itself.
    h.interactor->handleIgnorePageTurn(false);
    h.settings->style = PageTurnStyle::slide;
    h.interactor->handleSwipeLeft();
    EXPECT_EQ(h.turns->turns.size(), 3u);
}

TEST(ContentInteractor, DragsStopInScrollLayoutButAlwaysEnd)
{
    TPInteractor h(tpLayout(1000, 20, BEBookLayoutMode::horizontalScroll));
    h.interactor->handleDragStart({}, {});
    h.interactor->handleDragUpdate({}, {});
    h.interactor->handleDragEnd({}, {}, true);
    EXPECT_EQ(h.turns->drags, std::vector<std::string> { "end:fail" });
}

TEST(ContentInteractor, ScrollsReportNewPagesAndMovesOfMoreThanOneHundredPoints)
{
    TPInteractor h(tpLayout(1000, 20));
    auto at = [](int64_t page, double y) {
        return Location(PageLocation(1, page), DocumentRelativePoint { DocumentEntityID(1), OsPoint { 0, y } });
    };
    h.locations->location->send(at(0, 0));
    h.interactor->handleScroll(at(0, 100), false);
    EXPECT_TRUE(h.locations->updates.empty());
    h.interactor->handleScroll(at(0, 100.5), false);
    EXPECT_EQ(h.locations->updates.size(), 1u);
    h.interactor->handleScroll(at(1, 0), true);
    EXPECT_EQ(h.locations->updates.size(), 2u);
}

TEST(ContentInteractor, ConfigurationsWithANewKeyArePaginatedAndHeldBackWhileFullscreen)
{
    TPInteractor h(tpLayout(1000, 20));
    std::vector<std::string> published;
    auto token = h.interactor->contentLayoutProviderPublisher().sink([&](auto const& provider) { published.push_back(provider->key()); });

    h.interactor->handleConfigurationUpdate(tpLayout(1000, 20));
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(h.pagination->calls.empty());

    auto bigger = tpLayout(1000, 20);
    bigger->textSize = 1.5;
    h.interactor->handleConfigurationUpdate(bigger);
    EXPECT_EQ(published, std::vector<std::string> { bigger->key() });
    EXPECT_EQ(h.pagination->calls, (std::vector<std::string> { "update:" + bigger->key(), "paginate:1,2,3" }));

    // Two changes while media plays fullscreen: one update, with the last.
    h.pagination->calls.clear();
    h.interactor->contentDidEnterFullscreen();
    auto first = tpLayout(1000, 20);
    first->textSize = 2;
    auto last = tpLayout(1000, 20);
    last->textSize = 3;
    h.interactor->handleConfigurationUpdate(first);
    h.interactor->handleConfigurationUpdate(last);
    EXPECT_EQ(h.interactor->configurationStorage().initialConfiguration->key(), bigger->key());
    EXPECT_EQ(h.interactor->contentLayoutProvider()->key(), bigger->key());
    h.interactor->contentWillExitFullscreen();
    EXPECT_EQ(h.interactor->contentLayoutProvider()->key(), last->key());
    EXPECT_EQ(published.size(), 2u);

    // A change and its reversal while fullscreen make no update.
    h.interactor->contentDidEnterFullscreen();
    h.interactor->handleConfigurationUpdate(first);
    h.interactor->handleConfigurationUpdate(tpLayout(1000, 20));
    auto reverted = tpLayout(1000, 20);
    reverted->textSize = 3;
    h.interactor->handleConfigurationUpdate(reverted);
    h.interactor->contentWillExitFullscreen();
    EXPECT_EQ(published.size(), 2u);

    // A forced repagination publishes the same configuration again.
    h.pagination->calls.clear();
    h.interactor->forceRepaginate();
    EXPECT_EQ(published.size(), 3u);
    EXPECT_EQ(h.pagination->calls, (std::vector<std::string> { "force", "paginate:1,2,3" }));
}

TEST(ContentInteractor, OnlyPaginateLiveContentAsksForNoDocuments)
{
    OsUserDefaults::standardUserDefaults()->setBool(true, "YQT.OnlyPaginateLiveContent");
    TPInteractor h(tpLayout(1000, 20));
    h.interactor->forceRepaginate();
    EXPECT_EQ(h.pagination->calls.back(), "paginate:");
}

TEST(ContentInteractor, ApprovalCacheResetReachesTheExternalLoadHandlerOnTheMainQueue)
{
    struct Handler : ExternalContentLoadEventHandler {
        int changes { 0 };
        void reevaluateCurrentRules() override { }
        void externalApprovalCacheDidChange() override { ++changes; }
    };
    TPInteractor h(tpLayout(1000, 20));
    OsUserDefaults::standardUserDefaults()->setBool(true, BookContentInteractor::externalLoadApprovalCacheDidReset());
    OsTestRunMainLoopUntil([] { return false; }, 0.05); // no handler: nothing happens
    auto handler = std::make_shared<Handler>();
    h.interactor->setExternalLoadEventHandler(handler);
    OsUserDefaults::standardUserDefaults()->setBool(false, BookContentInteractor::externalLoadApprovalCacheDidReset());
    EXPECT_EQ(handler->changes, 0);
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return handler->changes == 1; }));
}

TEST(ContentInteractor, InternalLinksMoveToTheirHrefOrAreRefused)
{
    TPInteractor h(tpLayout(1000, 20));
    h.locations->knownHrefs = { "ch2.xhtml#note-3" };
    EXPECT_TRUE(h.interactor->handleInternalLoadRequest(*OsURL::parse("folira://tp-book/ch2.xhtml#note-3")));
    EXPECT_EQ(h.locations->moves, std::vector<std::string> { "href:ch2.xhtml#note-3" });
    OsLogStore::clear();
    EXPECT_FALSE(h.interactor->handleInternalLoadRequest(*OsURL::parse("folira://tp-book/missing.xhtml")));
    EXPECT_FALSE(OsLogStore::find("Interactor failed to move to href").empty());
}

TEST(ContentInteractor, SearchResultsMoveTheReader)
{
    TPInteractor h(tpLayout(1000, 20));
    h.locations->knownHrefs = { "ch3.xhtml" };
    h.interactor->move({ SearchResultType::PageNumber { 12 } });
    h.interactor->move({ SearchResultType::Href { "ch3.xhtml" } });
    h.interactor->move({ SearchResultType::Href { "nowhere.xhtml" } });
    h.interactor->move({ SearchResultType::CFI { "epubcfi(/6/2!/4)" } });
    EXPECT_EQ(h.locations->moves, (std::vector<std::string> { "page:12", "href:ch3.xhtml", "cfi:epubcfi(/6/2!/4)" }));
}

namespace {
struct TPSearchHit : BESearchResult {
    struct Place : BECFILocationProtocol {
        std::optional<std::string> cfi;
        std::optional<std::vector<OsRect>> rects;
        std::optional<std::string> cfiString() const override { return cfi; }
        std::optional<std::vector<OsRect>> selectionRects() const override { return rects; }
    };
    std::shared_ptr<Place> place;
    std::shared_ptr<BECFILocationProtocol> location() const override { return place; }
    int64_t ordinal() const override { return 3; }
    int64_t pageOffset() const override { return 2; }
};
}

TEST(ContentInteractor, ASearchHitIsMarkedTransientlyOnlyWhenItHasACFIForm)
{
    TPInteractor h(tpLayout(1000, 20));
    auto highlights = BookContentSelectionHighlightController::create(h.locations);
    h.interactor->setSelectionHighlightController(highlights);

    auto hit = std::make_shared<TPSearchHit>();
    hit->place = std::make_shared<TPSearchHit::Place>();
    hit->place->cfi = "epubcfi(/6/8!/4/2,/1:4,/1:9)";
    hit->place->rects = std::vector<OsRect> { OsRect(10, 20, 40, 12) };
    h.interactor->move({ std::shared_ptr<BESearchResult>(hit) });
    auto marked = highlights->currentSelections();
    ASSERT_EQ(marked.size(), 1u);
    auto const& entry = marked.at("search");
    EXPECT_EQ(entry.cfiLocation(), "epubcfi(/6/8!/4/2,/1:4,/1:9)");
    EXPECT_EQ(entry.documentOrdinal(), 3);
    EXPECT_EQ(entry.pageOffset(), 2);
    EXPECT_EQ(entry.lifecycle(), SelectionInfo::PresentationLifecycle::transient);
    EXPECT_EQ(h.locations->moves, std::vector<std::string> { "result:3:2" });

    // No CFI form (or no rectangles): the reader still moves, nothing new is marked.
    highlights->removeSelection("search");
    auto plain = std::make_shared<TPSearchHit>();
    h.interactor->move({ std::shared_ptr<BESearchResult>(plain) });
    plain->place = std::make_shared<TPSearchHit::Place>();
    plain->place->cfi = "epubcfi(/6/8!/4)";
    h.interactor->move({ std::shared_ptr<BESearchResult>(plain) });
    EXPECT_TRUE(highlights->currentSelections().empty());
    EXPECT_EQ(h.locations->moves.size(), 3u);
}

TEST(ContentInteractor, HighlightsUseTheCurrentStyleAndMakeItTheDefault)
{
    TPInteractor h(tpLayout(1000, 20));
    std::vector<std::optional<std::string>> answers;
    h.interactor->highlightCurrentSelection(std::nullopt, [&](auto identifier) { answers.push_back(identifier); });
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>> { std::nullopt })); // no selection
    h.interactor->handleSelectionChange(selectionOf("whale"));
    h.interactor->highlightCurrentSelection(std::nullopt, [&](auto identifier) { answers.push_back(identifier); });
    auto pink = std::to_string(int(AnnotationStyle::pink));
    EXPECT_EQ(h.annotations->calls,
        (std::vector<std::string> { "highlight:epubcfi(/6/4!/4/2,/1:0,/1:5):whale:" + pink, "default:" + pink }));
    EXPECT_EQ(answers.back(), std::optional<std::string>("new-highlight"));

    h.annotations->calls.clear();
    h.interactor->changeAnnotationStyle("h1", AnnotationStyle::blue);
    auto blue = std::to_string(int(AnnotationStyle::blue));
    EXPECT_EQ(h.annotations->calls, (std::vector<std::string> { "style:h1:" + blue, "default:" + blue }));
}

TEST(ContentInteractor, LookUpTakesOneToThreeWords)
{
    EXPECT_FALSE(BookContentInteractor::canLookUpText(""));
    EXPECT_TRUE(BookContentInteractor::canLookUpText("whale"));
    EXPECT_TRUE(BookContentInteractor::canLookUpText("the white whale"));
    EXPECT_FALSE(BookContentInteractor::canLookUpText("the great white whale"));
}

TEST(ContentInteractor, DragItemsOfferTheExcerptAndLinksButNothingOfImages)
{
    TPInteractor h(tpLayout(1000, 20));
    EXPECT_TRUE(h.interactor->adjustedItemProviders(std::vector<std::shared_ptr<OsItemProvider>> {}, "").empty());
    EXPECT_TRUE(h.interactor->adjustedItemProviders(std::vector<BEDragItem> {}, "").empty());

    auto image = OsItemProvider::create();
    image->registerTypeIdentifier("os.png");
    image->registerURLObject(*OsURL::parse("https://example.com/picture"));
    EXPECT_TRUE(h.interactor->adjustedItemProviders({ image }, "").empty());

    auto link = OsItemProvider::create();
    link->registerURLObject(*OsURL::parse("https://example.com/page"));
    auto adjusted = h.interactor->adjustedItemProviders({ image, link }, "Call me Ishmael.");
    ASSERT_EQ(adjusted.size(), 1u);
    EXPECT_EQ(adjusted[0]->registeredTypeIdentifiers(), (std::vector<std::string> { OsTypeIdentifierUTF8PlainText, OsTypeIdentifierURL }));
    std::optional<std::string> text;
    adjusted[0]->loadDataRepresentation(OsTypeIdentifierUTF8PlainText, [&](auto data, auto) { text = data; });
    EXPECT_EQ(text, "Call me Ishmael.");
    // The link's own provider answers on a thread of its own.
    auto url = std::make_shared<std::promise<std::optional<std::string>>>();
    adjusted[0]->loadDataRepresentation(OsTypeIdentifierURL, [url](auto data, auto) { url->set_value(data); });
    auto future = url->get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get(), "https://example.com/page");
}

TEST(ContentInteractor, InitialStateFollowsTheDefaultsAndTheLayoutEnvironment)
{
    OsUserDefaults::standardUserDefaults()->setBool(true, "RDLeftTapTurnToNext");
    auto compact = tpLayout(400, 10);
    TPInteractor h(compact);
    EXPECT_TRUE(h.interactor->isBothMarginsAdvancePage());
    EXPECT_FALSE(h.interactor->userDidFirstSwipeToCloseValue());
    EXPECT_EQ(h.interactor->centerTapAreaLength(), 200);
    OsUserDefaults::standardUserDefaults()->setBool(true, BookContentInteractor::userDidFirstSwipeToClose);
    EXPECT_TRUE(h.interactor->userDidFirstSwipeToCloseValue());
}

TEST(DebugOptions, RegisteredDefaultsAndTheTwoFadeStylesExcludeEachOther)
{
    DebugOptions::resetCachedValuesForTesting();
    EXPECT_DOUBLE_EQ(DebugOptions::curlNumber(DebugOptions::CurlNumber::back0Opacity), 0.8);
    DebugOptions::registerOptions();
    EXPECT_TRUE(DebugOptions::tapTogglesChrome());
    EXPECT_TRUE(DebugOptions::fullyFadeChrome());
    EXPECT_FALSE(DebugOptions::mostlyFadeChrome());
    EXPECT_DOUBLE_EQ(DebugOptions::mostlyFadeChromeAlpha(), 0.3);
    EXPECT_DOUBLE_EQ(DebugOptions::pageTurnMarginWidth(), 64);
    EXPECT_DOUBLE_EQ(DebugOptions::topTapToRevealChromeAreaHeight(), 60);
    EXPECT_DOUBLE_EQ(DebugOptions::curlNumber(DebugOptions::CurlNumber::back0Opacity), 0.75);

    DebugOptions::setMostlyFadeChrome(true);
    EXPECT_TRUE(DebugOptions::mostlyFadeChrome());
    EXPECT_FALSE(DebugOptions::fullyFadeChrome());
    EXPECT_FALSE(OsUserDefaults::standardUserDefaults()->boolForKey(DebugOptions::kFullyFadeChrome));
    DebugOptions::setMostlyFadeChrome(false);
    EXPECT_FALSE(DebugOptions::mostlyFadeChrome());
    EXPECT_FALSE(DebugOptions::fullyFadeChrome());

    DebugOptions::setCurlColor(DebugOptions::CurlColor::shadow, OsColorFromHex("112233"));
    EXPECT_EQ(OsUserDefaults::standardUserDefaults()->stringForKey("kCurlInputShadowColor"), "112233");
    OsUserDefaults::standardUserDefaults()->setObject(std::string("soft"), "kCurlInputShadowStrength");
    DebugOptions::refresh();
    EXPECT_DOUBLE_EQ(DebugOptions::curlNumber(DebugOptions::CurlNumber::shadowStrength), 0.2);
}
