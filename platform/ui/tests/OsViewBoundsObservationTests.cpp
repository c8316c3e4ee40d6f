#include "OsViewBoundsObservation.h"

#include "OsView.h"

#include <gtest/gtest.h>

TEST(OsViewBoundsObservation, ReportsEachChangeUntilItEndsOrTheViewGoes)
{
    auto view = OsView::create({ 0, 0, 100, 50 });
    std::vector<std::pair<OsRect, OsRect>> seen; // old, new
    auto observation = OsViewBoundsObservation::observe(view, [&](OsView& v, OsRect old) { seen.push_back({ old, v.bounds() }); });
    ASSERT_TRUE(observation);
    EXPECT_TRUE(seen.empty()) << "no report of the starting value";

    view->setFrame({ 10, 10, 100, 50 }); // moved only: the bounds stay
    view->setCenter({ 5, 5 });
    EXPECT_TRUE(seen.empty());
    view->setFrame({ 0, 0, 200, 50 });
    view->setBounds({ 0, 30, 200, 50 }); // a scrolled origin is a change too
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(OsRect(0, 0, 100, 50), OsRect(0, 0, 200, 50)));
    EXPECT_EQ(seen[1], std::make_pair(OsRect(0, 0, 200, 50), OsRect(0, 30, 200, 50)));

    // A second observer, and one that ends another from its handler.
    int second = 0;
    std::shared_ptr<OsViewBoundsObservation> other;
    other = OsViewBoundsObservation::observe(view, [&](OsView&, OsRect) {
        ++second;
        observation->invalidate();
    });
    view->setFrame({ 0, 0, 300, 50 });
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(observation->isValid());
    size_t before = seen.size();
    view->setFrame({ 0, 0, 310, 50 });
    EXPECT_EQ(seen.size(), before) << "an ended observation is silent";
    EXPECT_EQ(second, 2);

    // Dropping the token ends it; so does the view going.
    other.reset();
    view->setFrame({ 0, 0, 320, 50 });
    EXPECT_EQ(second, 2);
    auto last = OsViewBoundsObservation::observe(view, [](OsView&, OsRect) { });
    view.reset();
    EXPECT_FALSE(last->isValid());
    last->invalidate();
}
