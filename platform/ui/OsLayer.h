#pragma once

#include "OsAffineTransform.h"
#include "OsBezierPath.h"
#include "OsColor.h"
#include "OsGeometry.h"
#include "OsGraphicsContext.h"
#include "OsImage.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <vector>

class OsView;

enum class OsCornerCurve : int64_t { Circular = 0, Continuous = 1 };

// How content (an image, a layer's contents) fills a rectangle; raw values
// are the platform's.
enum class OsViewContentMode : int64_t {
    ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Redraw = 3, Center = 4, Top = 5, Bottom = 6, Left = 7,
    Right = 8, TopLeft = 9, TopRight = 10, BottomLeft = 11, BottomRight = 12,
};
// Where content of the size goes in the rect.
OsRect OsRectForContentMode(OsViewContentMode, OsSize content, OsRect const& rect);

// Backdrop materials: what lies below is blurred, saturated and tinted.
enum class OsBlurEffectStyle : int64_t {
    ExtraLight = 0, Light = 1, Dark = 2, Regular = 4, Prominent = 5,
    SystemUltraThinMaterial = 6, SystemThinMaterial = 7, SystemMaterial = 8, SystemThickMaterial = 9, SystemChromeMaterial = 10,
};
struct OsMaterial {
    double blurRadius { 30 };
    double saturation { 1.8 };
    // The backdrop is blurred at this fraction of the resolution.
    double scale { 0.25 };
    OsColor tint { OsColor::dynamicColor(OsColor::colorWithWhite(1, 0.7), OsColor::colorWithWhite(0.11, 0.7)) };
    static OsMaterial forStyle(OsBlurEffectStyle);
    bool operator==(OsMaterial const&) const = default;
};

// What the renderer draws for a view or on its own: a background, a
// border, rounded (optionally continuous) corners, a shadow, opacity, a
// transform about the centre, a mask, clipping, a blend mode, a blur of its
// content, a backdrop material, contents (an image) and sublayers. A view's
// layer takes the view's geometry; its background colour, opacity and
// hidden state are the view's own (setting either side sets both).
class OsLayer : public OsObject {
public:
    static std::shared_ptr<OsLayer> create();
    ~OsLayer() override;

    // The owning view, for a view's layer.
    OsView* view() const { return m_view; }

    // Geometry of a layer that is not a view's (a view's follows the view).
    OsRect frame() const;
    void setFrame(OsRect);
    OsRect bounds() const;

    std::optional<OsColor> backgroundColor() const;
    void setBackgroundColor(std::optional<OsColor>);
    double opacity() const;
    void setOpacity(double);
    bool isHidden() const;
    void setHidden(bool);

    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double);
    std::optional<OsColor> borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<OsColor>);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double);
    OsCornerCurve cornerCurve() const { return m_cornerCurve; }
    void setCornerCurve(OsCornerCurve);
    OsRectCorner maskedCorners() const { return m_maskedCorners; }
    void setMaskedCorners(OsRectCorner);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool);

    std::optional<OsColor> shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<OsColor>);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double);
    OsSize shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(OsSize);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double);
    std::optional<OsBezierPath> const& shadowPath() const { return m_shadowPath; }
    void setShadowPath(std::optional<OsBezierPath>);

    OsAffineTransform transform() const { return m_transform; }
    void setTransform(OsAffineTransform);
    std::shared_ptr<OsLayer> mask() const { return m_mask; }
    void setMask(std::shared_ptr<OsLayer>);
    OsBlendMode blendMode() const { return m_blendMode; }
    void setBlendMode(OsBlendMode);
    // A Gaussian-like blur of everything the layer draws.
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double);
    std::optional<OsMaterial> const& backdropMaterial() const { return m_backdrop; }
    void setBackdropMaterial(std::optional<OsMaterial>);

    std::optional<OsImage> const& contents() const { return m_contents; }
    void setContents(std::optional<OsImage>);
    OsViewContentMode contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(OsViewContentMode);

    // Layers drawn above the owner's own content (and below a view's
    // subviews), in order.
    std::vector<std::shared_ptr<OsLayer>> const& sublayers() const { return m_sublayers; }
    void addSublayer(std::shared_ptr<OsLayer> const&);
    void insertSublayerAtIndex(std::shared_ptr<OsLayer> const&, size_t index);
    void removeFromSuperlayer();
    OsLayer* superlayer() const { return m_superlayer; }

    // The rounded shape of the bounds (the clip, background and border path).
    OsBezierPath shapePath() const;
    // Draws the layer's own content (shape and gradient layers).
    virtual void drawInContext(OsGraphicsContext&, OsRect const& bounds) { }

protected:
    OsLayer() = default;
    void changed();

private:
    friend class OsView;
    OsView* m_view { nullptr };
    OsLayer* m_superlayer { nullptr };
    OsRect m_frame;
    std::optional<OsColor> m_backgroundColor;
    double m_opacity { 1 };
    bool m_hidden { false };
    double m_borderWidth { 0 };
    std::optional<OsColor> m_borderColor;
    double m_cornerRadius { 0 };
    OsCornerCurve m_cornerCurve { OsCornerCurve::Circular };
    OsRectCorner m_maskedCorners { OsRectCornerAll };
    bool m_masksToBounds { false };
    std::optional<OsColor> m_shadowColor { OsColor::blackColor() };
    double m_shadowOpacity { 0 };
    OsSize m_shadowOffset { 0, -3 };
    double m_shadowRadius { 3 };
    std::optional<OsBezierPath> m_shadowPath;
    OsAffineTransform m_transform;
    std::shared_ptr<OsLayer> m_mask;
    OsBlendMode m_blendMode { OsBlendMode::Normal };
    double m_blurRadius { 0 };
    std::optional<OsMaterial> m_backdrop;
    std::optional<OsImage> m_contents;
    OsViewContentMode m_contentsGravity { OsViewContentMode::ScaleToFill };
    std::vector<std::shared_ptr<OsLayer>> m_sublayers;
};

// A layer that fills and strokes a path (in its own coordinates).
class OsShapeLayer : public OsLayer {
public:
    static std::shared_ptr<OsShapeLayer> create();
    std::optional<OsBezierPath> path;
    std::optional<OsColor> fillColor { OsColor::blackColor() };
    std::optional<OsColor> strokeColor;
    double lineWidth { 1 };
    std::vector<double> lineDashPattern;
    OsLineCap lineCap { OsLineCap::Butt };
    OsLineJoin lineJoin { OsLineJoin::Miter };
    bool evenOddFillRule { false };
    // The stroked part of the path, 0...1 of its length.
    double strokeStart { 0 };
    double strokeEnd { 1 };
    void drawInContext(OsGraphicsContext&, OsRect const& bounds) override;
    // Tell the renderer a property above changed.
    void setNeedsDisplay() { changed(); }

protected:
    OsShapeLayer() = default;
};

enum class OsGradientLayerType : int64_t { Axial = 0, Radial = 1 };

// A layer filled with a gradient; points are in the unit square of the bounds.
class OsGradientLayer : public OsLayer {
public:
    static std::shared_ptr<OsGradientLayer> create();
    std::vector<OsColor> colors;
    std::vector<double> locations;
    OsPoint startPoint { 0.5, 0 };
    OsPoint endPoint { 0.5, 1 };
    OsGradientLayerType type { OsGradientLayerType::Axial };
    void drawInContext(OsGraphicsContext&, OsRect const& bounds) override;
    void setNeedsDisplay() { changed(); }

protected:
    OsGradientLayer() = default;
};
