#include "OsScreenDriver.h"

#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsEventDriver.h"
#include "OsLog.h"
#include "OsRenderer.h"
#include "OsScreen.h"
#include "OsWindow.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace OsScreenDriverDetail {
static OsLog const& log()
{
    static OsLog log("com.kestrane.platform", "Screen");
    return log;
}

static OsResult<std::shared_ptr<OsWindow>> keyWindow()
{
    auto window = OsWindow::keyWindow();
    if (!window)
        return OsError(OsPlatformError::NotFound, "there is no key window");
    return window;
}

static std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
} // namespace OsScreenDriverDetail

OsStatus OsScreenDriver::tapAt(OsPoint point)
{
    auto window = TRY(OsScreenDriverDetail::keyWindow());
    OsEventDriver(window).tap(point);
    return {};
}

OsStatus OsScreenDriver::dragFromTo(OsPoint from, OsPoint to)
{
    auto window = TRY(OsScreenDriverDetail::keyWindow());
    OsEventDriver(window).drag(from, to);
    return {};
}

OsResult<OsKey> OsScreenDriver::keyForName(std::string const& name)
{
    using OsScreenDriverDetail::lowered;
    OsKeyModifierFlags modifiers = OsKeyModifierNone;
    std::string rest = name;
    // Modifiers come first, joined by "+"; a lone "+" is the key itself.
    while (true) {
        auto plus = rest.find('+');
        if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size())
            break;
        std::string modifier = lowered(rest.substr(0, plus));
        if (modifier == "cmd" || modifier == "command" || modifier == "meta" || modifier == "super")
            modifiers |= OsKeyModifierCommand;
        else if (modifier == "ctrl" || modifier == "control")
            modifiers |= OsKeyModifierControl;
        else if (modifier == "alt" || modifier == "option")
            modifiers |= OsKeyModifierAlternate;
        else if (modifier == "shift")
            modifiers |= OsKeyModifierShift;
        else
            return OsError(OsPlatformError::InvalidArgument, "unknown modifier \"" + modifier + "\" in the key \"" + name + "\"");
        rest = rest.substr(plus + 1);
    }
    static std::pair<char const*, char const*> const named[] = {
        { "right", OsKeyInputRightArrow }, { "left", OsKeyInputLeftArrow }, { "up", OsKeyInputUpArrow },
        { "down", OsKeyInputDownArrow }, { "escape", OsKeyInputEscape }, { "esc", OsKeyInputEscape },
        { "pageup", OsKeyInputPageUp }, { "pagedown", OsKeyInputPageDown }, { "home", OsKeyInputHome },
        { "end", OsKeyInputEnd }, { "backspace", OsKeyInputDelete }, { "delete", OsKeyInputDelete },
        { "return", "\r" }, { "enter", "\r" }, { "tab", "\t" }, { "space", " " },
    };
    std::string key = lowered(rest);
    for (auto const& [keyName, input] : named) {
        if (key == keyName)
            return OsKey::forInput(input, modifiers);
    }
    if (rest.size() == 1 || (rest.size() > 1 && (static_cast<unsigned char>(rest[0]) & 0x80) && rest.size() <= 4)) {
        OsKey result = OsKey::forInput(key, modifiers);
        if (modifiers & OsKeyModifierShift)
            result.characters = rest.size() == 1 ? std::string(1, char(std::toupper(static_cast<unsigned char>(rest[0])))) : rest;
        return result;
    }
    return OsError(OsPlatformError::InvalidArgument, "unknown key \"" + name + "\"");
}

OsStatus OsScreenDriver::pressKey(std::string const& name)
{
    auto key = TRY(keyForName(name));
    auto window = TRY(OsScreenDriverDetail::keyWindow());
    OsEventDriver(window).pressKey(key);
    return {};
}

