#include "BookmarkNotesView.h"
#include "OsDeclDriver.h"
#include "OsDeclGraph.h"

#include <gtest/gtest.h>

TEST(BookmarkNotesView, TheSegmentSwitchesTheListThroughTheBinding)
{
    auto shown = std::make_shared<BookmarkNotesContentType>(BookmarkNotesContentType::notes);
    int authorReads = 0;
    BookmarkNotesView view;
    view.author = [&] {
        ++authorReads;
        return std::string("A. Author");
    };
    view.header = [](std::function<std::string()> details, std::function<std::string()> accessible) {
        return OsDeclText(details()).accessibilityLabel(accessible()).accessibilityIdentifier("Header");
    };
    view.contentsHost = [](BookmarkNotesContentType type) {
        return OsDeclText(type == BookmarkNotesContentType::notes ? "notes list" : "bookmarks list");
    };
    // The reader view's overlay: a write replaces the sheet's content type.
    view.contentType = { [shown] { return *shown; }, [shown](BookmarkNotesContentType type) { *shown = type; } };
    auto graph = OsDeclGraph::create(OsDeclMake<BookmarkNotesView>(view));
    OsDeclDriver driver(graph, { 600, 800 });
    driver.settle();
    EXPECT_TRUE(driver.find("notes list"));
    EXPECT_TRUE(driver.find("A. Author"));
    EXPECT_EQ(authorReads, 2) << "details and accessible details each read the author";

    EXPECT_TRUE(driver.pick("Bookmarks and Highlights", "bookmarks"));
    EXPECT_EQ(*shown, BookmarkNotesContentType::bookmarks);
    graph->setRoot(OsDeclMake<BookmarkNotesView>(view));
    driver.settle();
    EXPECT_TRUE(driver.find("bookmarks list"));
    EXPECT_FALSE(driver.find("notes list"));
}
