#pragma once

#include "OsGeometry.h"
#include "OsImage.h"
#include "OsObject.h"

#include <cstdint>
#include <memory>

class OsLayer;

// The small square marker of a highlight's colour that stands in the margin
// beside a note: a rounded fill in the style's colour for the page theme
// with a few note lines on it, inside a transparent inset.
class PLAnnotationMarker : public OsObject {
public:
    // None for a style number outside 1...6.
    static std::shared_ptr<PLAnnotationMarker> create(int64_t annotationStyle, double contentScale, double cornerRadius, bool hasBorder);
    // The size of the painted fill inside the marker image at a scale.
    static OsSize fillSizeForScale(double scale);
    static constexpr double markerSide = 32;

    void setPageTheme(int64_t pageTheme);
    int64_t pageTheme() const { return m_pageTheme; }
    int64_t annotationStyle() const { return m_annotationStyle; }
    double contentScale() const { return m_contentScale; }
    OsSize imageSize() const { return { markerSide, markerSide }; }
    // The marker drawn as a layer of imageSize.
    std::shared_ptr<OsLayer> layer() const;
    // The layer rendered into an image at contentScale.
    OsImage image() const;

    std::string className() const override { return "PLAnnotationMarker"; }

private:
    PLAnnotationMarker() = default;
    int64_t m_annotationStyle { 3 };
    double m_contentScale { 1 };
    double m_cornerRadius { 4 };
    bool m_hasBorder { false };
    int64_t m_pageTheme { 0 };
};
