#include "BEUIHandler.h"
#include "BEWebTestSupport.h"
#include "OsAlertAction.h"
#include "OsAlertController.h"
#include "OsLog.h"

namespace {

struct BEUIRecorder : BEUIHandlerDelegate {
    std::vector<std::shared_ptr<OsAlertController>> shown;
    bool presents { true };
    std::optional<std::string> citation;
    bool presentAlertController(BEUIHandler&, std::shared_ptr<OsAlertController> const& alert) override
    {
        if (presents)
            shown.push_back(alert);
        return presents;
    }
    std::optional<std::string> citationForText(BEUIHandler&, std::string const&, OsWebView&) override { return citation; }
    std::optional<std::vector<BEDragItem>> adjustedItemsWithCitation(std::vector<BEDragItem> const& items, std::string const& c) override
    {
        auto out = items;
        for (auto& item : out)
            item.citation = c;
        return out;
    }
};

} // namespace

TEST(BEUIHandler, PanelsAreThrottledAndEveryOneIsAnsweredOnce)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto view = beTestMakeWebView();
    ASSERT_TRUE(view);
    OsVirtualClockScope clock;
    auto handler = BEUIHandler::create();
    int answers = 0;
    std::vector<bool> confirms;

    // No delegate: nothing shown, confirm answers false.
    handler->runJavaScriptConfirmPanel(*view, "Sure?", [&](bool value) { confirms.push_back(value); });
    EXPECT_EQ(confirms, std::vector<bool> { false });

    auto recorder = std::make_shared<BEUIRecorder>();
    handler->setDelegate(recorder);
    clock.advance(2);
    // A burst: the first shows, the rest are suppressed and answered at once.
    OsLogStore::clear();
    for (int i = 0; i < 5; ++i)
        handler->runJavaScriptAlertPanel(*view, "Hello " + std::to_string(i), [&] { ++answers; });
    ASSERT_EQ(recorder->shown.size(), 1u);
    EXPECT_EQ(recorder->shown[0]->message(), std::optional<std::string>("Hello 0"));
    EXPECT_EQ(answers, 4);
    EXPECT_EQ(OsLogStore::find("Suppressed JS alert panels").size(), 4u);
    ASSERT_EQ(recorder->shown[0]->actions().size(), 1u);
    // The alert is not on screen here: its action runs as a chosen one would.
    auto ok = recorder->shown[0]->actions()[0];
    ok->handler()(*ok);
    ok->handler()(*ok);
    EXPECT_EQ(answers, 5) << "answered once";

    // After a quiet second a confirm shows: OK is true, Cancel false.
    clock.advance(1.5);
    handler->runJavaScriptConfirmPanel(*view, "Sure?", [&](bool value) { confirms.push_back(value); });
    ASSERT_EQ(recorder->shown.size(), 2u);
    auto const& actions = recorder->shown[1]->actions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1]->style(), OsAlertActionStyle::Cancel);
    actions[1]->handler()(*actions[1]);
    EXPECT_EQ(confirms, (std::vector<bool> { false, false }));

    std::optional<OsWebPermissionDecision> decision;
    handler->requestPermission(*view, OsWebPermissionKind::Geolocation, [&](OsWebPermissionDecision d) { decision = d; });
    EXPECT_EQ(decision, OsWebPermissionDecision::Deny);
}

TEST(BEUIHandler, MenusOpenOnlyBookLinksAndDragsNeedACitation)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto view = beTestMakeWebView();
    ASSERT_TRUE(view);
    auto handler = BEUIHandler::create();
    std::vector<OsWebContextMenuItem> proposed { { OsWebContextMenuAction::OpenLink, "Open" }, { OsWebContextMenuAction::CopyLinkToClipboard, "Copy" } };
    OsWebContextMenuContext image;
    image.imageURL = "folira://B/i.png";
    image.linkURL = "folira://B/c2.xhtml";
    EXPECT_TRUE(handler->contextMenuItems(*view, image, proposed).empty());
    OsWebContextMenuContext book;
    book.linkURL = "folira://B/c2.xhtml#s";
    EXPECT_EQ(handler->contextMenuItems(*view, book, proposed), (std::vector<OsWebContextMenuItem> { proposed[0] }));
    OsWebContextMenuContext outside;
    outside.linkURL = "https://example.com/";
    EXPECT_TRUE(handler->contextMenuItems(*view, outside, proposed).empty());
    EXPECT_EQ(handler->contextMenuItems(*view, book, { proposed[1] }), std::vector<OsWebContextMenuItem> { proposed[1] });

    auto recorder = std::make_shared<BEUIRecorder>();
    handler->setDelegate(recorder);
    EXPECT_TRUE(handler->adjustedDragItems(*view, false, std::string("quoted words")).empty());
    recorder->citation = "From the book";
    EXPECT_TRUE(handler->adjustedDragItems(*view, true, std::string("quoted words")).empty());
    EXPECT_EQ(handler->adjustedDragItems(*view, false, std::string("quoted words")),
        (std::vector<BEDragItem> { { "quoted words", "From the book" } }));
}
