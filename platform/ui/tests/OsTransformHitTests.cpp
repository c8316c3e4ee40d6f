#include "OsTestScreen.h"
#include "OsView.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OsTransformHitTestsDetail {
std::shared_ptr<OsWindow> TransformWhiteKeyWindow()
{
    auto window = OsWindow::create({ 0, 0, 400, 300 });
    window->setBackgroundColor(OsColor::whiteColor());
    window->makeKeyAndVisible();
    return window;
}

OsPoint TransformRounded(OsPoint p)
{
    auto r = [](double v) { return std::round(v * 1e6) / 1e6 + 0.0; };
    return { r(p.x), r(p.y) };
}
} // namespace OsTransformHitTestsDetail

using namespace OsTransformHitTestsDetail;

TEST(OsTransformHit, ATurnedViewIsHitAndDrawnWhereItIsTurnedTo)
{
    auto window = TransformWhiteKeyWindow();
    // A 200 x 40 bar centred on (200, 120), turned upright: drawn over
    // x 180...220, y 20...220.
    auto bar = OsView::create({ 100, 100, 200, 40 });
    bar->setBackgroundColor(OsColor::blueColor());
    bar->setTransform(OsAffineTransform::rotation(M_PI / 2));
    int taps = 0;
    bar->addTapAction([&] { ++taps; });
    window->addSubview(bar);

    auto picture = OsTestScreen::picture();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 200, 40 }), OsColor::blueColor(), 0.1));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 120, 120 }), OsColor::whiteColor(), 0.1));

    struct Case {
        OsPoint point;
        int taps;
    };
    Case const cases[] = {
        { { 200, 40 }, 1 },   // drawn there, outside the untransformed frame
        { { 120, 120 }, 1 },  // inside the untransformed frame, not drawn there: no hit
        { { 205, 210 }, 2 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        OsTestScreen::tap(c.point);
        EXPECT_EQ(taps, c.taps);
    }
    EXPECT_EQ(window->hitTest({ 200, 40 }, nullptr), bar);
    EXPECT_EQ(window->hitTest({ 120, 120 }, nullptr), window);
}

TEST(OsTransformHit, ConversionsPassThroughScaleAndTurn)
{
    auto root = OsView::create({ 0, 0, 500, 500 });
    // Doubled about its centre (100, 100): its (0, 0) lands at (50, 50).
    auto scaled = OsView::create({ 50, 50, 100, 100 });
    scaled->setTransform(OsAffineTransform::scale(2, 2));
    auto inner = OsView::create({ 10, 10, 20, 20 });
    root->addSubview(scaled);
    scaled->addSubview(inner);

    EXPECT_EQ(TransformRounded(scaled->convertPointToView({ 0, 0 }, root.get())), (OsPoint { 0, 0 }));
    EXPECT_EQ(TransformRounded(inner->convertPointToView({ 0, 0 }, nullptr)), (OsPoint { 20, 20 }));
    EXPECT_EQ(TransformRounded(inner->convertPointFromView({ 20, 20 }, root.get())), (OsPoint { 0, 0 }));
    EXPECT_EQ(inner->convertRectToView({ 0, 0, 20, 20 }, root.get()), OsRect(20, 20, 40, 40));
    EXPECT_EQ(inner->convertRectFromView({ 20, 20, 40, 40 }, root.get()), OsRect(0, 0, 20, 20));
    // Hit where drawn: (55, 55) is in inner's drawn square, not in its frame.
    EXPECT_EQ(root->hitTest({ 55, 55 }, nullptr), inner);

    // A quarter turn of a sibling: the box around the turned rectangle.
    auto turned = OsView::create({ 300, 300, 100, 50 });
    turned->setTransform(OsAffineTransform::rotation(M_PI / 2));
    root->addSubview(turned);
    OsRect box = turned->convertRectToView(turned->bounds(), root.get());
    EXPECT_NEAR(box.minX(), 325, 1e-9);
    EXPECT_NEAR(box.minY(), 275, 1e-9);
    EXPECT_NEAR(box.width(), 50, 1e-9);
    EXPECT_NEAR(box.height(), 100, 1e-9);
    // From one transformed view to another and back.
    OsPoint there = inner->convertPointToView({ 5, 5 }, turned.get());
    EXPECT_EQ(TransformRounded(turned->convertPointToView(there, inner.get())), (OsPoint { 5, 5 }));
}
