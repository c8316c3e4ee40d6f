#include "BookEntity.h"
#include "BookLayoutModeManager.h"
#include "CornerRectangles.h"
#include "LocationControlling.h"
#include "OsUserDefaults.h"
#include "ReadingAnalyticsEventSubmitting.h"
#include "Stack.h"

#include <gtest/gtest.h>

namespace {

class RecordingAnalytics : public ReadingAnalyticsEventSubmitting {
public:
    void submit(ReadingAnalyticsEvent const& event) override
    {
        if (auto changed = std::get_if<ReadingAnalyticsEvent::LayoutChanged>(&event.event))
            layouts.push_back(changed->layout);
    }
    void setInitial(std::optional<std::string> scroll, BookThemeEntity const*, std::optional<std::string>, std::optional<double>) override
    {
        initialScroll = scroll;
    }
    std::vector<BEBookLayoutMode> layouts;
    std::optional<std::string> initialScroll;
};

std::shared_ptr<BookEntity> layoutModeBook(BookType type, ScrollModeOrientation orientation)
{
    BookEntity::Properties p;
    p.assetID = "asset";
    p.collectionType = type;
    p.scrollModeOrientation = orientation;
    return BookEntity::create(p);
}

}

TEST(BEBookLayoutMode, NamesAndMapping)
{
    struct Case {
        int64_t raw;
        char const* description;
        char const* string;
        bool scroll;
        int64_t sanitized;
        int64_t ltr;
        int64_t rtl;
    };
    Case const cases[] = {
        { 0, "reserved", "reserved", false, 1, 2, 3 },
        { 1, "paged", "paged", false, 1, 2, 3 },
        { 2, "vertical", "vertical-scroll", true, 2, 0, 0 },
        { 3, "horizontal", "horizontal-scroll", true, 3, 0, 0 },
        { 9, "unknown-default", "paged", false, 9, 2, 3 },
    };
    for (auto const& c : cases) {
        auto mode = static_cast<BEBookLayoutMode>(c.raw);
        EXPECT_EQ(descriptionOf(mode), c.description);
        EXPECT_EQ(stringOf(mode), c.string);
        EXPECT_EQ(isScroll(mode), c.scroll);
        EXPECT_EQ(static_cast<int64_t>(sanitized(mode)), c.sanitized);
        EXPECT_EQ(webViewPaginationMode(mode, false), c.ltr) << c.raw;
        EXPECT_EQ(webViewPaginationMode(mode, true), c.rtl) << c.raw;
    }
}

TEST(BookLayoutModeManager, StoresPerKindAndFollowsTheBook)
{
    auto defaults = OsUserDefaults::create("layout-modes");
    auto analytics = std::make_shared<RecordingAnalytics>();
    auto book = layoutModeBook(BookType::reflowable, ScrollModeOrientation::horizontal);
    BookLayoutModeManager manager(book, defaults, analytics);
    EXPECT_EQ(manager.layoutMode(), BEBookLayoutMode::paged);
    EXPECT_EQ(analytics->initialScroll, "false");

    std::vector<BEBookLayoutMode> sent;
    auto subscription = manager.layoutModePublisher().sink([&](BEBookLayoutMode mode) { sent.push_back(mode); });

    // Vertical asked, the book scrolls horizontally: horizontal is read and sent, 2 stays stored.
    manager.update(BEBookLayoutMode::verticalScroll);
    EXPECT_EQ(defaults->integerForKey("RDEpubLayout"), 2);
    EXPECT_EQ(manager.layoutMode(), BEBookLayoutMode::horizontalScroll);
    // The same mode again sends nothing and reports nothing.
    manager.update(BEBookLayoutMode::horizontalScroll);
    // Reserved stores 1 and sends paged.
    manager.update(BEBookLayoutMode::reserved);
    EXPECT_EQ(defaults->integerForKey("RDEpubLayout"), 1);
    EXPECT_EQ(sent, (std::vector { BEBookLayoutMode::paged, BEBookLayoutMode::horizontalScroll, BEBookLayoutMode::paged }));
    EXPECT_EQ(analytics->layouts, (std::vector { BEBookLayoutMode::horizontalScroll, BEBookLayoutMode::paged }));

    // Fixed-layout books keep their own key; rmt shares the reflowable one.
    BookLayoutModeManager fixed(layoutModeBook(BookType::fixedLayout, ScrollModeOrientation::vertical), defaults, nullptr);
    fixed.update(BEBookLayoutMode::verticalScroll);
    EXPECT_EQ(defaults->integerForKey("RDPictureBookLayoutKey"), 2);
    EXPECT_EQ(manager.layoutMode(), BEBookLayoutMode::paged);
    EXPECT_EQ(BookLayoutModeManager::key(BookType::rmt), std::string("RDEpubLayout"));
    EXPECT_EQ(BookLayoutModeManager::key(BookType::pdf), std::string("RDPDFLayout"));

    // The key is shared and editable: what no reader writes reads as paged.
    for (auto value : { OsValue(int64_t(7)), OsValue(int64_t(-1)), OsValue(int64_t(0)), OsValue("vertical") }) {
        defaults->setObject(value, "RDEpubLayout");
        EXPECT_EQ(manager.layoutMode(), BEBookLayoutMode::paged);
    }
}