OsResult<OsImage> OsScreenDriver::screenshot(double scale)
{
    auto window = TRY(OsScreenDriverDetail::keyWindow());
    auto image = OsRenderer::imageOfWindow(*window, scale);
    if (image.isEmpty())
        return OsError(OsPlatformError::InvalidArgument, "the key window has no size");
    return image;
}

void OsScreenDriver::updateContributedSnapshots(std::function<void()> done)
{
    std::vector<std::shared_ptr<OsView>> views;
    std::function<void(OsView&)> collect = [&](OsView& view) {
        if (view.isHidden())
            return;
        if (view.contributedNativeWidget() || view.contributedSnapshot())
            views.push_back(view.sharedAs<OsView>());
        for (auto const& subview : view.subviews())
            collect(*subview);
    };
    if (auto window = OsWindow::keyWindow())
        collect(*window);
    if (views.empty()) {
        if (done)
            OsDispatchQueue::main()->async(std::move(done));
        return;
    }
    auto remaining = std::make_shared<size_t>(views.size());
    auto shared = std::make_shared<std::function<void()>>(std::move(done));
    for (auto const& view : views) {
        view->updateContributedSnapshot([remaining, shared] {
            if (--*remaining == 0 && *shared)
                (*shared)();
        });
    }
}

OsStatus OsScreenDriver::writeScreenshot(std::string const& path, double scale)
{
    auto image = TRY(screenshot(scale));
    return image.writePNGToFile(path);
}

