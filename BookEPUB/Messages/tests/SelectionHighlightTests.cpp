#include "BookContentSelectionHighlightController.h"
#include "Location.h"
#include "LocationProviding.h"
#include "OsCurrentValueSubject.h"

#include <gtest/gtest.h>

namespace {

struct HighlightTestLocations : LocationProviding {
    std::shared_ptr<OsCurrentValueSubject<Location>> location = OsCurrentValueSubject<Location>::create(Location(PageLocation(1, 0)));
    std::vector<int64_t> visible { 0 };
    Location currentLocation() const override { return location->value(); }
    OsPublisher<Location> currentLocationPublisher() const override { return location->eraseToAnyPublisher(); }
    std::vector<int64_t> visiblePageOffsets() const override { return visible; }
};

SelectionInfo highlightTestSelection(int64_t ordinal, int64_t page, SelectionInfo::PresentationLifecycle lifecycle, std::string identifier)
{
    return SelectionInfo("/6/4!/4/2,/1:0,/1:5", ordinal, page, std::nullopt, lifecycle, identifier);
}

Location highlightTestRequest(int64_t ordinal, int64_t page)
{
    return Location::withOrdinal(ordinal, page, std::nullopt, std::nullopt, std::string("/6/4!/4/2"));
}

}

TEST(BookContentSelectionHighlightController, DropsTransientEntriesOnceTheirPageLeavesTheScreen)
{
    auto locations = std::make_shared<HighlightTestLocations>();
    auto controller = BookContentSelectionHighlightController::create(locations);
    std::vector<std::map<std::string, SelectionInfo>> published;
    auto subscription = controller->currentSelectionsPublisher().sink([&](auto const& value) { published.push_back(value); });
    ASSERT_EQ(published.size(), 1u);

    using Lifecycle = SelectionInfo::PresentationLifecycle;
    controller->add(highlightTestSelection(2, 5, Lifecycle::transient, "search"));
    controller->add(highlightTestSelection(2, 6, Lifecycle::transient, "other"));
    controller->add(highlightTestSelection(3, 0, Lifecycle::clientManaged, "lookup"));
    ASSERT_EQ(published.size(), 4u);

    // Updates that still carry the move's request remove nothing.
    locations->visible = { 9 };
    locations->location->send(highlightTestRequest(2, 5));
    EXPECT_EQ(published.size(), 4u);

    // A two-page spread showing pages 5 and 6 of document 2 keeps both.
    locations->visible = { 5, 6 };
    locations->location->send(Location(PageLocation(2, 5)));
    EXPECT_EQ(controller->currentSelections().size(), 3u);
    EXPECT_EQ(published.size(), 4u);

    // A turn that shows neither page removes both in one publication; the client entry stays.
    locations->visible = { 7, 8 };
    locations->location->send(Location(PageLocation(2, 7)));
    EXPECT_EQ(published.size(), 5u);
    EXPECT_EQ(controller->currentSelections().size(), 1u);
    EXPECT_TRUE(controller->currentSelections().contains("lookup"));

    // Same page offsets in another document do not keep a transient entry.
    controller->add(highlightTestSelection(4, 7, Lifecycle::transient, "search"));
    locations->location->send(Location(PageLocation(2, 7)));
    EXPECT_FALSE(controller->currentSelections().contains("search"));

    auto count = published.size();
    controller->removeSelection("missing");
    EXPECT_EQ(published.size(), count);
    controller->removeSelection("lookup");
    EXPECT_TRUE(controller->currentSelections().empty());

    // Without its provider the controller removes nothing.
    controller->add(highlightTestSelection(4, 7, Lifecycle::transient, "search"));
    auto weakProvider = std::weak_ptr<HighlightTestLocations>(locations);
    auto subject = locations->location;
    locations.reset();
    ASSERT_TRUE(weakProvider.expired());
    subject->send(Location(PageLocation(9, 9)));
    EXPECT_TRUE(controller->currentSelections().contains("search"));
}

TEST(SelectionInfo, ComparesEverythingAndTellsAnAbsentFromAnEmptyRectangleList)
{
    SelectionInfo absent("c", 1, 2, std::nullopt, SelectionInfo::PresentationLifecycle::transient, "id");
    SelectionInfo empty("c", 1, 2, std::vector<OsRect> {}, SelectionInfo::PresentationLifecycle::transient, "id");
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent, SelectionInfo("c", 1, 2, std::nullopt, SelectionInfo::PresentationLifecycle::transient, "id"));
    SelectionInfo generated("c", 1, 2, std::nullopt, SelectionInfo::PresentationLifecycle::clientManaged);
    EXPECT_EQ(generated.identifier().size(), 36u);
    EXPECT_EQ(generated.identifier().find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(absent.description(),
        "SelectionInfo(\n    cfiLocation: c\n    documentOrdinal: 1\n    pageOffset: 2\n    selectionRects: nil\n    lifecycle: transient\n"
        "    identifier: id\n)");
    EXPECT_EQ(SelectionInfoPresentationLifecycleFromRawValue("clientManaged"), SelectionInfo::PresentationLifecycle::clientManaged);
    EXPECT_EQ(SelectionInfoPresentationLifecycleFromRawValue("Transient"), std::nullopt);
}
