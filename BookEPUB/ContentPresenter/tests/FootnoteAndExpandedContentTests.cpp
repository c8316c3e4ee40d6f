#include "ContentPresenterTestSupport.h"

#include "ExpandedContentPresenter.h"
#include "FootnotePresenter.h"
#include "OsAlertController.h"

#include <gtest/gtest.h>

namespace {

// The reader's presenter as the footnote and expanded-content routers reach it.
struct TPViewerHost : FootnoteEventHandling, ExpandedContentEventHandling {
    std::vector<std::string> calls;
    bool internalAnswer { false };
    void presentAlertController(std::shared_ptr<OsAlertController> const& alert, std::function<void()> completion) override
    {
        calls.push_back("alert:" + alert->title());
        if (completion)
            completion();
    }
    void handleTableOfContentsRequest(OsURL const& url) override { calls.push_back("toc:" + url.absoluteString()); }
    bool handleInternalLoadRequest(OsURL const& url) override
    {
        calls.push_back("internal:" + url.absoluteString());
        return internalAnswer;
    }
    void handleExternalLoadRequest(OsURL const& url, bool) override { calls.push_back("external:" + url.absoluteString()); }
    void handleUserRequestForFrameToLoadExternalURL(OsURL const& url, std::function<void(bool)> completion) override
    {
        calls.push_back("frame:" + url.absoluteString());
        completion(true);
    }
    void footnoteViewDidFinishLoad(std::shared_ptr<OsViewController> const&) override { calls.push_back("finished"); }
    void footnoteViewDidDisappear(std::shared_ptr<OsViewController> const&) override { calls.push_back("disappeared"); }
};

} // namespace

TEST(FootnotePresenter, LinksInAFootnoteAreDecidedForTheBookAndAlertsCarryItsTitle)
{
    auto host = std::make_shared<TPViewerHost>();
    std::shared_ptr<BookEntityType const> book = tpBook();
    auto presenter = FootnotePresenter::create(book, FootnoteRouter::create(host));
    auto viewer = OsViewController::create();

    EXPECT_FALSE(presenter->footnoteViewControllerHandleInternalLoadRequest(viewer, *OsURL::parse("folira://tp-book/toc.xhtml")));
    host->internalAnswer = true;
    EXPECT_TRUE(presenter->footnoteViewControllerHandleInternalLoadRequest(viewer, *OsURL::parse("folira://tp-book/ch2.xhtml")));
    presenter->footnoteViewControllerHandleInternalLoadRequestForNewWindow(viewer, *OsURL::parse("folira://tp-book/ch3.xhtml"));
    auto alert = OsAlertController::create(std::string("From the page"), std::string("Hello"), OsAlertControllerStyle::Alert);
    presenter->footnoteViewControllerPresent(viewer, alert, {});
    presenter->footnoteViewDidFinishLoad(viewer);
    presenter->footnoteViewDidDisappear(viewer);
    EXPECT_EQ(host->calls, (std::vector<std::string> { "toc:folira://tp-book/toc.xhtml", "internal:folira://tp-book/ch2.xhtml",
                               "internal:folira://tp-book/ch3.xhtml", "alert:Presenter fixture", "finished", "disappeared" }));
}

TEST(FootnotePresenter, WithTheReaderGoneQuestionsAreStillAnsweredAndLinksRefused)
{
    auto presenter = FootnotePresenter::create(tpBook(), FootnoteRouter::create(std::weak_ptr<FootnoteEventHandling>()));
    auto viewer = OsViewController::create();
    std::optional<bool> allowed;
    int alertsAnswered = 0;
    presenter->footnoteViewControllerHandleUserRequestForFrameToLoadExternalURL(viewer, *OsURL::parse("https://example.com"),
        [&](bool answer) { allowed = answer; });
    presenter->footnoteViewControllerPresent(viewer, OsAlertController::create(std::nullopt, std::nullopt, OsAlertControllerStyle::Alert),
        [&] { ++alertsAnswered; });
    EXPECT_EQ(allowed, false);
    EXPECT_EQ(alertsAnswered, 1);
    EXPECT_FALSE(presenter->footnoteViewControllerHandleInternalLoadRequest(viewer, *OsURL::parse("folira://tp-book/ch2.xhtml")));

    presenter->setRouter(nullptr);
    allowed.reset();
    presenter->footnoteViewControllerHandleUserRequestForFrameToLoadExternalURL(viewer, *OsURL::parse("https://example.com"),
        [&](bool answer) { allowed = answer; });
    EXPECT_EQ(allowed, false);
}

TEST(ExpandedContentPresenter, ContentsLinksGoToTheContentsAndOtherLinksAskTheReader)
{
    auto host = std::make_shared<TPViewerHost>();
    auto presenter = ExpandedContentPresenter::create(tpBook(), ExpandedContentRouter::create(host));
    auto viewer = OsViewController::create();
    EXPECT_FALSE(presenter->expandedContentViewControllerHandleInternalLoadRequest(viewer, *OsURL::parse("folira://tp-book/toc.xhtml")));
    EXPECT_FALSE(presenter->expandedContentViewControllerHandleInternalLoadRequest(viewer, *OsURL::parse("folira://tp-book/ch2.xhtml")));
    std::optional<bool> allowed;
    presenter->expandedContentViewControllerHandleUserRequestForFrameToLoadExternalURL(viewer, *OsURL::parse("https://example.com/x"),
        [&](bool answer) { allowed = answer; });
    EXPECT_EQ(allowed, true);
    EXPECT_EQ(host->calls, (std::vector<std::string> { "toc:folira://tp-book/toc.xhtml", "internal:folira://tp-book/ch2.xhtml",
                               "frame:https://example.com/x" }));

    host.reset(); // the reader went away
    int answered = 0;
    presenter->expandedContentViewControllerPresentAlertController(viewer,
        OsAlertController::create(std::nullopt, std::nullopt, OsAlertControllerStyle::Alert), [&] { ++answered; });
    presenter->expandedContentViewControllerHandleUserRequestForFrameToLoadExternalURL(viewer, *OsURL::parse("https://example.com/x"),
        [&](bool answer) { allowed = answer; });
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(allowed, false);
}