namespace OsDisplayWindowDetail {
// A native widget shown in the window, inside a box of its own (an overlay
// above the drawn tree) that clips it to the visible part of its view.
struct PlacedWidget {
    std::weak_ptr<OsView> view;
    GtkWidget* widget { nullptr };
    GtkWidget* clip { nullptr };
    std::optional<OsRect> shown;
};

struct State {
    GtkWidget* window { nullptr };
    GtkWidget* layers { nullptr };
    GtkWidget* area { nullptr };
    std::vector<PlacedWidget> placed;
    std::function<void()> onClose;
    uint64_t drawnGeneration { 0 };
    std::shared_ptr<OsTouch> touch;
    std::unique_ptr<OsEventDriver> driver;
    int width { 0 };
    int height { 0 };
};

static State& state()
{
    static State state;
    return state;
}

static OsEventDriver* driverForKeyWindow()
{
    auto window = OsWindow::keyWindow();
    auto& s = state();
    if (!window) {
        s.driver.reset();
        return nullptr;
    }
    if (!s.driver || s.driver->window() != window) {
        s.driver = std::make_unique<OsEventDriver>(window, OsTouchType::Direct);
        s.touch.reset();
    }
    return s.driver.get();
}

struct Placement {
    std::shared_ptr<OsView> view;
    GtkWidget* widget { nullptr };
    OsRect frame;
    OsRect visible;
};

// Views with a native widget, front to back in tree order, with their frame
// in the window and the part of it that clipping ancestors leave visible.
static void collectPlacements(OsView& view, OsRect clip, std::vector<Placement>& out)
{
    if (view.isHidden() || view.presentationAlpha() <= 0.01)
        return;
    OsRect frame = view.convertRectToView(view.bounds(), nullptr);
    if (auto* widget = static_cast<GtkWidget*>(view.contributedNativeWidget()))
        out.push_back({ view.sharedAs<OsView>(), widget, frame, frame.intersection(clip) });
    OsRect inner = view.clipsToBounds() ? clip.intersection(frame) : clip;
    for (auto const& subview : std::vector<std::shared_ptr<OsView>>(view.subviews()))
        collectPlacements(*subview, inner, out);
}

static void followPointerOf(GtkWidget* widget);
static void stopFollowingPointerOf(GtkWidget* widget);

static void release(PlacedWidget& entry)
{
    if (auto view = entry.view.lock()) {
        // A widget whose view went may be gone already; its handlers went with it.
        stopFollowingPointerOf(entry.widget);
        if (gtk_widget_get_parent(entry.widget) == entry.clip)
            gtk_container_remove(GTK_CONTAINER(entry.clip), entry.widget);
        view->contributedNativeWidgetWasReleased();
    }
    gtk_widget_destroy(entry.clip);
}

static void placeWidgets()
{
    auto& s = state();
    if (!s.layers)
        return;
    std::vector<Placement> placements;
    auto window = OsWindow::keyWindow();
    if (window && !window->isHidden())
        collectPlacements(*window, { 0, 0, double(s.width), double(s.height) }, placements);
    // Widgets whose view went away, left the tree or gave up its widget.
    for (auto& entry : s.placed) {
        auto view = entry.view.lock();
        bool kept = view && std::any_of(placements.begin(), placements.end(), [&](Placement const& p) {
            return p.view == view && p.widget == entry.widget;
        });
        if (!kept) {
            release(entry);
            entry.clip = nullptr;
        }
    }
    std::erase_if(s.placed, [](PlacedWidget const& entry) { return !entry.clip; });
    for (auto const& placement : placements) {
        auto it = std::find_if(s.placed.begin(), s.placed.end(), [&](PlacedWidget const& entry) { return entry.widget == placement.widget; });
        if (it == s.placed.end()) {
            PlacedWidget entry { placement.view, placement.widget, gtk_fixed_new(), std::nullopt };
            // A window of its own clips the widget to the box.
            gtk_widget_set_has_window(entry.clip, true);
            gtk_widget_set_halign(entry.clip, GTK_ALIGN_START);
            gtk_widget_set_valign(entry.clip, GTK_ALIGN_START);
            gtk_overlay_add_overlay(GTK_OVERLAY(s.layers), entry.clip);
            g_object_ref(entry.widget);
            if (GtkWidget* parent = gtk_widget_get_parent(entry.widget))
                gtk_container_remove(GTK_CONTAINER(parent), entry.widget);
            gtk_fixed_put(GTK_FIXED(entry.clip), entry.widget, 0, 0);
            g_object_unref(entry.widget);
            gtk_widget_show(entry.widget);
            followPointerOf(entry.widget);
            s.placed.push_back(entry);
            it = s.placed.end() - 1;
        }
        OsRect visible = placement.visible;
        if (visible.isNull() || visible.isEmpty()) {
            gtk_widget_hide(it->clip);
            it->shown.reset();
            continue;
        }
        OsRect box = visible.integral();
        OsRect frame = placement.frame;
        gtk_widget_set_margin_start(it->clip, std::max(0, int(box.minX())));
        gtk_widget_set_margin_top(it->clip, std::max(0, int(box.minY())));
        gtk_widget_set_size_request(it->clip, int(box.width()), int(box.height()));
        gtk_fixed_move(GTK_FIXED(it->clip), it->widget, int(std::lround(frame.minX() - box.minX())), int(std::lround(frame.minY() - box.minY())));
        gtk_widget_set_size_request(it->widget, std::max(1, int(std::lround(frame.width()))), std::max(1, int(std::lround(frame.height()))));
        gtk_widget_show(it->clip);
        it->shown = visible;
    }
}

static void releaseAllWidgets()
{
    auto& s = state();
    for (auto& entry : s.placed)
        release(entry);
    s.placed.clear();
}

static gboolean draw(GtkWidget* widget, cairo_t* cr, gpointer)
{
    auto& s = state();
    s.drawnGeneration = OsRenderer::displayGeneration();
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    auto window = OsWindow::keyWindow();
    if (!window) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        return true;
    }
    // The same renderer as pictures: draw to an image at the widget's
    // scale, then show it.
    int scale = gtk_widget_get_scale_factor(widget);
    auto image = OsRenderer::imageOfWindow(*window, scale);
    if (image.isEmpty())
        return true;
    auto const& bitmap = *image.bitmap();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<uint8_t*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32,
        bitmap.width, bitmap.height, bitmap.stride);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_surface_destroy(surface);
    return true;
}

