// A web view in a window: its snapshot in pictures of the screen, its live
// widget placed at its frame in the window on the display.
#include "OsScreenDriver.h"
#include "OsTapGestureRecognizer.h"
#include "OsTestScreen.h"
#include "OsWebTestSupport.h"
#include "OsWindow.h"

#include <gtk/gtk.h>

namespace {
std::string const osWebScreenPage = "<html><body style=\"margin:0;background:#0080ff\"></body></html>";
}

TEST(OsWebViewScreen, PicturesShowThePageAtTheViewsFrame)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    auto window = OsWindow::create({ 0, 0, 400, 300 });
    window->setBackgroundColor(OsColor::whiteColor());
    window->makeKeyAndVisible();
    OsWebTestView t;
    t.book->files["colour.html"] = { osWebScreenPage, "text/html" };
    ASSERT_TRUE(t.make(OsRect(50, 40, 200, 100)));
    window->addSubview(t.view);
    ASSERT_TRUE(t.load("folira://book/colour.html"));

    auto picture = OsTestScreen::picture();
    auto blue = OsColor::colorWithRGBA(0, 128 / 255.0, 1);
    for (OsPoint inside : { OsPoint { 52, 42 }, OsPoint { 150, 90 }, OsPoint { 247, 137 } }) {
        auto actual = OsTestColorAt(picture, inside);
        EXPECT_TRUE(OsTestColorsClose(actual, blue, 0.03)) << inside.x << "," << inside.y << " " << actual.hexString();
    }
    for (OsPoint outside : { OsPoint { 47, 90 }, OsPoint { 150, 37 }, OsPoint { 253, 90 }, OsPoint { 150, 143 } }) {
        auto actual = OsTestColorAt(picture, outside);
        EXPECT_TRUE(OsTestColorsClose(actual, OsColor::whiteColor(), 0.03)) << outside.x << "," << outside.y << " " << actual.hexString();
    }

    // Hidden, the view leaves the picture.
    t.view->setHidden(true);
    picture = OsTestScreen::picture();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { 150, 90 }), OsColor::whiteColor(), 0.03));
}

TEST(OsWebViewScreen, TheWindowPlacesTheLiveWidgetAtTheFrameClippedAndHidden)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    ASSERT_TRUE(OsDisplayWindow::isDisplayAvailable());
    auto window = OsWindow::create({ 0, 0, 400, 300 });
    window->makeKeyAndVisible();
    auto container = OsView::create({ 0, 0, 400, 300 });
    window->addSubview(container);
    OsWebTestView t;
    t.book->files["colour.html"] = { osWebScreenPage, "text/html" };
    ASSERT_TRUE(t.make(OsRect(50, 40, 200, 100)));
    container->addSubview(t.view);
    ASSERT_TRUE(t.load("folira://book/colour.html"));

    ASSERT_TRUE(OsDisplayWindow::open(nullptr));
    void* widget = t.view->contributedNativeWidget();
    ASSERT_NE(widget, nullptr);
    OsDisplayWindow::placeNativeWidgets();
    EXPECT_EQ(OsDisplayWindow::shownRectOfNativeWidget(widget), OsRect(50, 40, 200, 100));

    // Moved with its superview, and cut by a clipping ancestor.
    container->setFrame({ 10, 5, 150, 300 });
    container->setClipsToBounds(true);
    OsDisplayWindow::placeNativeWidgets();
    EXPECT_EQ(OsDisplayWindow::shownRectOfNativeWidget(widget), OsRect(60, 45, 100, 100));

    // Hidden with an ancestor, or pushed out of the clip: not shown.
    container->setHidden(true);
    OsDisplayWindow::placeNativeWidgets();
    EXPECT_FALSE(OsDisplayWindow::shownRectOfNativeWidget(widget));
    container->setHidden(false);
    t.view->setFrame({ 200, 40, 200, 100 });
    OsDisplayWindow::placeNativeWidgets();
    EXPECT_FALSE(OsDisplayWindow::shownRectOfNativeWidget(widget));
    t.view->setFrame({ 0, 0, 100, 100 });
    OsDisplayWindow::placeNativeWidgets();
    EXPECT_EQ(OsDisplayWindow::shownRectOfNativeWidget(widget), OsRect(10, 5, 100, 100));

    // Out of the tree, the view takes its widget back and still works.
    t.view->removeFromSuperview();
    OsDisplayWindow::placeNativeWidgets();
    EXPECT_FALSE(OsDisplayWindow::shownRectOfNativeWidget(widget));
    container->addSubview(t.view);
    OsDisplayWindow::placeNativeWidgets();
    EXPECT_TRUE(OsDisplayWindow::shownRectOfNativeWidget(widget));
    OsDisplayWindow::close();
    std::optional<OsStatus> presented;
    t.view->doAfterNextPresentationUpdate([&](OsStatus status) { presented = status; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return presented.has_value(); }, 30));
    std::optional<OsResult<OsImage>> snapshot;
    t.view->takeSnapshot(std::nullopt, [&](OsResult<OsImage> result) { snapshot = std::move(result); });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return snapshot.has_value(); }, 30));
    ASSERT_TRUE(*snapshot) << snapshot->error().localizedDescription();
    EXPECT_EQ((*snapshot)->pixelWidth(), 100);
}

// A click on a live page in the window reaches the recognisers of the views
// around it, at the point in the window where it happened.
TEST(OsWebViewScreen, AClickOnTheLivePageReachesTheRecognisersAroundIt)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    ASSERT_TRUE(OsDisplayWindow::isDisplayAvailable());
    auto window = OsWindow::create({ 0, 0, 400, 300 });
    window->makeKeyAndVisible();
    auto container = OsView::create({ 0, 0, 400, 300 });
    window->addSubview(container);
    std::vector<OsPoint> taps;
    auto tap = OsTapGestureRecognizer::create();
    tap->addTarget([&](OsGestureRecognizer& recognizer) { taps.push_back(recognizer.locationInView(nullptr)); });
    container->addGestureRecognizer(tap);
    OsWebTestView t;
    t.book->files["colour.html"] = { osWebScreenPage, "text/html" };
    ASSERT_TRUE(t.make(OsRect(50, 40, 200, 100)));
    container->addSubview(t.view);
    ASSERT_TRUE(t.load("folira://book/colour.html"));

    ASSERT_TRUE(OsDisplayWindow::open(nullptr));
    auto* widget = static_cast<GtkWidget*>(t.view->contributedNativeWidget());
    OsDisplayWindow::placeNativeWidgets();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] {
        return gtk_widget_get_realized(widget) && gtk_widget_get_allocated_width(widget) == 200;
    }, 30));

    auto send = [&](GdkEventType type, double x, double y) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
        event->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(widget, event);
        gdk_event_free(event);
    };
    // The widget's own window starts at its allocation when it has one.
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    double originX = gtk_widget_get_has_window(widget) ? 0 : allocation.x;
    double originY = gtk_widget_get_has_window(widget) ? 0 : allocation.y;
    send(GDK_BUTTON_PRESS, originX + 30, originY + 20);
    send(GDK_BUTTON_RELEASE, originX + 30, originY + 20);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !taps.empty(); }, 5));
    EXPECT_NEAR(taps.front().x, 80, 1);
    EXPECT_NEAR(taps.front().y, 60, 1);
    OsDisplayWindow::close();
}
