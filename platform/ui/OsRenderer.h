#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsImage.h"
#include "OsResult.h"
#include "OsTraitCollection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OsGraphicsContext;
class OsLayer;
class OsView;
class OsWindow;

// The one renderer of the screen: draws a view tree (layers, controls,
// text, images, contributed pictures of web views) with cairo, for the
// window, for PNG pictures and for view snapshots alike.
class OsRenderer {
public:
    // Draws the view and its subviews with the view's bounds at the
    // context's current origin (the view's frame origin and transform are
    // not applied; its opacity, shadow and mask are).
    static void drawView(OsView&, OsGraphicsContext&);
    // Draws a layer that belongs to no view, at its frame.
    static void drawLayer(OsLayer&, OsGraphicsContext&, OsTraitCollection const& = {});

    // A picture of the view (of rect, in its bounds coordinates); scale 0
    // is the screen's. Transparent where nothing is drawn.
    static OsImage imageOfView(OsView&, std::optional<OsRect> rect = std::nullopt, double scale = 0);
    // The window as a person sees it: opaque, over the system background.
    static OsImage imageOfWindow(OsWindow&, double scale = 1);
    // The key window's picture written as PNG. NotFound without a key window.
    static OsStatus writeKeyWindowPNG(std::string const& path, double scale = 1);

    // Bumped by every change that alters what the screen shows; the window
    // redraws when it moves.
    static uint64_t displayGeneration();
    static void noteDisplayChanged();
    // Animated content (activity indicators) asks for a redraw every frame.
    static void beginContinuousRedraw();
    static void endContinuousRedraw();
    static bool wantsContinuousRedraw();

    // A colour resolved against the traits of what is being drawn now
    // (light outside a drawing pass).
    static OsColor resolvedColor(OsColor const&);
    static OsTraitCollection const& currentTraitCollection();

    // Tells the renderer which views draw nothing of their own (no drawRect,
    // no contributed picture: only their layer's background and their
    // subviews). Such a view's opacity can be applied to its one fill or its
    // one subview instead of compositing it through a surface of its own.
    // The toolkit that makes such views installs the test; without one every
    // view is taken to draw.
    using ContentlessViewTest = bool (*)(OsView const&);
    static void setContentlessViewTest(ContentlessViewTest);
};