static gboolean tick(GtkWidget* widget, GdkFrameClock*, gpointer)
{
    auto& s = state();
    placeWidgets();
    if (OsRenderer::displayGeneration() != s.drawnGeneration || OsRenderer::wantsContinuousRedraw())
        gtk_widget_queue_draw(widget);
    return G_SOURCE_CONTINUE;
}

static void pointerDown(OsPoint point)
{
    auto& s = state();
    if (auto* driver = driverForKeyWindow()) {
        if (s.touch)
            driver->touchCancel(s.touch);
        s.touch = driver->touchDown(point);
    }
}

static bool pointerMoved(OsPoint point, bool buttonHeld)
{
    auto& s = state();
    auto* driver = driverForKeyWindow();
    if (!driver)
        return false;
    if (s.touch && buttonHeld)
        driver->touchMove(s.touch, point);
    else if (!s.touch)
        driver->hover(point);
    return true;
}

static void pointerUp(OsPoint point)
{
    auto& s = state();
    if (auto* driver = driverForKeyWindow(); driver && s.touch) {
        driver->touchMove(s.touch, point, 0);
        driver->touchUp(s.touch);
    }
    s.touch.reset();
}

static gboolean buttonPress(GtkWidget*, GdkEventButton* event, gpointer)
{
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
        return false;
    pointerDown({ event->x, event->y });
    return true;
}

static gboolean motion(GtkWidget*, GdkEventMotion* event, gpointer)
{
    return pointerMoved({ event->x, event->y }, event->state & GDK_BUTTON1_MASK);
}

static gboolean buttonRelease(GtkWidget*, GdkEventButton* event, gpointer)
{
    if (event->button != 1)
        return false;
    pointerUp({ event->x, event->y });
    return true;
}

// A native widget (a live web page) takes the pointer before the drawn tree
// can see it. Its events also go through the window's touch pipeline, so the
// recognisers of the views around the page (a tap in its middle, a drag that
// turns it) see a click or a drag on the page as they would a touch; the
// widget still gets every event for its own links and selection.
static std::optional<OsPoint> pointInArea(GtkWidget* widget, GdkWindow* eventWindow, double x, double y)
{
    auto& s = state();
    if (!s.area)
        return std::nullopt;
    // Events may come from a window inside the widget's own.
    GdkWindow* widgetWindow = gtk_widget_get_window(widget);
    GdkWindow* w = eventWindow;
    for (; w && w != widgetWindow; w = gdk_window_get_parent(w)) {
        int ox = 0, oy = 0;
        gdk_window_get_position(w, &ox, &oy);
        x += ox;
        y += oy;
    }
    if (!w)
        return std::nullopt;
    // Window coordinates start at the allocation's origin only for widgets
    // with a window of their own.
    if (!gtk_widget_get_has_window(widget)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        x -= allocation.x;
        y -= allocation.y;
    }
    int ax = 0, ay = 0;
    if (!gtk_widget_translate_coordinates(widget, s.area, int(std::floor(x)), int(std::floor(y)), &ax, &ay))
        return std::nullopt;
    return OsPoint { ax + (x - std::floor(x)), ay + (y - std::floor(y)) };
}

static gboolean widgetButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer)
{
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
        if (auto point = pointInArea(widget, event->window, event->x, event->y))
            pointerDown(*point);
    }
    return false;
}

static gboolean widgetMotion(GtkWidget* widget, GdkEventMotion* event, gpointer)
{
    if (auto point = pointInArea(widget, event->window, event->x, event->y))
        pointerMoved(*point, event->state & GDK_BUTTON1_MASK);
    return false;
}

static gboolean widgetButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer)
{
    if (event->button == 1 && state().touch) {
        auto point = pointInArea(widget, event->window, event->x, event->y);
        pointerUp(point.value_or(OsPoint { event->x, event->y }));
    }
    return false;
}

