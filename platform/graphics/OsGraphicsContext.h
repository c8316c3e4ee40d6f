#pragma once

#include "OsAffineTransform.h"
#include "OsBezierPath.h"
#include "OsColor.h"
#include "OsGeometry.h"
#include "OsImage.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;

// How drawn pixels combine with those below; raw values are the platform's.
enum class OsBlendMode : int64_t {
    Normal = 0, Multiply = 1, Screen = 2, Overlay = 3, Darken = 4, Lighten = 5, ColorDodge = 6, ColorBurn = 7,
    SoftLight = 8, HardLight = 9, Difference = 10, Exclusion = 11, Hue = 12, Saturation = 13, Color = 14,
    Luminosity = 15, Clear = 16, Copy = 17, SourceIn = 18, SourceOut = 19, SourceAtop = 20, DestinationOver = 21,
    DestinationIn = 22, DestinationOut = 23, DestinationAtop = 24, XOR = 25, PlusDarker = 26, PlusLighter = 27,
};

// A drawing destination in points: state (transform, clip, colours, alpha,
// blend mode) saved and restored as a stack. Backed by cairo; the renderer
// reaches the cairo context through cairoContext().
class OsGraphicsContext {
public:
    // Draws into an existing cairo context (not owned).
    explicit OsGraphicsContext(cairo_t*);
    ~OsGraphicsContext();
    OsGraphicsContext(OsGraphicsContext const&) = delete;
    OsGraphicsContext& operator=(OsGraphicsContext const&) = delete;

    cairo_t* cairoContext() const { return m_cairo; }

    void saveGState();
    void restoreGState();
    void translateBy(OsFloat x, OsFloat y);
    void scaleBy(OsFloat sx, OsFloat sy);
    void rotateBy(OsFloat angle);
    void concatTransform(OsAffineTransform const&);

    void setFillColor(OsColor const&);
    void setStrokeColor(OsColor const&);
    void setLineWidth(OsFloat);
    void setAlpha(OsFloat);
    void setBlendMode(OsBlendMode);

    void fillRect(OsRect const&);
    void strokeRect(OsRect const&);
    void clearRect(OsRect const&);
    void fillPath(OsBezierPath const&);
    // Uses the path's own line width, cap, join and dash.
    void strokePath(OsBezierPath const&);
    void clipToRect(OsRect const&);
    void clipToPath(OsBezierPath const&);
    // Fills rect with a colour through the image's alpha (a mask).
    void clipToMask(OsRect const&, OsImage const&);

    // Draws the image scaled into rect, honouring orientation, template
    // tinting (tint = the image's own tint, else the given one) and cap
    // insets.
    void drawImage(OsImage const&, OsRect const&, std::optional<OsColor> tint = std::nullopt);
    void drawLinearGradient(std::vector<OsColor> const& colors, std::vector<OsFloat> const& locations, OsPoint start, OsPoint end);
    void drawRadialGradient(std::vector<OsColor> const& colors, std::vector<OsFloat> const& locations, OsPoint center, OsFloat radius);

    // Sets the current cairo path; for the renderer.
    void addPath(OsBezierPath const&);

private:
    cairo_t* m_cairo;
    OsColor m_fill { OsColor::blackColor() };
    OsColor m_stroke { OsColor::blackColor() };
    OsFloat m_alpha { 1 };
    std::vector<std::tuple<OsColor, OsColor, OsFloat>> m_stack;
};

// A bitmap to draw into; image() answers what was drawn so far.
class OsImageContext {
public:
    // Size in points; the bitmap has size * scale pixels. An opaque context
    // starts white, a transparent one clear.
    OsImageContext(OsSize size, double scale = 1, bool opaque = false);
    ~OsImageContext();
    OsGraphicsContext& context() { return *m_context; }
    OsImage image() const;
    OsSize size() const { return m_size; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<OsGraphicsContext> m_context;
    OsSize m_size;
    double m_scale;
};