TEST(LocationMovementAndMessages, ValuesAndNames)
{
    EXPECT_EQ(LocationMovement::chapterStart.count, 0);
    EXPECT_NE(LocationMovement::chapterStart, LocationMovement::chapterBackward);
    EXPECT_NE((LocationMovement { LocationMovement::Direction::forward, LocationMovement::Magnitude::spread, 2 }),
        LocationMovement::spreadForward);
    PageMovementState state;
    EXPECT_TRUE(state.isIdle);
    EXPECT_FALSE(state.isDragging);

    EXPECT_EQ(JSMessageFromName("showAside"), JSMessage::showFootnote);
    EXPECT_EQ(JSMessageFromName("cfiUpdate"), JSMessage::visibleCFIUpdate);
    EXPECT_EQ(JSMessageFromName("TurnPage"), std::nullopt);
    EXPECT_EQ(messageName(JSMessage::readAloud), "readAloudHandler");
}

namespace {

class SpreadLocations : public LocationControlling {
public:
    std::optional<SpreadPaginationEntity> currentSpread() const override { return current; }
    std::optional<SpreadPaginationEntity> destination(SpreadPaginationEntity const&, LocationMovement const& movement) const override
    {
        return movement == LocationMovement::spreadForward ? next : std::nullopt;
    }
    void moveTo(std::string const& cfi, double context) override { moves.emplace_back(cfi, context); }
    void requestedLocationFulfilled(int64_t, int64_t, bool, std::optional<DocumentRelativeRect>) override { }
    std::optional<SpreadPaginationEntity> current;
    std::optional<SpreadPaginationEntity> next;
    std::vector<std::pair<std::string, double>> moves;
};

}

TEST(LocationMovementAndMessages, LocationControllingExtension)
{
    SpreadLocations locations;
    EXPECT_FALSE(locations.canMove(LocationMovement::spreadForward));
    locations.current = SpreadPaginationEntity::initial(PageLocation(1, 0), 1, "k");
    EXPECT_FALSE(locations.canMove(LocationMovement::spreadForward));
    locations.next = SpreadPaginationEntity::initial(PageLocation(1, 1), 1, "k");
    EXPECT_TRUE(locations.canMove(LocationMovement::spreadForward));
    EXPECT_FALSE(locations.canMove(LocationMovement::spreadBackward));
    static_cast<LocationControlling&>(locations).moveTo("epubcfi(/6/4)");
    EXPECT_EQ(locations.moves, (std::vector<std::pair<std::string, double>> { { "epubcfi(/6/4)", 0 } }));
}

TEST(Stack, BoundedPushAndPop)
{
    Stack<std::string> stack(3);
    for (auto value : { "a", "b", "c", "d" })
        stack.push(value);
    EXPECT_EQ(stack.stackContents, (std::vector<std::string> { "d", "c", "b" }));
    EXPECT_EQ(stack.pop(), "d");
    EXPECT_EQ(stack.pop(), "c");
    EXPECT_EQ(stack.pop(), "b");
    EXPECT_EQ(stack.pop(), std::nullopt);
    stack.clear();

    // Contents set past the bound shrink one element per push.
    stack.stackContents = { "1", "2", "3", "4", "5" };
    stack.push("0");
    EXPECT_EQ(stack.stackContents.size(), 5u);
    EXPECT_EQ(stack.stackContents.front(), "0");
    EXPECT_EQ(stack.stackContents.back(), "4");

    Stack<int> unbounded(0);
    for (int i = 0; i < 20; ++i)
        unbounded.push(i);
    EXPECT_EQ(unbounded.stackContents.size(), 20u);
}

TEST(CornerRectangles, FromCornersAndFarCorner)
{
    auto rect = OsRectFromCorners({ 10, 20 }, { 4, 30 });
    EXPECT_EQ(rect.origin, (OsPoint { 10, 20 }));
    EXPECT_EQ(rect.size, (OsSize { -6, 10 }));
    OsRect box { 1, 2, 3, 4 };
    EXPECT_EQ(OsRectFarCorner(box), (OsPoint { 4, 6 }));
    EXPECT_EQ(OsRectFromCorners(box.origin, OsRectFarCorner(box)), box);
}