static void stopFollowingPointerOf(GtkWidget* widget)
{
    g_signal_handlers_disconnect_by_data(widget, &state());
}

static void followPointerOf(GtkWidget* widget)
{
    stopFollowingPointerOf(widget);
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(widgetButtonPress), &state());
    g_signal_connect(widget, "button-release-event", G_CALLBACK(widgetButtonRelease), &state());
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(widgetMotion), &state());
}

static gboolean scroll(GtkWidget*, GdkEventScroll* event, gpointer)
{
    auto* driver = driverForKeyWindow();
    if (!driver)
        return false;
    double dx = 0, dy = 0;
    switch (event->direction) {
    case GDK_SCROLL_UP: dy = -1; break;
    case GDK_SCROLL_DOWN: dy = 1; break;
    case GDK_SCROLL_LEFT: dx = -1; break;
    case GDK_SCROLL_RIGHT: dx = 1; break;
    case GDK_SCROLL_SMOOTH: gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy); break;
    }
    // One wheel step moves the content by a line of text.
    driver->scroll({ event->x, event->y }, { dx * 40, dy * 40 });
    return true;
}

static std::optional<OsKey> keyFromEvent(GdkEventKey* event)
{
    OsKeyModifierFlags modifiers = OsKeyModifierNone;
    if (event->state & GDK_SHIFT_MASK)
        modifiers |= OsKeyModifierShift;
    if (event->state & GDK_CONTROL_MASK)
        modifiers |= OsKeyModifierControl;
    if (event->state & GDK_MOD1_MASK)
        modifiers |= OsKeyModifierAlternate;
    if (event->state & (GDK_SUPER_MASK | GDK_META_MASK))
        modifiers |= OsKeyModifierCommand;
    char const* input = nullptr;
    switch (event->keyval) {
    case GDK_KEY_Right: input = OsKeyInputRightArrow; break;
    case GDK_KEY_Left: input = OsKeyInputLeftArrow; break;
    case GDK_KEY_Up: input = OsKeyInputUpArrow; break;
    case GDK_KEY_Down: input = OsKeyInputDownArrow; break;
    case GDK_KEY_Escape: input = OsKeyInputEscape; break;
    case GDK_KEY_Page_Up: input = OsKeyInputPageUp; break;
    case GDK_KEY_Page_Down: input = OsKeyInputPageDown; break;
    case GDK_KEY_Home: input = OsKeyInputHome; break;
    case GDK_KEY_End: input = OsKeyInputEnd; break;
    case GDK_KEY_BackSpace: input = OsKeyInputDelete; break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: input = "\r"; break;
    case GDK_KEY_Tab: input = "\t"; break;
    default: break;
    }
    if (input)
        return OsKey::forInput(input, modifiers);
    guint32 unicode = gdk_keyval_to_unicode(gdk_keyval_to_lower(event->keyval));
    if (!unicode)
        return std::nullopt; // a modifier on its own
    char buffer[8] = {};
    g_unichar_to_utf8(unicode, buffer);
    OsKey key = OsKey::forInput(buffer, modifiers);
    guint32 typed = gdk_keyval_to_unicode(event->keyval);
    if (typed) {
        char typedBuffer[8] = {};
        g_unichar_to_utf8(typed, typedBuffer);
        key.characters = typedBuffer;
    }
    return key;
}

static gboolean keyPress(GtkWidget*, GdkEventKey* event, gpointer)
{
    auto key = keyFromEvent(event);
    auto* driver = driverForKeyWindow();
    if (!key || !driver)
        return false;
    driver->pressKey(*key);
    return true;
}

static void sizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer)
{
    auto& s = state();
    if (allocation->width == s.width && allocation->height == s.height)
        return;
    s.width = allocation->width;
    s.height = allocation->height;
    if (auto window = OsWindow::keyWindow())
        window->transitionToSize({ double(s.width), double(s.height) });
}

