#include "PLAnnotationMarker.h"

#include "OsBezierPath.h"
#include "OsGraphicsContext.h"
#include "OsLayer.h"
#include "OsRenderer.h"
#include "PLHighlightRenderingController.h"

std::shared_ptr<PLAnnotationMarker> PLAnnotationMarker::create(int64_t annotationStyle, double contentScale, double cornerRadius, bool hasBorder)
{
    if (annotationStyle < 1 || annotationStyle > 6)
        return nullptr;
    auto marker = std::shared_ptr<PLAnnotationMarker>(new PLAnnotationMarker);
    marker->m_annotationStyle = annotationStyle;
    marker->m_contentScale = contentScale > 0 ? contentScale : 1;
    marker->m_cornerRadius = cornerRadius;
    marker->m_hasBorder = hasBorder;
    return marker;
}

OsSize PLAnnotationMarker::fillSizeForScale(double)
{
    // The fill is the same size in points at every scale.
    return { 20, 20 };
}

void PLAnnotationMarker::setPageTheme(int64_t pageTheme)
{
    m_pageTheme = pageTheme;
}

std::shared_ptr<OsLayer> PLAnnotationMarker::layer() const
{
    auto root = OsLayer::create();
    root->setFrame({ 0, 0, markerSide, markerSide });
    auto fillSize = fillSizeForScale(m_contentScale);
    OsRect fill { (markerSide - fillSize.width) / 2, (markerSide - fillSize.height) / 2, fillSize.width, fillSize.height };
    auto color = PLHighlightRenderingController::colorForStyle(m_annotationStyle, m_pageTheme);
    auto box = OsShapeLayer::create();
    box->setFrame(root->bounds());
    box->path = OsBezierPath::roundedRect(fill, m_cornerRadius);
    box->fillColor = color;
    if (m_hasBorder) {
        box->strokeColor = OsColor::colorWithWhite(0, 0.3);
        box->lineWidth = 1;
    }
    root->addSublayer(box);
    // Three short lines: the sign of written text.
    auto lines = OsShapeLayer::create();
    lines->setFrame(root->bounds());
    OsBezierPath path;
    for (int i = 0; i < 3; ++i) {
        double y = fill.minY() + 6 + 4 * i;
        path.append(OsBezierPath::rect({ fill.minX() + 4, y, fill.width() - (i == 2 ? 10 : 8), 1.5 }));
    }
    lines->path = path;
    lines->fillColor = OsColor::colorWithWhite(0, 0.45);
    root->addSublayer(lines);
    return root;
}

OsImage PLAnnotationMarker::image() const
{
    OsImageContext context(imageSize(), m_contentScale, false);
    auto drawn = layer();
    OsRenderer::drawLayer(*drawn, context.context());
    return context.image();
}
