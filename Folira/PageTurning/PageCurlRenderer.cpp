#include "PageCurlRenderer.h"

#include "OsAffineTransform.h"
#include "OsBezierPath.h"
#include "OsGraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace {

struct CurlFrame {
    OsPoint n; // across the roll, towards the free edge
    OsPoint t; // along the roll
};

// The band between two distances across the roll, as a quadrilateral that
// covers the whole page along the roll.
OsBezierPath curlBand(CurlFrame const& f, double from, double to, double reach)
{
    auto at = [&](double d, double v) { return OsPoint { f.n.x * d + f.t.x * v, f.n.y * d + f.t.y * v }; };
    OsBezierPath path;
    path.moveTo(at(from, -reach));
    path.lineTo(at(to, -reach));
    path.lineTo(at(to, reach));
    path.lineTo(at(from, reach));
    path.close();
    return path;
}

// Moves every point of the band [d0, d1] across the roll to [e0, e1]
// (mirrored when e1 < e0), leaving its position along the roll.
OsAffineTransform curlBandMapping(CurlFrame const& f, double d0, double d1, double e0, double e1)
{
    double s = d1 != d0 ? (e1 - e0) / (d1 - d0) : 1;
    double c = e0 - s * d0;
    OsAffineTransform m;
    m.a = 1 + (s - 1) * f.n.x * f.n.x;
    m.b = (s - 1) * f.n.x * f.n.y;
    m.c = (s - 1) * f.n.x * f.n.y;
    m.d = 1 + (s - 1) * f.n.y * f.n.y;
    m.tx = c * f.n.x;
    m.ty = c * f.n.y;
    return m;
}

} // namespace

OsImage const& PageCurlRenderer::rolledPicture() const
{
    if (front.isEmpty())
        return front;
    if (m_rolledFrom == front.bitmap() && !m_rolled.isEmpty())
        return m_rolled;
    auto size = front.size();
    OsImageContext picture(size, 1, true);
    picture.context().drawImage(front, { 0, 0, size.width, size.height });
    m_rolled = picture.image();
    m_rolledFrom = front.bitmap();
    return m_rolled;
}

void PageCurlRenderer::draw(OsGraphicsContext& context, OsRect page, double progress, bool towardsRight) const
{
    progress = std::clamp(progress, 0.0, 1.0);
    double width = page.size.width;
    double height = page.size.height;
    context.saveGState();
    context.translateBy(page.origin.x, page.origin.y);
    if (towardsRight) {
        context.translateBy(width, 0);
        context.scaleBy(-1, 1);
    }
    OsRect local { 0, 0, width, height };
    context.clipToRect(local);

    if (under)
        context.drawImage(*under, local);
    else {
        context.setFillColor(backColor);
        context.fillRect(local);
    }
    if (progress <= 0) {
        context.drawImage(front, local);
        context.restoreGState();
        return;
    }
    if (progress >= 1) {
        context.restoreGState();
        return;
    }

    // The roll runs straight down the page: every band is then a
    // rectangle, which the renderer clips without a mask.
    double angle = 0.0;
    CurlFrame f { { std::cos(angle), std::sin(angle) }, { -std::sin(angle), std::cos(angle) } };
    double radius = std::max(8.0, width * 0.07 * (1 - 0.4 * progress));
    double far = width * f.n.x + height * f.n.y;
    double reach = width + height;
    // The roll's start: the far corner at rest, past the spine at the end.
    double axis = far - progress * (far + 2 * radius);
    double half = M_PI * radius;

    // The shadow the roll casts on the page it uncovers.
    {
        context.saveGState();
        context.clipToPath(curlBand(f, axis, axis + 3 * radius, reach));
        OsPoint start { f.n.x * (axis + radius * 0.6), f.n.y * (axis + radius * 0.6) };
        OsPoint end { f.n.x * (axis + 3 * radius), f.n.y * (axis + 3 * radius) };
        context.drawLinearGradient({ OsColor::colorWithWhite(0, 0.45), OsColor::colorWithWhite(0, 0) }, { 0, 1 }, start, end);
        context.restoreGState();
    }

    // The flat part that has not lifted.
    context.saveGState();
    context.clipToPath(curlBand(f, -reach, axis, reach));
    context.drawImage(front, local);
    // The page darkens towards the roll.
    context.drawLinearGradient({ OsColor::colorWithWhite(0, 0), OsColor::colorWithWhite(0, 0.12) },
        { 0, 1 }, OsPoint { f.n.x * (axis - radius * 2), f.n.y * (axis - radius * 2) }, OsPoint { f.n.x * axis, f.n.y * axis });
    context.restoreGState();

    auto const& rolled = rolledPicture();
    auto drawBand = [&](double d0, double d1, double e0, double e1, bool back, double shade) {
        context.saveGState();
        context.concatTransform(curlBandMapping(f, d0, d1, e0, e1));
        context.clipToPath(curlBand(f, d0, d1, reach));
        // Where the roll turns away the band is seen edge on: a sliver of
        // paper. Squeezing the picture that far is not worth its filtering.
        double squeeze = std::abs((e1 - e0) / (d1 - d0));
        if (squeeze < 0.35) {
            context.setFillColor(backColor);
            context.fillRect(local);
        } else {
            context.drawImage(rolled, local);
        }
        if (back) {
            // The back of the paper: the print shows faintly through.
            context.setFillColor(OsColor { backColor.red, backColor.green, backColor.blue, 0.86 });
            context.fillRect(local);
        }
        if (shade > 0) {
            context.setFillColor(OsColor::colorWithWhite(0, shade));
            context.fillRect(local);
        } else if (shade < 0) {
            context.setFillColor(OsColor::colorWithWhite(1, -shade));
            context.fillRect(local);
        }
        context.restoreGState();
    };

    // The roll, band by band from the fold outwards, each over the last.
    int count = std::max(bands, 4);
    for (int i = 0; i < count; ++i) {
        double phi0 = M_PI * double(i) / double(count);
        double phi1 = M_PI * double(i + 1) / double(count);
        // Each band reaches a little into the next so no seam shows.
        double d0 = axis + radius * phi0;
        double d1 = axis + radius * phi1 + (i + 1 < count ? 0.6 : 0);
        double e0 = axis + radius * std::sin(phi0);
        double e1 = axis + radius * std::sin(phi1 + (i + 1 < count ? 0.6 / radius : 0));
        double mid = (phi0 + phi1) / 2;
        bool back = mid > M_PI / 2;
        // Light falls from above: the rising front darkens, the top of the
        // roll catches the light.
        double shade = back ? -0.25 * std::sin(mid) : 0.35 * (1 - std::cos(mid)) * 0.6;
        if (std::abs(e1 - e0) < 1e-6)
            e1 = e0 + (back ? -1e-3 : 1e-3);
        drawBand(d0, d1, e0, e1, back, shade);
    }
    // The part that has rolled over lies flat on top, mirrored.
    drawBand(axis + half, axis + half + reach, axis, axis - reach, true, -0.05);
    context.restoreGState();
}