static gboolean deleteEvent(GtkWidget*, GdkEvent*, gpointer)
{
    auto& s = state();
    OsScreenDriverDetail::log().notice("The window was closed");
    auto onClose = std::move(s.onClose);
    s.onClose = nullptr;
    OsDisplayWindow::close();
    if (onClose)
        onClose();
    return true;
}
} // namespace OsDisplayWindowDetail

bool OsDisplayWindow::isDisplayAvailable()
{
    static bool const available = [] {
        if (!g_getenv("DISPLAY") && !g_getenv("WAYLAND_DISPLAY"))
            return false;
        return bool(gtk_init_check(nullptr, nullptr));
    }();
    return available;
}

bool OsDisplayWindow::open(std::function<void()> onClose)
{
    using namespace OsDisplayWindowDetail;
    if (isOpen() || !isDisplayAvailable())
        return false;
    auto& s = state();
    s.onClose = std::move(onClose);
    OsRect screen = OsScreen::mainScreen()->bounds();
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(s.window), "Folira");
    // The tree is drawn on one area; native widgets go in boxes above it.
    s.layers = gtk_overlay_new();
    s.area = gtk_drawing_area_new();
    gtk_widget_set_size_request(s.area, int(screen.width()), int(screen.height()));
    gtk_widget_set_can_focus(s.area, true);
    gtk_widget_add_events(s.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK
            | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK);
    gtk_container_add(GTK_CONTAINER(s.layers), s.area);
    gtk_container_add(GTK_CONTAINER(s.window), s.layers);
    g_signal_connect(s.area, "draw", G_CALLBACK(draw), nullptr);
    g_signal_connect(s.area, "button-press-event", G_CALLBACK(buttonPress), nullptr);
    g_signal_connect(s.area, "button-release-event", G_CALLBACK(buttonRelease), nullptr);
    g_signal_connect(s.area, "motion-notify-event", G_CALLBACK(motion), nullptr);
    g_signal_connect(s.area, "scroll-event", G_CALLBACK(scroll), nullptr);
    g_signal_connect(s.window, "key-press-event", G_CALLBACK(keyPress), nullptr);
    g_signal_connect(s.area, "size-allocate", G_CALLBACK(sizeAllocate), nullptr);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(deleteEvent), nullptr);
    gtk_widget_add_tick_callback(s.area, tick, nullptr, nullptr);
    s.width = int(screen.width());
    s.height = int(screen.height());
    gtk_widget_show_all(s.window);
    gtk_widget_grab_focus(s.area);
    placeWidgets();
    OsScreenDriverDetail::log().info("Opened a window of {}x{} points", int(screen.width()), int(screen.height()));
    return true;
}

void OsDisplayWindow::close()
{
    auto& s = OsDisplayWindowDetail::state();
    if (!s.window)
        return;
    // Native widgets go back to their views before the window goes.
    OsDisplayWindowDetail::releaseAllWidgets();
    GtkWidget* window = s.window;
    s.window = nullptr;
    s.layers = nullptr;
    s.area = nullptr;
    s.driver.reset();
    s.touch.reset();
    gtk_widget_destroy(window);
}

bool OsDisplayWindow::isOpen()
{
    return OsDisplayWindowDetail::state().window != nullptr;
}

void OsDisplayWindow::placeNativeWidgets()
{
    OsDisplayWindowDetail::placeWidgets();
}

std::optional<OsRect> OsDisplayWindow::shownRectOfNativeWidget(void* widget)
{
    for (auto const& entry : OsDisplayWindowDetail::state().placed) {
        if (entry.widget == widget && gtk_widget_get_visible(entry.clip) && gtk_widget_get_parent(entry.widget) == entry.clip)
            return entry.shown;
    }
    return std::nullopt;
}
