// The catalogue of named system symbols: each is drawn with paths on a 24
// by 24 design grid, scaled to the point size, as a template image.
#include "OsGraphicsContext.h"
#include "OsImage.h"
#include "OsTextLayout.h"

#include <cmath>
#include <functional>
#include <map>

namespace OsSymbolImagesDetail {
using Drawer = std::function<void(OsGraphicsContext&)>;

static OsBezierPath stroked(std::initializer_list<OsPoint> points, bool closed = false)
{
    OsBezierPath path;
    bool first = true;
    for (auto const& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (closed)
        path.close();
    path.lineWidth = 2;
    path.lineCap = OsLineCap::Round;
    path.lineJoin = OsLineJoin::Round;
    return path;
}

static void stroke(OsGraphicsContext& c, OsBezierPath path, double width = 2)
{
    path.lineWidth = width;
    path.lineCap = OsLineCap::Round;
    path.lineJoin = OsLineJoin::Round;
    c.strokePath(path);
}

static void circleOutline(OsGraphicsContext& c) { stroke(c, OsBezierPath::oval({ 2, 2, 20, 20 })); }

static OsBezierPath star()
{
    OsBezierPath path;
    for (int i = 0; i < 10; ++i) {
        double angle = -M_PI / 2 + i * M_PI / 5;
        double radius = i % 2 ? 4.5 : 10.5;
        OsPoint p { 12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle) };
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.close();
    return path;
}

static OsBezierPath heart()
{
    OsBezierPath path;
    path.moveTo({ 12, 21 });
    path.curveTo({ 2, 8.5 }, { 6, 16.5 }, { 2, 13 });
    path.curveTo({ 12, 6.5 }, { 2, 2.5 }, { 10, 1.5 });
    path.curveTo({ 22, 8.5 }, { 14, 1.5 }, { 22, 2.5 });
    path.curveTo({ 12, 21 }, { 22, 13 }, { 18, 16.5 });
    path.close();
    return path;
}

static OsBezierPath bookmark()
{
    return stroked({ { 6, 2 }, { 18, 2 }, { 18, 22 }, { 12, 17 }, { 6, 22 } }, true);
}

static OsBezierPath gear()
{
    OsBezierPath path;
    for (int i = 0; i < 16; ++i) {
        double a0 = i * M_PI / 8, a1 = (i + 1) * M_PI / 8;
        double r = i % 2 ? 8 : 10.5;
        path.addArc({ 12, 12 }, r, a0, a1, true);
    }
    path.close();
    OsBezierPath hole = OsBezierPath::oval({ 8.5, 8.5, 7, 7 });
    path.append(hole);
    path.usesEvenOddFillRule = true;
    return path;
}

// "gobackward.15": an open circle with an arrow head and the number inside.
static Drawer seekSymbol(bool backward, std::string number)
{
    return [backward, number](OsGraphicsContext& c) {
        OsBezierPath arc;
        if (backward) {
            arc.addArc({ 12, 12.5 }, 9.5, -M_PI / 2, M_PI * 1.2, false);
            stroke(c, arc);
            c.fillPath(stroked({ { 12, -0.5 }, { 7, 3 }, { 12, 6.5 } }, true));
        } else {
            arc.addArc({ 12, 12.5 }, 9.5, -M_PI / 2, -M_PI * 0.2 - M_PI, true);
            stroke(c, arc);
            c.fillPath(stroked({ { 12, -0.5 }, { 17, 3 }, { 12, 6.5 } }, true));
        }
        if (!number.empty()) {
            OsTextAttributes attributes;
            attributes.font = OsFont::systemFontOfSize(number.size() > 2 ? 6.5 : 8, OsFontWeightSemibold);
            attributes.color = OsColor::blackColor();
            OsParagraphStyle paragraph;
            paragraph.alignment = OsTextAlignment::Center;
            attributes.paragraphStyle = paragraph;
            OsTextLayout layout(OsAttributedString(number, attributes), 20);
            OsSize size = layout.size();
            layout.draw(c, { 2, 12.5 - size.height / 2 });
        }
    };
}

static std::map<std::string, Drawer> const& catalogue()
{
    static std::map<std::string, Drawer> const table = [] {
        std::map<std::string, Drawer> t;
        t["xmark"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 5, 5 }, { 19, 19 } }), 2.4);
            stroke(c, stroked({ { 19, 5 }, { 5, 19 } }), 2.4);
        };
        t["xmark.circle"] = [](OsGraphicsContext& c) {
            circleOutline(c);
            stroke(c, stroked({ { 8.5, 8.5 }, { 15.5, 15.5 } }));
            stroke(c, stroked({ { 15.5, 8.5 }, { 8.5, 15.5 } }));
        };
        t["xmark.circle.fill"] = [](OsGraphicsContext& c) {
            c.fillPath(OsBezierPath::oval({ 1, 1, 22, 22 }));
            c.setBlendMode(OsBlendMode::Clear);
            stroke(c, stroked({ { 8.5, 8.5 }, { 15.5, 15.5 } }));
            stroke(c, stroked({ { 15.5, 8.5 }, { 8.5, 15.5 } }));
        };
        t["checkmark"] = [](OsGraphicsContext& c) { stroke(c, stroked({ { 4, 12.5 }, { 9.5, 18 }, { 20, 6 } }), 2.4); };
        t["checkmark.circle"] = [](OsGraphicsContext& c) {
            circleOutline(c);
            stroke(c, stroked({ { 7.5, 12.5 }, { 10.5, 15.5 }, { 16.5, 8.5 } }));
        };
        t["checkmark.circle.fill"] = [](OsGraphicsContext& c) {
            c.fillPath(OsBezierPath::oval({ 1, 1, 22, 22 }));
            c.setBlendMode(OsBlendMode::Clear);
            stroke(c, stroked({ { 7.5, 12.5 }, { 10.5, 15.5 }, { 16.5, 8.5 } }));
        };
        t["chevron.left"] = [](OsGraphicsContext& c) { stroke(c, stroked({ { 15, 4 }, { 8, 12 }, { 15, 20 } }), 2.4); };
        t["chevron.right"] = [](OsGraphicsContext& c) { stroke(c, stroked({ { 9, 4 }, { 16, 12 }, { 9, 20 } }), 2.4); };
        t["chevron.up"] = [](OsGraphicsContext& c) { stroke(c, stroked({ { 4, 15 }, { 12, 8 }, { 20, 15 } }), 2.4); };
        t["chevron.down"] = [](OsGraphicsContext& c) { stroke(c, stroked({ { 4, 9 }, { 12, 16 }, { 20, 9 } }), 2.4); };
        t["chevron.backward"] = t["chevron.left"];
        t["chevron.forward"] = t["chevron.right"];
        t["plus"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 12, 4 }, { 12, 20 } }), 2.4);
            stroke(c, stroked({ { 4, 12 }, { 20, 12 } }), 2.4);
        };
        t["minus"] = [](OsGraphicsContext& c) { stroke(c, stroked({ { 4, 12 }, { 20, 12 } }), 2.4); };
        t["plus.circle"] = [](OsGraphicsContext& c) {
            circleOutline(c);
            stroke(c, stroked({ { 12, 7 }, { 12, 17 } }));
            stroke(c, stroked({ { 7, 12 }, { 17, 12 } }));
        };
        t["magnifyingglass"] = [](OsGraphicsContext& c) {
            stroke(c, OsBezierPath::oval({ 3, 3, 13, 13 }), 2.2);
            stroke(c, stroked({ { 14.5, 14.5 }, { 21, 21 } }), 2.6);
        };
        t["bookmark"] = [](OsGraphicsContext& c) { stroke(c, bookmark()); };
        t["bookmark.fill"] = [](OsGraphicsContext& c) { c.fillPath(bookmark()); };
        t["ellipsis"] = [](OsGraphicsContext& c) {
            for (double x : { 5.0, 12.0, 19.0 })
                c.fillPath(OsBezierPath::oval({ x - 2, 10, 4, 4 }));
        };
        t["ellipsis.circle"] = [](OsGraphicsContext& c) {
            circleOutline(c);
            for (double x : { 7.5, 12.0, 16.5 })
                c.fillPath(OsBezierPath::oval({ x - 1.4, 10.6, 2.8, 2.8 }));
        };
        t["square.and.arrow.up"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 8, 10 }, { 5, 10 }, { 5, 22 }, { 19, 22 }, { 19, 10 }, { 16, 10 } }));
            stroke(c, stroked({ { 12, 2 }, { 12, 15 } }));
            stroke(c, stroked({ { 8, 6 }, { 12, 2 }, { 16, 6 } }));
        };
        t["trash"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 3, 6 }, { 21, 6 } }));
            stroke(c, stroked({ { 9, 6 }, { 9, 3 }, { 15, 3 }, { 15, 6 } }));
            stroke(c, stroked({ { 5, 6 }, { 6.5, 22 }, { 17.5, 22 }, { 19, 6 } }));
        };
        t["gearshape"] = [](OsGraphicsContext& c) { c.fillPath(gear()); };
        t["book"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 12, 5 }, { 7, 3 }, { 2, 4 }, { 2, 20 }, { 7, 19 }, { 12, 21 }, { 17, 19 }, { 22, 20 }, { 22, 4 }, { 17, 3 }, { 12, 5 }, { 12, 21 } }));
        };
        t["book.fill"] = [](OsGraphicsContext& c) {
            c.fillPath(stroked({ { 11, 5 }, { 6.5, 3 }, { 2, 4 }, { 2, 20 }, { 6.5, 19 }, { 11, 21 } }, true));
            c.fillPath(stroked({ { 13, 5 }, { 17.5, 3 }, { 22, 4 }, { 22, 20 }, { 17.5, 19 }, { 13, 21 } }, true));
        };
        t["books.vertical"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 3, 3 }, { 8, 3 }, { 8, 21 }, { 3, 21 } }, true));
            stroke(c, stroked({ { 10, 3 }, { 14, 3 }, { 14, 21 }, { 10, 21 } }, true));
            stroke(c, stroked({ { 15.5, 4.5 }, { 19, 3.5 }, { 22.5, 20 }, { 19, 21 } }, true));
        };
        t["play.fill"] = [](OsGraphicsContext& c) { c.fillPath(stroked({ { 6, 3 }, { 21, 12 }, { 6, 21 } }, true)); };
        t["pause.fill"] = [](OsGraphicsContext& c) {
            c.fillPath(OsBezierPath::roundedRect({ 5, 3, 5, 18 }, 1));
            c.fillPath(OsBezierPath::roundedRect({ 14, 3, 5, 18 }, 1));
        };
        t["heart"] = [](OsGraphicsContext& c) { stroke(c, heart()); };
        t["heart.fill"] = [](OsGraphicsContext& c) { c.fillPath(heart()); };
        t["star"] = [](OsGraphicsContext& c) { stroke(c, star()); };
        t["star.fill"] = [](OsGraphicsContext& c) { c.fillPath(star()); };
        t["info.circle"] = [](OsGraphicsContext& c) {
            circleOutline(c);
            c.fillPath(OsBezierPath::oval({ 10.6, 6, 2.8, 2.8 }));
            stroke(c, stroked({ { 12, 11 }, { 12, 17.5 } }));
        };
        t["list.bullet"] = [](OsGraphicsContext& c) {
            for (double y : { 5.0, 12.0, 19.0 }) {
                c.fillPath(OsBezierPath::oval({ 2, y - 1.5, 3, 3 }));
                stroke(c, stroked({ { 8, y }, { 22, y } }));
            }
        };
        t["textformat.size"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 1, 20 }, { 6, 8 }, { 11, 20 } }));
            stroke(c, stroked({ { 3, 16 }, { 9, 16 } }));
            stroke(c, stroked({ { 10, 20 }, { 16, 3 }, { 23, 20 } }));
            stroke(c, stroked({ { 12.5, 14 }, { 19.5, 14 } }));
        };
        t["textformat"] = t["textformat.size"];
        t["sun.max"] = [](OsGraphicsContext& c) {
            stroke(c, OsBezierPath::oval({ 7, 7, 10, 10 }));
            for (int i = 0; i < 8; ++i) {
                double a = i * M_PI / 4;
                stroke(c, stroked({ { 12 + 8 * std::cos(a), 12 + 8 * std::sin(a) }, { 12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a) } }));
            }
        };
        t["moon"] = [](OsGraphicsContext& c) {
            OsBezierPath path;
            path.addArc({ 12, 12 }, 9.5, -M_PI * 0.35, M_PI * 1.35 + 0.3, true);
            path.curveTo({ 12 + 9.5 * std::cos(-M_PI * 0.35), 12 + 9.5 * std::sin(-M_PI * 0.35) }, { 10, 14 }, { 10, 6 });
            path.close();
            stroke(c, path);
        };
        t["speaker.wave.2"] = [](OsGraphicsContext& c) {
            c.fillPath(stroked({ { 2, 9 }, { 6, 9 }, { 11, 4 }, { 11, 20 }, { 6, 15 }, { 2, 15 } }, true));
            OsBezierPath inner, outer;
            inner.addArc({ 12, 12 }, 4, -M_PI / 4, M_PI / 4, true);
            outer.addArc({ 12, 12 }, 8, -M_PI / 3, M_PI / 3, true);
            stroke(c, inner);
            stroke(c, outer);
        };
        t["arrow.left"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 21, 12 }, { 3, 12 } }));
            stroke(c, stroked({ { 10, 5 }, { 3, 12 }, { 10, 19 } }));
        };
        t["arrow.right"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 3, 12 }, { 21, 12 } }));
            stroke(c, stroked({ { 14, 5 }, { 21, 12 }, { 14, 19 } }));
        };
        // A U-turn arrow cut out of a filled circle: back (pointing left)
        // or forward (pointing right).
        for (bool backward : { true, false }) {
            t[backward ? "arrow.uturn.backward.circle.fill" : "arrow.uturn.forward.circle.fill"] = [backward](OsGraphicsContext& c) {
                c.fillPath(OsBezierPath::oval({ 1, 1, 22, 22 }));
                c.setBlendMode(OsBlendMode::Clear);
                auto x = [backward](double v) { return backward ? v : 24 - v; };
                OsBezierPath turn;
                turn.moveTo({ x(8), 9 });
                turn.lineTo({ x(13.5), 9 });
                turn.addArc({ x(13.5), 12.5 }, 3.5, -M_PI / 2, M_PI / 2, backward);
                turn.lineTo({ x(10), 16 });
                stroke(c, turn, 1.8);
                stroke(c, stroked({ { x(10.5), 6 }, { x(7.5), 9 }, { x(10.5), 12 } }), 1.8);
            };
        }
        t["arrow.down.circle"] = [](OsGraphicsContext& c) {
            circleOutline(c);
            stroke(c, stroked({ { 12, 6.5 }, { 12, 17 } }));
            stroke(c, stroked({ { 8, 13 }, { 12, 17 }, { 16, 13 } }));
        };
        t["arrow.clockwise"] = seekSymbol(false, "");
        t["arrow.counterclockwise"] = seekSymbol(true, "");
        t["exclamationmark.triangle"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 12, 2.5 }, { 22.5, 21 }, { 1.5, 21 } }, true));
            stroke(c, stroked({ { 12, 9 }, { 12, 14.5 } }));
            c.fillPath(OsBezierPath::oval({ 10.8, 16.5, 2.4, 2.4 }));
        };
        t["lock"] = [](OsGraphicsContext& c) {
            c.fillPath(OsBezierPath::roundedRect({ 4, 10, 16, 12 }, 2));
            OsBezierPath shackle;
            shackle.addArc({ 12, 9 }, 5, M_PI, 2 * M_PI, true);
            stroke(c, shackle);
        };
        t["link"] = [](OsGraphicsContext& c) {
            OsBezierPath a = OsBezierPath::roundedRect({ 2, 8.5, 12, 7 }, 3.5);
            OsBezierPath b = OsBezierPath::roundedRect({ 10, 8.5, 12, 7 }, 3.5);
            stroke(c, a);
            stroke(c, b);
        };
        t["square.and.pencil"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 12, 4 }, { 3, 4 }, { 3, 21 }, { 20, 21 }, { 20, 12 } }));
            stroke(c, stroked({ { 10, 14 }, { 10.5, 11 }, { 19, 2.5 }, { 21.5, 5 }, { 13, 13.5 } }, true));
        };
        t["highlighter"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 6, 14 }, { 16, 4 }, { 20, 8 }, { 10, 18 } }, true));
            c.fillPath(stroked({ { 6, 14 }, { 10, 18 }, { 7, 21 }, { 3, 21 }, { 3, 17 } }, true));
        };
        t["note.text"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 3, 3 }, { 21, 3 }, { 21, 15 }, { 15, 21 }, { 3, 21 } }, true));
            stroke(c, stroked({ { 7, 8 }, { 17, 8 } }));
            stroke(c, stroked({ { 7, 12 }, { 14, 12 } }));
        };
        t["photo"] = [](OsGraphicsContext& c) {
            stroke(c, OsBezierPath::roundedRect({ 2, 4, 20, 16 }, 2));
            c.fillPath(stroked({ { 4, 18 }, { 9, 11 }, { 13, 15 }, { 16, 12 }, { 20, 18 } }, true));
            c.fillPath(OsBezierPath::oval({ 14, 6.5, 3.5, 3.5 }));
        };
        t["headphones"] = [](OsGraphicsContext& c) {
            OsBezierPath band;
            band.addArc({ 12, 13 }, 9, M_PI, 2 * M_PI, true);
            stroke(c, band);
            c.fillPath(OsBezierPath::roundedRect({ 2, 13, 5, 8 }, 1.5));
            c.fillPath(OsBezierPath::roundedRect({ 17, 13, 5, 8 }, 1.5));
        };
        t["person.crop.circle"] = [](OsGraphicsContext& c) {
            circleOutline(c);
            c.fillPath(OsBezierPath::oval({ 8.5, 6, 7, 7 }));
            OsBezierPath body;
            body.addArc({ 12, 21 }, 6.5, M_PI * 1.15, M_PI * 1.85, true);
            stroke(c, body);
        };
        t["cloud"] = [](OsGraphicsContext& c) {
            OsBezierPath cloud;
            cloud.moveTo({ 6, 19 });
            cloud.addArc({ 6, 14.5 }, 4.5, M_PI / 2, M_PI * 1.5, true);
            cloud.addArc({ 12, 10 }, 6, M_PI * 1.15, M_PI * 1.9, true);
            cloud.addArc({ 18, 14.5 }, 4.5, -M_PI / 2, M_PI / 2, true);
            cloud.close();
            stroke(c, cloud);
        };
        t["icloud.and.arrow.down"] = [](OsGraphicsContext& c) {
            catalogue().at("cloud")(c);
            stroke(c, stroked({ { 12, 10 }, { 12, 17 } }));
            stroke(c, stroked({ { 9, 14.5 }, { 12, 17 }, { 15, 14.5 } }));
        };
        t["nimbra.and.arrow.down"] = t["icloud.and.arrow.down"];
        t["stop.fill"] = [](OsGraphicsContext& c) { c.fillPath(OsBezierPath::roundedRect({ 5, 5, 14, 14 }, 2)); };
        // The reader's menu button: two lines, each with a dot at its end.
        t["line.2.horizontal.dots"] = [](OsGraphicsContext& c) {
            stroke(c, stroked({ { 3, 8 }, { 15, 8 } }));
            stroke(c, stroked({ { 3, 16 }, { 15, 16 } }));
            c.fillPath(OsBezierPath::oval({ 17.5, 6, 4, 4 }));
            c.fillPath(OsBezierPath::oval({ 17.5, 14, 4, 4 }));
        };
        // A padlock inside a turning arrow: locked, or with its shackle open.
        for (bool open : { false, true }) {
            t[open ? "lock.rotation.open" : "lock.rotation"] = [open](OsGraphicsContext& c) {
                OsBezierPath turn;
                turn.addArc({ 12, 12 }, 10, -M_PI * 0.35, M_PI * 1.45, false);
                stroke(c, turn, 1.6);
                c.fillPath(stroked({ { 20.5, 3 }, { 20.8, 8.5 }, { 15.5, 7 } }, true));
                c.fillPath(OsBezierPath::roundedRect({ 8, 11, 8, 6.5 }, 1.2));
                OsBezierPath shackle;
                if (open)
                    shackle.addArc({ 14.5, 10.5 }, 2.5, M_PI, 2 * M_PI, true);
                else
                    shackle.addArc({ 12, 11 }, 2.5, M_PI, 2 * M_PI, true);
                stroke(c, shackle, 1.6);
            };
        }
        return t;
    }();
    return table;
}

// "gobackward.30" and "goforward.15" come in any number.
static std::optional<Drawer> drawerFor(std::string const& name)
{
    auto const& table = catalogue();
    if (auto found = table.find(name); found != table.end())
        return found->second;
    for (auto [prefix, backward] : { std::pair { std::string("gobackward"), true }, std::pair { std::string("goforward"), false } }) {
        if (name == prefix)
            return seekSymbol(backward, "");
        if (name.rfind(prefix + ".", 0) == 0) {
            std::string number = name.substr(prefix.size() + 1);
            if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            return seekSymbol(backward, number);
        }
    }
    return std::nullopt;
}
} // namespace OsSymbolImagesDetail

bool OsImage::isSystemImageNameKnown(std::string const& name)
{
    return OsSymbolImagesDetail::drawerFor(name).has_value();
}

std::optional<OsImage> OsImage::systemImageNamed(std::string const& name, double pointSize)
{
    auto drawer = OsSymbolImagesDetail::drawerFor(name);
    if (!drawer)
        return std::nullopt;
    if (!(pointSize > 0))
        pointSize = 17;
    // Symbols are a little larger than the text of the same point size.
    double side = std::ceil(pointSize * 1.2);
    OsImageContext context({ side, side }, 2, false);
    auto& c = context.context();
    c.scaleBy(side / 24, side / 24);
    c.setFillColor(OsColor::blackColor());
    c.setStrokeColor(OsColor::blackColor());
    (*drawer)(c);
    OsImage image = context.image();
    image.m_symbol = true;
    image.m_renderingMode = OsImageRenderingMode::AlwaysTemplate;
    return image;
}
