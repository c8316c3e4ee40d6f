#include "OsDeclNodes.h"
#include "OsClock.h"
#include "OsTapGestureRecognizer.h"

#include "OsDeclView.h"
#include "OsLabel.h"
#include "OsLayer.h"
#include "OsRenderer.h"
#include "OsLog.h"
#include "OsView.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {
void OsDeclInstallContentlessViewTest();
}

// What a hosting view shows for a leaf or control: a plain view that says
// in the dump what it stands for.
class OsDeclPlatformView final : public OsView {
public:
    static std::shared_ptr<OsDeclPlatformView> make(std::string kind)
    {
        OsDeclInstallContentlessViewTest();
        auto view = std::shared_ptr<OsDeclPlatformView>(new OsDeclPlatformView());
        view->kind = std::move(kind);
        return view;
    }
    std::string kind;
    std::string attributes;
    bool accessible { false };
    bool isAccessibilityElement() const override { return accessible || OsView::isAccessibilityElement(); }
    void appendDumpAttributes(std::string& out) const override
    {
        out += " decl=" + kind + attributes;
        OsView::appendDumpAttributes(out);
    }

private:
    OsDeclPlatformView() : OsView(OsRectZero) { }
};

namespace {

bool declIsRTL(OsDeclElement const& e)
{
    return e.environment().get(OsDeclEnvLayoutDirection) == OsDeclLayoutDirection::RightToLeft;
}

// Where a box of a width goes in a space by an alignment's default guides
// (no view's own guides involved), from the left.
OsFloat declAlignX(OsDeclHorizontalAlignment a, OsFloat space, OsFloat width, bool rtl)
{
    OsFloat lead = a.id->defaultValue({ space, 0, {} }) - a.id->defaultValue({ width, 0, {} });
    return rtl ? space - lead - width : lead;
}

// The offset (from the leading and top edges) that makes a child's guides
// meet the outer view's guides.
OsPoint declAlignedOffset(OsDeclElement& child, OsDeclViewDimensions const& outer, OsSize size, OsDeclAlignment alignment)
{
    auto inner = child.dimensions(size);
    return { outer[alignment.horizontal] - inner[alignment.horizontal], outer[alignment.vertical] - inner[alignment.vertical] };
}

// A rect in leading/top coordinates of a frame, in the frame's physical
// coordinates.
OsRect declPhysical(OsRect frame, OsPoint leadTop, OsSize size, bool rtl)
{
    OsFloat x = rtl ? frame.size.width - leadTop.x - size.width : leadTop.x;
    return { frame.origin.x + x, frame.origin.y + leadTop.y, size.width, size.height };
}

// Places a child of the given size inside a frame by an alignment: the
// child's guides (its own, or their defaults) meet the frame's defaults.
OsRect declPlaceAligned(OsDeclElement& child, OsRect frame, OsSize size, OsDeclAlignment alignment, bool rtl)
{
    OsDeclViewDimensions outer { frame.size.width, frame.size.height, {} };
    return declPhysical(frame, declAlignedOffset(child, outer, size, alignment), size, rtl);
}

// The share of free space before an aligned block: 0 for leading and top
// guides, a half for centres, all of it for trailing and bottom ones.
OsFloat declGuideFraction(OsDeclAlignmentID const& guide)
{
    return std::clamp<OsFloat>(guide.defaultValue({ 1, 1, {} }), 0, 1);
}

OsDeclElement* declOnlyChild(OsDeclElement& e)
{
    return e.children().empty() ? nullptr : e.children().front().get();
}

std::string declHex(OsColor c)
{
    return c.hexString();
}

// ---- leaves ---------------------------------------------------------------------

class OsDeclEmptyNode final : public OsDeclNode {
public:
    std::string kindName() const override { return "EmptyView"; }
    bool isEqual(OsDeclNode const& o) const override { return dynamic_cast<OsDeclEmptyNode const*>(&o); }
    bool isEmpty() const override { return true; }
    OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize) const override { return {}; }
};

class OsDeclSpacerNode final : public OsDeclNode {
public:
    std::optional<OsFloat> minLength;
    std::string kindName() const override { return "Spacer"; }
    bool isEqual(OsDeclNode const& o) const override
    {
        auto* s = dynamic_cast<OsDeclSpacerNode const*>(&o);
        return s && s->minLength == minLength;
    }
    bool isSpacer() const override { return true; }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        OsFloat minimum = minLength.value_or(OsDeclDefaultSpacerMinLength);
        auto along = [&](std::optional<OsFloat> v) { return std::max(minimum, v.value_or(minimum)); };
        switch (e.containerAxis().value_or(OsDeclAxis::Vertical)) {
        case OsDeclAxis::Horizontal:
            return { along(p.width), 0 };
        case OsDeclAxis::Vertical:
            return { 0, along(p.height) };
        }
        return {};
    }
};

// Shapes are drawn through the view's layer: rectangles and rounded shapes
// as the layer's background and corner radius; circles and ellipses by
// filling their path.
class OsDeclShapeView final : public OsView {
public:
    static std::shared_ptr<OsDeclShapeView> make()
    {
        OsDeclInstallContentlessViewTest();
        return std::shared_ptr<OsDeclShapeView>(new OsDeclShapeView());
    }
    std::optional<OsBezierPath> path;
    std::optional<OsColor> pathFill;
    std::string attributes;
    void drawRect(OsGraphicsContext& context, OsRect const&) override
    {
        if (!path || !pathFill)
            return;
        context.setFillColor(OsRenderer::resolvedColor(*pathFill));
        context.fillPath(*path);
    }
    void appendDumpAttributes(std::string& out) const override
    {
        out += attributes;
        OsView::appendDumpAttributes(out);
    }

private:
    OsDeclShapeView() : OsView(OsRectZero) { }
};

// The platform views above draw nothing of their own, except a shape view
// that carries a path.
void OsDeclInstallContentlessViewTest()
{
    static bool const installed = [] {
        OsRenderer::setContentlessViewTest([](OsView const& view) {
            if (dynamic_cast<OsDeclPlatformView const*>(&view))
                return true;
            auto const* shape = dynamic_cast<OsDeclShapeView const*>(&view);
            return shape && !(shape->path && shape->pathFill);
        });
        return true;
    }();
    (void)installed;
}

class OsDeclShapeNode final : public OsDeclNode {
public:
    OsDeclShapeKind shape { OsDeclShapeKind::Rectangle };
    OsColor fill;
    OsFloat cornerRadius { 0 };
    bool isColor { false };
    std::string kindName() const override { return isColor ? "Color" : "Shape"; }
    bool isEqual(OsDeclNode const& o) const override
    {
        auto* s = dynamic_cast<OsDeclShapeNode const*>(&o);
        return s && s->shape == shape && s->fill == fill && s->cornerRadius == cornerRadius && s->isColor == isColor;
    }
    OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize p) const override { return p.replacingUnspecified({ 10, 10 }); }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override
    {
        auto view = OsDeclShapeView::make();
        view->setUserInteractionEnabled(false);
        return view;
    }
    void updatePlatformView(OsDeclElement& e, OsView& view) const override
    {
        auto& v = static_cast<OsDeclShapeView&>(view);
        static char const* const names[] = { "rectangle", "roundedRectangle", "circle", "capsule", "ellipse" };
        v.attributes = std::string(" decl=") + (isColor ? "color" : "shape") + " fill=" + declHex(fill);
        if (!isColor)
            v.attributes += std::string(" shape=") + names[int(shape)];
        OsRect bounds { 0, 0, e.frame().size.width, e.frame().size.height };
        auto& layer = *v.layer();
        if (shape == OsDeclShapeKind::Circle || shape == OsDeclShapeKind::Ellipse) {
            OsRect oval = bounds;
            if (shape == OsDeclShapeKind::Circle) {
                OsFloat side = std::min(bounds.size.width, bounds.size.height);
                oval = { (bounds.size.width - side) / 2, (bounds.size.height - side) / 2, side, side };
            }
            v.setBackgroundColor(std::nullopt);
            layer.setCornerRadius(0);
            v.path = OsBezierPath::oval(oval);
            v.pathFill = fill;
            v.setNeedsDisplay();
            return;
        }
        v.path.reset();
        v.pathFill.reset();
        OsFloat radius = shape == OsDeclShapeKind::Capsule ? std::min(bounds.size.width, bounds.size.height) / 2
            : shape == OsDeclShapeKind::RoundedRectangle ? std::min(cornerRadius, std::min(bounds.size.width, bounds.size.height) / 2)
                                                          : 0;
        v.setBackgroundColor(fill);
        layer.setCornerRadius(radius);
    }
    void appendDump(OsDeclElement&, std::string& out) const override { out += " fill=" + declHex(fill); }
};

// A backdrop material filling the offered space.
class OsDeclMaterialNode final : public OsDeclNode {
public:
    OsBlurEffectStyle style { OsBlurEffectStyle::SystemMaterial };
    OsFloat cornerRadius { 0 };
    std::string kindName() const override { return "Material"; }
    bool isEqual(OsDeclNode const& o) const override
    {
        auto* m = dynamic_cast<OsDeclMaterialNode const*>(&o);
        return m && m->style == style && m->cornerRadius == cornerRadius;
    }
    OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize p) const override { return p.replacingUnspecified({ 10, 10 }); }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override
    {
        auto view = OsDeclPlatformView::make("material");
        view->setUserInteractionEnabled(false);
        return view;
    }
    void updatePlatformView(OsDeclElement& e, OsView& view) const override
    {
        auto& v = static_cast<OsDeclPlatformView&>(view);
        auto material = OsMaterial::forStyle(style);
        auto& layer = *v.layer();
        layer.setCornerRadius(cornerRadius);
        if (e.environment().get(OsDeclEnvReduceTransparency)) {
            // Nothing shows through: the material's tint, opaque.
            layer.setBackdropMaterial(std::nullopt);
            v.setBackgroundColor(material.tint.withAlphaComponent(1));
            v.attributes = " style=" + std::to_string(int64_t(style)) + " opaque";
        } else {
            layer.setBackdropMaterial(material);
            v.setBackgroundColor(std::nullopt);
            v.attributes = " style=" + std::to_string(int64_t(style));
        }
    }
};

class OsDeclImageNode final : public OsDeclNode {
public:
    std::string name;
    bool isSymbol { true };
    OsSize naturalSize;
    bool resizable { false };
    std::string kindName() const override { return "Image"; }
    bool isEqual(OsDeclNode const& o) const override
    {
        auto* s = dynamic_cast<OsDeclImageNode const*>(&o);
        return s && s->name == name && s->isSymbol == isSymbol && s->naturalSize == naturalSize && s->resizable == resizable;
    }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        if (resizable)
            return p.replacingUnspecified(naturalSize);
        if (isSymbol) {
            OsFloat side = std::ceil(OsDeclResolvedFont(e.environment()).pointSize * 1.2);
            return { side, side };
        }
        return naturalSize;
    }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override
    {
        auto view = OsDeclPlatformView::make("image");
        view->setUserInteractionEnabled(false);
        return view;
    }
    void updatePlatformView(OsDeclElement& e, OsView& view) const override
    {
        auto& v = static_cast<OsDeclPlatformView&>(view);
        v.attributes = " image=" + OsView::dumpQuoted(name);
        auto tint = e.environment().get(OsDeclEnvForegroundColor);
        if (tint)
            v.attributes += " tint=" + declHex(*tint);
        // Symbols are drawn as templates in the foreground colour (the
        // label colour when none is set), at the size of the font.
        if (isSymbol) {
            auto image = OsImage::systemImageNamed(name, OsDeclResolvedFont(e.environment()).pointSize);
            if (image)
                v.layer()->setContents(image->imageWithTintColor(tint.value_or(OsColor::labelColor())));
            else
                v.layer()->setContents(std::nullopt);
            v.layer()->setContentsGravity(OsViewContentMode::ScaleAspectFit);
        }
    }
    std::string accessibilityText(OsDeclElement&) const override { return name; }
    void appendDump(OsDeclElement&, std::string& out) const override { out += " " + OsView::dumpQuoted(name); }
};

// ---- stacks -----------------------------------------------------------------------

class OsDeclStackNode final : public OsDeclNode {
public:
    OsDeclViews views;
    OsDeclAxis axis { OsDeclAxis::Vertical };
    OsDeclHorizontalAlignment horizontalAlignment { OsDeclHorizontalAlignment::Center };
    OsDeclVerticalAlignment verticalAlignment { OsDeclVerticalAlignment::Center };
    std::optional<OsFloat> spacing;
    bool lazy { false };

    std::string kindName() const override
    {
        return std::string(lazy ? "Lazy" : "") + (axis == OsDeclAxis::Horizontal ? "HStack" : "VStack");
    }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override { out = views; }
    std::optional<OsDeclAxis> childAxis() const override { return axis; }

    struct Sizing {
        std::vector<OsSize> sizes;
        OsSize total;
    };

    static OsFloat along(OsSize s, OsDeclAxis a) { return a == OsDeclAxis::Horizontal ? s.width : s.height; }
    static OsFloat across(OsSize s, OsDeclAxis a) { return a == OsDeclAxis::Horizontal ? s.height : s.width; }
    OsDeclProposedSize proposal(std::optional<OsFloat> alongValue, std::optional<OsFloat> acrossValue) const
    {
        return axis == OsDeclAxis::Horizontal ? OsDeclProposedSize { alongValue, acrossValue } : OsDeclProposedSize { acrossValue, alongValue };
    }

    // Children that take part (empty views take no space and no spacing).
    static std::vector<OsDeclElement*> members(OsDeclElement& e)
    {
        std::vector<OsDeclElement*> out;
        for (auto const& child : e.children()) {
            if (!child->node().isEmpty())
                out.push_back(child.get());
        }
        return out;
    }

    Sizing size(OsDeclElement& e, OsDeclProposedSize p) const
    {
        auto children = members(e);
        Sizing result;
        result.sizes.resize(children.size());
        if (children.empty())
            return result;
        OsFloat gap = spacing.value_or(OsDeclDefaultSpacing);
        OsFloat totalSpacing = gap * OsFloat(children.size() - 1);
        auto alongProposal = axis == OsDeclAxis::Horizontal ? p.width : p.height;
        auto acrossProposal = axis == OsDeclAxis::Horizontal ? p.height : p.width;

        if (!alongProposal) {
            // Ideal size: every child at its own ideal length.
            for (size_t i = 0; i < children.size(); ++i)
                result.sizes[i] = children[i]->sizeThatFits(proposal(std::nullopt, acrossProposal));
        } else {
            // Share the length: the least flexible children first, by
            // priority groups, each offered an equal part of what is left.
            struct Entry {
                size_t index;
                double priority;
                OsFloat minimum;
                OsFloat flexibility;
            };
            std::vector<Entry> entries;
            for (size_t i = 0; i < children.size(); ++i) {
                OsFloat minimum = along(children[i]->sizeThatFits(proposal(0.0, acrossProposal)), axis);
                OsFloat maximum = along(children[i]->sizeThatFits(proposal(INFINITY, acrossProposal)), axis);
                entries.push_back({ i, children[i]->node().layoutPriority(*children[i]), minimum, maximum - minimum });
            }
            OsFloat remaining = *alongProposal - totalSpacing;
            std::vector<double> priorities;
            for (auto const& entry : entries)
                priorities.push_back(entry.priority);
            std::sort(priorities.begin(), priorities.end(), std::greater<>());
            priorities.erase(std::unique(priorities.begin(), priorities.end()), priorities.end());
            for (double priority : priorities) {
                std::vector<Entry> group;
                OsFloat lowerMinimums = 0;
                for (auto const& entry : entries) {
                    if (entry.priority == priority)
                        group.push_back(entry);
                    else if (entry.priority < priority)
                        lowerMinimums += entry.minimum;
                }
                std::stable_sort(group.begin(), group.end(), [](Entry const& a, Entry const& b) { return a.flexibility < b.flexibility; });
                OsFloat available = remaining - lowerMinimums;
                size_t left = group.size();
                for (auto const& entry : group) {
                    OsFloat share = std::max<OsFloat>(0, available / OsFloat(left));
                    OsSize s = children[entry.index]->sizeThatFits(proposal(share, acrossProposal));
                    result.sizes[entry.index] = s;
                    available -= along(s, axis);
                    remaining -= along(s, axis);
                    --left;
                }
            }
        }
        OsFloat alongTotal = totalSpacing;
        for (auto const& s : result.sizes)
            alongTotal += along(s, axis);
        OsFloat acrossTotal = crossLine(children, result.sizes, 0).extent;
        result.total = axis == OsDeclAxis::Horizontal ? OsSize { alongTotal, acrossTotal } : OsSize { acrossTotal, alongTotal };
        return result;
    }

    OsDeclAlignmentID const& crossGuide() const { return axis == OsDeclAxis::Horizontal ? *verticalAlignment.id : *horizontalAlignment.id; }

    // The children line up across the stack on the alignment's guide: the
    // block they make spans the largest guide value before the line and the
    // largest remainder after it.
    struct Line {
        OsFloat extent { 0 };
        OsFloat position { 0 }; // of the line, from the leading or top edge
        std::vector<OsFloat> guides;
    };
    Line crossLine(std::vector<OsDeclElement*> const& children, std::vector<OsSize> const& sizes, OsFloat space) const
    {
        Line line;
        line.guides.resize(children.size());
        auto const& guide = crossGuide();
        OsFloat before = 0, after = 0;
        bool any = false;
        for (size_t i = 0; i < children.size(); ++i) {
            OsFloat extent = across(sizes[i], axis);
            OsFloat g = children[i]->subtreeSetsGuide(guide) ? children[i]->alignmentValue(guide, sizes[i])
                                                             : guide.defaultValue({ sizes[i].width, sizes[i].height, {} });
            line.guides[i] = g;
            before = any ? std::max(before, g) : g;
            after = any ? std::max(after, extent - g) : extent - g;
            any = true;
        }
        if (!any)
            return line;
        line.extent = std::max<OsFloat>(0, before + after);
        line.position = std::max<OsFloat>(0, space - line.extent) * declGuideFraction(guide) + before;
        return line;
    }

    // The children's rects in the stack's own leading/top coordinates.
    std::vector<OsRect> childRects(OsDeclElement& e, OsSize space, std::vector<OsDeclElement*> const& children) const
    {
        auto sizing = size(e, OsDeclProposedSize::of(space));
        OsFloat gap = spacing.value_or(OsDeclDefaultSpacing);
        auto line = crossLine(children, sizing.sizes, across(space, axis));
        std::vector<OsRect> rects;
        OsFloat cursor = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            OsSize s = sizing.sizes[i];
            OsFloat cross = line.position - line.guides[i];
            rects.push_back(axis == OsDeclAxis::Horizontal ? OsRect { cursor, cross, s.width, s.height } : OsRect { cross, cursor, s.width, s.height });
            cursor += along(s, axis) + gap;
        }
        return rects;
    }

    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override { return size(e, p).total; }

    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        auto children = members(e);
        auto rects = childRects(e, frame.size, children);
        bool rtl = declIsRTL(e);
        for (size_t i = 0; i < children.size(); ++i)
            children[i]->place(declPhysical(frame, rects[i].origin, rects[i].size, rtl));
        for (auto const& child : e.children()) {
            if (child->node().isEmpty())
                child->place({ frame.origin.x, frame.origin.y, 0, 0 });
        }
    }

    // A guide set inside: the first child's that sets it (the last child's
    // for the last baseline), where that child sits.
    std::optional<OsFloat> explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const override
    {
        auto children = members(e);
        std::vector<size_t> order(children.size());
        std::iota(order.begin(), order.end(), 0);
        if (&guide == &OsDeclGuideLastTextBaseline)
            std::reverse(order.begin(), order.end());
        for (size_t i : order) {
            if (!children[i]->subtreeSetsGuide(guide))
                continue;
            auto rects = childRects(e, size, children);
            auto value = children[i]->explicitAlignment(guide, rects[i].size);
            if (!value)
                continue;
            return *value + (guide.axis == OsDeclAxis::Horizontal ? rects[i].origin.x : rects[i].origin.y);
        }
        return std::nullopt;
    }
};

// Children laid over each other, their guides of the alignment meeting.
class OsDeclZStackNode final : public OsDeclNode {
public:
    OsDeclViews views;
    OsDeclAlignment alignment;
    std::string kindName() const override { return "ZStack"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override { out = views; }

    struct Block {
        OsSize size;
        OsPoint line; // the guides' meeting point in the block
    };
    // The block the children make (their sizes for a proposal) and where each
    // sits in leading/top coordinates of a space.
    Block block(OsDeclElement& e, std::vector<OsSize> const& sizes) const
    {
        OsPoint before {}, after {};
        auto const& children = e.children();
        for (size_t i = 0; i < children.size(); ++i) {
            auto d = children[i]->dimensions(sizes[i]);
            OsFloat gx = d[alignment.horizontal], gy = d[alignment.vertical];
            before = { i ? std::max(before.x, gx) : gx, i ? std::max(before.y, gy) : gy };
            after = { i ? std::max(after.x, sizes[i].width - gx) : sizes[i].width - gx, i ? std::max(after.y, sizes[i].height - gy) : sizes[i].height - gy };
        }
        if (children.empty())
            return {};
        return { { std::max<OsFloat>(0, before.x + after.x), std::max<OsFloat>(0, before.y + after.y) }, before };
    }
    std::vector<OsSize> sizes(OsDeclElement& e, OsDeclProposedSize p) const
    {
        std::vector<OsSize> out;
        for (auto const& child : e.children())
            out.push_back(child->sizeThatFits(p));
        return out;
    }
    std::vector<OsPoint> offsets(OsDeclElement& e, OsSize space, std::vector<OsSize> const& s) const
    {
        auto b = block(e, s);
        OsPoint line { std::max<OsFloat>(0, space.width - b.size.width) * declGuideFraction(*alignment.horizontal.id) + b.line.x,
            std::max<OsFloat>(0, space.height - b.size.height) * declGuideFraction(*alignment.vertical.id) + b.line.y };
        std::vector<OsPoint> out;
        for (size_t i = 0; i < s.size(); ++i) {
            auto d = e.children()[i]->dimensions(s[i]);
            out.push_back({ line.x - d[alignment.horizontal], line.y - d[alignment.vertical] });
        }
        return out;
    }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override { return block(e, sizes(e, p)).size; }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        bool rtl = declIsRTL(e);
        auto s = sizes(e, OsDeclProposedSize::of(frame.size));
        auto o = offsets(e, frame.size, s);
        for (size_t i = 0; i < s.size(); ++i)
            e.children()[i]->place(declPhysical(frame, o[i], s[i], rtl));
    }
    std::optional<OsFloat> explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const override
    {
        auto s = sizes(e, OsDeclProposedSize::of(size));
        auto o = offsets(e, size, s);
        for (size_t i = 0; i < s.size(); ++i) {
            if (auto value = e.children()[i]->explicitAlignment(guide, s[i]))
                return *value + (guide.axis == OsDeclAxis::Horizontal ? o[i].x : o[i].y);
        }
        return std::nullopt;
    }
};

class OsDeclGridNode final : public OsDeclNode {
public:
    OsDeclViews views;
    OsFloat minimumColumnWidth { 0 };
    std::optional<OsFloat> maximumColumnWidth;
    int fixedColumns { 0 };
    std::optional<OsFloat> spacing;
    OsDeclHorizontalAlignment alignment { OsDeclHorizontalAlignment::Center };
    std::string kindName() const override { return "LazyVGrid"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override { out = views; }

    struct Columns {
        int count;
        OsFloat width;
    };
    Columns columns(std::optional<OsFloat> width) const
    {
        OsFloat gap = spacing.value_or(OsDeclDefaultSpacing);
        if (fixedColumns > 0) {
            OsFloat w = width ? (*width - gap * (fixedColumns - 1)) / fixedColumns : minimumColumnWidth;
            return { fixedColumns, std::max<OsFloat>(0, w) };
        }
        if (!width || !std::isfinite(*width))
            return { 1, maximumColumnWidth.value_or(minimumColumnWidth) };
        int count = std::max(1, int(std::floor((*width + gap) / (minimumColumnWidth + gap))));
        OsFloat w = (*width - gap * (count - 1)) / count;
        if (maximumColumnWidth)
            w = std::min(w, *maximumColumnWidth);
        return { count, std::max<OsFloat>(0, w) };
    }
    std::vector<OsFloat> rowHeights(OsDeclElement& e, Columns c) const
    {
        std::vector<OsFloat> rows;
        auto const& children = e.children();
        for (size_t i = 0; i < children.size(); ++i) {
            if (i % size_t(c.count) == 0)
                rows.push_back(0);
            rows.back() = std::max(rows.back(), children[i]->sizeThatFits({ c.width, std::nullopt }).height);
        }
        return rows;
    }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        auto c = columns(p.width);
        auto rows = rowHeights(e, c);
        OsFloat gap = spacing.value_or(OsDeclDefaultSpacing);
        OsFloat height = std::accumulate(rows.begin(), rows.end(), 0.0) + (rows.empty() ? 0 : gap * OsFloat(rows.size() - 1));
        OsFloat contentWidth = c.width * c.count + gap * (c.count - 1);
        return { p.width && std::isfinite(*p.width) ? std::max(*p.width, contentWidth) : contentWidth, height };
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        auto c = columns(frame.size.width);
        auto rows = rowHeights(e, c);
        OsFloat gap = spacing.value_or(OsDeclDefaultSpacing);
        bool rtl = declIsRTL(e);
        OsFloat contentWidth = c.width * c.count + gap * (c.count - 1);
        OsFloat x0 = frame.origin.x + declAlignX(alignment, frame.size.width, contentWidth, false);
        OsFloat y = frame.origin.y;
        auto const& children = e.children();
        for (size_t i = 0; i < children.size(); ++i) {
            size_t row = i / size_t(c.count);
            size_t column = i % size_t(c.count);
            if (column == 0 && row > 0)
                y += rows[row - 1] + gap;
            size_t visualColumn = rtl ? size_t(c.count) - 1 - column : column;
            OsRect cell { x0 + OsFloat(visualColumn) * (c.width + gap), y, c.width, rows[row] };
            children[i]->place(declPlaceAligned(*children[i], cell, children[i]->sizeThatFits({ c.width, std::nullopt }), {}, rtl));
        }
    }
};

class OsDeclViewThatFitsNode final : public OsDeclNode {
public:
    OsDeclViews views;
    std::optional<OsDeclAxis> onlyAxis;
    std::string kindName() const override { return "ViewThatFits"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override { out = views; }

    size_t choose(OsDeclElement& e, OsDeclProposedSize p) const
    {
        auto const& children = e.children();
        bool checkWidth = !onlyAxis || *onlyAxis == OsDeclAxis::Horizontal;
        bool checkHeight = !onlyAxis || *onlyAxis == OsDeclAxis::Vertical;
        for (size_t i = 0; i < children.size(); ++i) {
            OsDeclProposedSize ideal { checkWidth ? std::nullopt : p.width, checkHeight ? std::nullopt : p.height };
            OsSize s = children[i]->sizeThatFits(ideal);
            bool fits = (!checkWidth || !p.width || s.width <= *p.width + 1e-9) && (!checkHeight || !p.height || s.height <= *p.height + 1e-9);
            if (fits)
                return i;
        }
        return children.empty() ? 0 : children.size() - 1;
    }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        if (e.children().empty())
            return {};
        return e.children()[choose(e, p)]->sizeThatFits(p);
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        if (e.children().empty())
            return;
        size_t chosen = choose(e, OsDeclProposedSize::of(frame.size));
        e.storage<size_t>(0) = chosen;
        for (size_t i = 0; i < e.children().size(); ++i) {
            auto& child = e.children()[i];
            if (i == chosen)
                child->place(declPlaceAligned(*child, frame, child->sizeThatFits(OsDeclProposedSize::of(frame.size)), {}, declIsRTL(e)));
            else
                child->place({ frame.origin.x, frame.origin.y, 0, 0 });
        }
    }
};

class OsDeclGeometryReaderNode final : public OsDeclNode {
public:
    std::function<OsDeclView(OsDeclGeometryProxy const&)> build;
    std::string kindName() const override { return "GeometryReader"; }
    bool buildsChildrenInLayout() const override { return true; }
    OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize p) const override { return p.replacingUnspecified({ 10, 10 }); }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        OsDeclGeometryProxy proxy { frame.size, frame, e.environment().get(OsDeclEnvSafeAreaInsets) };
        e.rebuildChildrenInLayout({ build(proxy) });
        for (auto const& child : e.children()) {
            OsSize s = child->sizeThatFits(OsDeclProposedSize::of(frame.size));
            child->place({ frame.origin, s });
        }
    }
};

// ---- layout modifiers -----------------------------------------------------------

// A guide set inside a frame's child, where the child sits in the frame.
std::optional<OsFloat> declFramedAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size, OsDeclAlignment alignment)
{
    auto* child = declOnlyChild(e);
    if (!child)
        return std::nullopt;
    OsSize inner = child->sizeThatFits(OsDeclProposedSize::of(size));
    auto value = child->explicitAlignment(guide, inner);
    if (!value)
        return std::nullopt;
    OsPoint offset = declAlignedOffset(*child, { size.width, size.height, {} }, inner, alignment);
    return *value + (guide.axis == OsDeclAxis::Horizontal ? offset.x : offset.y);
}

class OsDeclPaddingNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    OsDeclEdgeInsets insets;
    std::string kindName() const override { return "Padding"; }
    OsEdgeInsets physical(OsDeclElement& e) const
    {
        bool rtl = declIsRTL(e);
        return { insets.top, rtl ? insets.trailing : insets.leading, insets.bottom, rtl ? insets.leading : insets.trailing };
    }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        auto in = physical(e);
        OsFloat h = in.left + in.right;
        OsFloat v = in.top + in.bottom;
        OsDeclProposedSize inner { p.width ? std::optional<OsFloat>(std::max<OsFloat>(0, *p.width - h)) : std::nullopt,
            p.height ? std::optional<OsFloat>(std::max<OsFloat>(0, *p.height - v)) : std::nullopt };
        OsSize s = declOnlyChild(e) ? declOnlyChild(e)->sizeThatFits(inner) : OsSize {};
        return { s.width + h, s.height + v };
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        auto in = physical(e);
        if (auto* child = declOnlyChild(e)) {
            OsRect inner { frame.origin.x + in.left, frame.origin.y + in.top, std::max<OsFloat>(0, frame.size.width - in.left - in.right),
                std::max<OsFloat>(0, frame.size.height - in.top - in.bottom) };
            child->place({ inner.origin, child->sizeThatFits(OsDeclProposedSize::of(inner.size)) });
        }
    }
    std::optional<OsFloat> explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const override
    {
        auto* child = declOnlyChild(e);
        if (!child)
            return std::nullopt;
        auto in = physical(e);
        OsSize inner = child->sizeThatFits(OsDeclProposedSize::of(
            { std::max<OsFloat>(0, size.width - in.left - in.right), std::max<OsFloat>(0, size.height - in.top - in.bottom) }));
        auto value = child->explicitAlignment(guide, inner);
        if (!value)
            return std::nullopt;
        return *value + (guide.axis == OsDeclAxis::Horizontal ? insets.leading : insets.top);
    }
    void appendDump(OsDeclElement&, std::string& out) const override
    {
        out += " insets=" + OsView::dumpNumber(insets.top) + "," + OsView::dumpNumber(insets.leading) + "," + OsView::dumpNumber(insets.bottom) + ","
            + OsView::dumpNumber(insets.trailing);
    }
};

class OsDeclFixedFrameNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::optional<OsFloat> width, height;
    OsDeclAlignment alignment;
    std::string kindName() const override { return "Frame"; }
    std::optional<OsFloat> explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const override
    {
        return declFramedAlignment(e, guide, size, alignment);
    }
    bool isSpacer() const override { return false; }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        OsDeclProposedSize inner { width ? width : p.width, height ? height : p.height };
        OsSize s = declOnlyChild(e) ? declOnlyChild(e)->sizeThatFits(inner) : OsSize {};
        return { width.value_or(s.width), height.value_or(s.height) };
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        if (auto* child = declOnlyChild(e))
            child->place(declPlaceAligned(*child, frame, child->sizeThatFits(OsDeclProposedSize::of(frame.size)), alignment, declIsRTL(e)));
    }
};

class OsDeclFlexibleFrameNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    OsDeclView::FlexibleFrame f;
    std::string kindName() const override { return "FlexibleFrame"; }
    std::optional<OsFloat> explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const override
    {
        return declFramedAlignment(e, guide, size, f.alignment);
    }
    bool isSpacer() const override { return false; }

    static std::optional<OsFloat> innerProposal(std::optional<OsFloat> p, std::optional<OsFloat> minimum, std::optional<OsFloat> ideal,
        std::optional<OsFloat> maximum)
    {
        if (!p)
            return ideal;
        OsFloat v = *p;
        if (maximum)
            v = std::min(v, *maximum);
        if (minimum)
            v = std::max(v, *minimum);
        return v;
    }
    static OsFloat resolve(std::optional<OsFloat> p, OsFloat child, std::optional<OsFloat> minimum, std::optional<OsFloat> ideal,
        std::optional<OsFloat> maximum)
    {
        if (!minimum && !maximum)
            return p ? child : ideal.value_or(child);
        OsFloat offered = p ? *p : ideal.value_or(child);
        OsFloat lo = minimum.value_or(std::min(child, maximum.value_or(child)));
        OsFloat hi = maximum.value_or(std::max(child, lo));
        if (lo > hi)
            hi = lo;
        return std::clamp(offered, lo, hi);
    }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        OsDeclProposedSize inner { innerProposal(p.width, f.minWidth, f.idealWidth, f.maxWidth),
            innerProposal(p.height, f.minHeight, f.idealHeight, f.maxHeight) };
        OsSize s = declOnlyChild(e) ? declOnlyChild(e)->sizeThatFits(inner) : OsSize {};
        return { resolve(p.width, s.width, f.minWidth, f.idealWidth, f.maxWidth), resolve(p.height, s.height, f.minHeight, f.idealHeight, f.maxHeight) };
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        if (auto* child = declOnlyChild(e))
            child->place(declPlaceAligned(*child, frame, child->sizeThatFits(OsDeclProposedSize::of(frame.size)), f.alignment, declIsRTL(e)));
    }
};

class OsDeclFixedSizeNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    bool horizontal { true };
    bool vertical { true };
    std::string kindName() const override { return "FixedSize"; }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        OsDeclProposedSize inner { horizontal ? std::nullopt : p.width, vertical ? std::nullopt : p.height };
        return declOnlyChild(e) ? declOnlyChild(e)->sizeThatFits(inner) : OsSize {};
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        if (auto* child = declOnlyChild(e))
            child->place(frame);
    }
};

class OsDeclPriorityNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    double priority { 0 };
    std::string kindName() const override { return "LayoutPriority"; }
    double layoutPriority(OsDeclElement&) const override { return priority; }
};

class OsDeclOffsetNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    OsFloat x { 0 }, y { 0 };
    std::string kindName() const override { return "Offset"; }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        if (auto* child = declOnlyChild(e))
            child->place(frame.offsetBy(declIsRTL(e) ? -x : x, y));
    }
};

class OsDeclAspectRatioNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::optional<OsFloat> ratio;
    bool fill { false };
    std::string kindName() const override { return "AspectRatio"; }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        auto* child = declOnlyChild(e);
        if (!child)
            return {};
        OsFloat r = ratio.value_or(0);
        if (!(r > 0)) {
            OsSize ideal = child->sizeThatFits({});
            r = ideal.height > 0 ? ideal.width / ideal.height : 1;
        }
        OsSize space = p.replacingUnspecified({ INFINITY, INFINITY });
        if (!std::isfinite(space.width) && !std::isfinite(space.height))
            return child->sizeThatFits(p);
        OsFloat w = space.width, h = space.height;
        if (!std::isfinite(w))
            w = h * r;
        else if (!std::isfinite(h))
            h = w / r;
        else if ((w / h > r) != fill)
            w = h * r;
        else
            h = w / r;
        child->sizeThatFits({ w, h });
        return { w, h };
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        if (auto* child = declOnlyChild(e))
            child->place(frame);
    }
};

// Background and overlay: the content decides the size; the secondary view
// is offered the content's size and placed by the alignment.
class OsDeclLayeredNode final : public OsDeclNode {
public:
    OsDeclView content;
    OsDeclView secondary;
    OsDeclAlignment alignment;
    bool isBackground { true };
    std::string kindName() const override { return isBackground ? "Background" : "Overlay"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override
    {
        if (isBackground)
            out = { secondary, content };
        else
            out = { content, secondary };
    }
    bool passesContainerAxis() const override { return true; }
    std::optional<std::string> explicitIdentifier() const override { return content.node()->explicitIdentifier(); }
    OsDeclElement* contentElement(OsDeclElement& e) const
    {
        if (e.children().size() < 2)
            return nullptr;
        return e.children()[isBackground ? 1 : 0].get();
    }
    OsDeclElement* secondaryElement(OsDeclElement& e) const
    {
        if (e.children().size() < 2)
            return nullptr;
        return e.children()[isBackground ? 0 : 1].get();
    }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        auto* c = contentElement(e);
        return c ? c->sizeThatFits(p) : OsSize {};
    }
    double layoutPriority(OsDeclElement& e) const override
    {
        auto* c = contentElement(e);
        return c ? c->node().layoutPriority(*c) : 0;
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        auto* c = contentElement(e);
        auto* s = secondaryElement(e);
        if (!c || !s)
            return;
        c->place(frame);
        // The secondary view's guides meet the content's (its own, if set).
        OsSize size = s->sizeThatFits(OsDeclProposedSize::of(frame.size));
        s->place(declPhysical(frame, declAlignedOffset(*s, c->dimensions(frame.size), size, alignment), size, declIsRTL(e)));
    }
    std::optional<OsFloat> explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const override
    {
        auto* c = contentElement(e);
        return c ? c->explicitAlignment(guide, size) : std::nullopt;
    }
};

// ---- environment, preference and life-cycle modifiers ---------------------------

class OsDeclEnvironmentNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    void const* key { nullptr };
    std::shared_ptr<OsDeclBoxBase const> value;
    std::optional<std::type_index> objectType;
    std::shared_ptr<void> object;
    std::string kindName() const override { return "Environment"; }
    bool isEqual(OsDeclNode const& o) const override
    {
        auto* n = dynamic_cast<OsDeclEnvironmentNode const*>(&o);
        return n && n->key == key && n->objectType == objectType && n->object == object && n->content.node() == content.node()
            && (n->value == value || (n->value && value && n->value->equals(*value)));
    }
    void modifyEnvironment(OsDeclEnvironment& env) const override
    {
        if (key)
            env.setBox(key, value);
        if (objectType)
            env.setObject(*objectType, object);
    }
};

class OsDeclPreferenceNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    void const* key { nullptr };
    std::shared_ptr<OsDeclBoxBase const> value;
    std::shared_ptr<OsDeclBoxBase const> defaultValue;
    OsDeclPreferences::Reducer reduce;
    std::string kindName() const override { return "Preference"; }
    void applyPreferences(OsDeclElement&, OsDeclPreferences& p) const override { p.values[key] = { value, defaultValue, reduce }; }
};

class OsDeclPreferenceObserverNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    void const* key { nullptr };
    std::shared_ptr<OsDeclBoxBase const> defaultValue;
    OsDeclPreferences::Reducer reduce;
    std::function<void(OsDeclBoxBase const&)> action;
    std::string kindName() const override { return "OnPreferenceChange"; }
    void preferencesDidSettle(OsDeclElement& e) const override
    {
        auto it = e.preferences().values.find(key);
        auto current = it == e.preferences().values.end() ? defaultValue : it->second.value;
        auto& last = e.storage<std::shared_ptr<OsDeclBoxBase const>>();
        if (last && current && (last == current || last->equals(*current)))
            return;
        last = current;
        auto run = action;
        e.graph().enqueueAfterUpdate([run, current] { run(*current); });
    }
};

class OsDeclLifecycleNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::function<void()> onAppear;
    std::function<void()> onDisappear;
    std::shared_ptr<OsDeclBoxBase const> observed;
    std::function<void(OsDeclBoxBase const&, OsDeclBoxBase const&)> onChange;
    std::function<void(OsDeclView::TaskCancelled)> task;
    std::string taskIdentifier;
    std::string kindName() const override { return "Lifecycle"; }

    struct TaskState {
        std::shared_ptr<bool> cancelled;
    };
    void startTask(OsDeclElement& e) const
    {
        auto& state = e.storage<TaskState>();
        if (state.cancelled)
            *state.cancelled = true;
        state.cancelled = std::make_shared<bool>(false);
        auto flag = std::shared_ptr<bool const>(state.cancelled);
        auto run = task;
        e.graph().enqueueAfterUpdate([run, flag] {
            if (!*flag)
                run(flag);
        });
    }
    void didMount(OsDeclElement& e) const override
    {
        if (onAppear)
            onAppear();
        if (task)
            startTask(e);
    }
    void didUpdate(OsDeclElement& e, OsDeclNode const& previous) const override
    {
        auto* old = dynamic_cast<OsDeclLifecycleNode const*>(&previous);
        if (!old)
            return;
        if (onChange && observed && old->observed && !old->observed->equals(*observed)) {
            auto run = onChange;
            auto before = old->observed;
            auto after = observed;
            e.graph().enqueueAfterUpdate([run, before, after] { run(*before, *after); });
        }
        if (task && old->taskIdentifier != taskIdentifier)
            startTask(e);
    }
    void willUnmount(OsDeclElement& e) const override
    {
        if (task && e.hasStorage()) {
            if (auto& state = e.storage<TaskState>(); state.cancelled)
                *state.cancelled = true;
        }
        if (onDisappear)
            onDisappear();
    }
};

class OsDeclAnimationNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::optional<OsDeclAnimation> animation;
    std::shared_ptr<OsDeclBoxBase const> value;
    std::string kindName() const override { return "Animation"; }
    void didUpdate(OsDeclElement& e, OsDeclNode const& previous) const override
    {
        auto* old = dynamic_cast<OsDeclAnimationNode const*>(&previous);
        if (old && old->value && value && !old->value->equals(*value) && !e.environment().get(OsDeclEnvReduceMotion))
            e.storage<std::optional<OsDeclAnimation>>() = animation;
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        auto outer = e.graph().placementAnimation();
        std::optional<OsDeclAnimation> armed;
        if (e.hasStorage())
            armed = std::exchange(e.storage<std::optional<OsDeclAnimation>>(), std::nullopt);
        if (armed)
            e.graph().setPlacementAnimation(armed);
        OsDeclModifierNode::placeChildren(e, frame);
        e.graph().setPlacementAnimation(outer);
    }
};

class OsDeclTransitionNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    OsDeclTransition value;
    std::string kindName() const override { return "Transition"; }
    OsDeclTransition const* transition() const override { return &value; }
    // The view the transition's opacity and transform are drawn on.
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override { return OsDeclPlatformView::make("transition"); }
    void updatePlatformView(OsDeclElement& e, OsView& view) const override
    {
        auto state = e.transitionState();
        view.setAlpha(state.opacity);
        auto transform = OsAffineTransform::identity();
        if (state.scale != 1)
            transform = transform.scaledBy(state.scale, state.scale);
        if (state.offset.x != 0 || state.offset.y != 0)
            transform = transform.concatenating(OsAffineTransform::translation(state.offset.x, state.offset.y));
        view.setTransform(transform);
    }
};

// Sets one guide of the content's view from the content's dimensions.
class OsDeclAlignmentGuideNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    OsDeclAlignmentID const* guide { nullptr };
    std::function<OsFloat(OsDeclViewDimensions const&)> compute;
    std::string kindName() const override { return "AlignmentGuide"; }
    bool setsAlignmentGuide(OsDeclAlignmentID const& g) const override { return &g == guide; }
    std::optional<OsFloat> explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& g, OsSize size) const override
    {
        auto* child = declOnlyChild(e);
        if (&g != guide)
            return child ? child->explicitAlignment(g, size) : std::nullopt;
        if (!compute)
            return std::nullopt;
        OsFloat value = compute(child ? child->dimensions(size) : OsDeclViewDimensions { size.width, size.height, {} });
        return std::isfinite(value) ? std::optional<OsFloat>(value) : std::nullopt;
    }
    void appendDump(OsDeclElement&, std::string& out) const override { out += std::string(" guide=") + (guide ? guide->name : "?"); }
};

class OsDeclIdentityNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::string identifier;
    std::string kindName() const override { return "Id"; }
    std::optional<std::string> explicitIdentifier() const override { return identifier; }
};

OsBlendMode declBlendModeNamed(std::string const& name)
{
    static std::pair<char const*, OsBlendMode> const modes[] = {
        { "normal", OsBlendMode::Normal }, { "multiply", OsBlendMode::Multiply }, { "screen", OsBlendMode::Screen },
        { "overlay", OsBlendMode::Overlay }, { "darken", OsBlendMode::Darken }, { "lighten", OsBlendMode::Lighten },
        { "colorDodge", OsBlendMode::ColorDodge }, { "colorBurn", OsBlendMode::ColorBurn }, { "softLight", OsBlendMode::SoftLight },
        { "hardLight", OsBlendMode::HardLight }, { "difference", OsBlendMode::Difference }, { "exclusion", OsBlendMode::Exclusion },
        { "hue", OsBlendMode::Hue }, { "saturation", OsBlendMode::Saturation }, { "color", OsBlendMode::Color },
        { "luminosity", OsBlendMode::Luminosity }, { "sourceAtop", OsBlendMode::SourceAtop }, { "destinationOver", OsBlendMode::DestinationOver },
        { "destinationOut", OsBlendMode::DestinationOut }, { "plusDarker", OsBlendMode::PlusDarker }, { "plusLighter", OsBlendMode::PlusLighter },
    };
    for (auto const& [n, mode] : modes) {
        if (name == n)
            return mode;
    }
    return OsBlendMode::Normal;
}

} // namespace

OsAffineTransform OsDeclAppearanceNode::transform() const
{
    auto t = OsAffineTransform::identity();
    if (scaleX != 1 || scaleY != 1)
        t = t.scaledBy(scaleX, scaleY);
    if (rotation != 0)
        t = t.rotatedBy(rotation);
    return t;
}

namespace {

// An appearance element's opacity across animated changes.
struct OsDeclOpacityRun {
    bool placed { false };
    double target { 1 };
    double from { 1 };
    double start { 0 };
    std::optional<OsDeclAnimation> animation;

    double at(double now) const
    {
        if (!animation)
            return target;
        double elapsed = now - start;
        if (elapsed >= animation->totalDuration())
            return target;
        return std::clamp(from + (target - from) * animation->progressAt(elapsed), 0.0, 1.0);
    }
    bool moving(double now) const { return animation && now - start < animation->totalDuration(); }
};

} // namespace

void OsDeclAppearanceNode::didMount(OsDeclElement& e) const
{
    auto& run = e.storage<OsDeclOpacityRun>();
    run.target = opacity.value_or(1);
    run.placed = true;
}

void OsDeclAppearanceNode::didUpdate(OsDeclElement& e, OsDeclNode const&) const
{
    // A new opacity set by an animated change fades along its curve.
    double target = opacity.value_or(1);
    auto& run = e.storage<OsDeclOpacityRun>();
    if (run.placed && target == run.target)
        return;
    double now = OsClock::unixNow();
    auto animation = e.environment().get(OsDeclEnvReduceMotion) ? std::nullopt : e.graph().transactionAnimation();
    if (run.placed && animation) {
        run.from = run.at(now);
        run.start = now;
        run.animation = animation;
    } else {
        run.animation.reset();
    }
    run.target = target;
    run.placed = true;
}

double OsDeclAppearanceNode::presentedOpacity(OsDeclElement& e) const
{
    if (!e.hasStorage())
        return opacity.value_or(1);
    return e.storage<OsDeclOpacityRun>().at(OsClock::unixNow());
}

bool OsDeclAppearanceNode::isAnimatingAppearance(OsDeclElement& e) const
{
    return e.hasStorage() && e.storage<OsDeclOpacityRun>().moving(OsClock::unixNow());
}

std::shared_ptr<OsView> OsDeclAppearanceNode::makePlatformView(OsDeclElement&) const
{
    return OsDeclPlatformView::make("group");
}

void OsDeclAppearanceNode::updatePlatformView(OsDeclElement& e, OsView& view) const
{
    auto& v = static_cast<OsDeclPlatformView&>(view);
    auto& layer = *v.layer();
    v.setAlpha(presentedOpacity(e));
    v.setHidden(hidden);
    v.setUserInteractionEnabled(!hitTestingDisabled);
    layer.setCornerRadius(cornerRadius.value_or(0));
    layer.setMasksToBounds(clipped);
    if (shadowColor) {
        layer.setShadowColor(shadowColor->withAlphaComponent(1));
        layer.setShadowOpacity(shadowColor->alpha);
        layer.setShadowRadius(shadowRadius);
        layer.setShadowOffset({ shadowX, shadowY });
    } else {
        layer.setShadowOpacity(0);
    }
    layer.setBlurRadius(blur.value_or(0));
    layer.setBlendMode(blendMode ? declBlendModeNamed(*blendMode) : OsBlendMode::Normal);
    layer.setBorderColor(borderColor);
    layer.setBorderWidth(borderColor ? borderWidth : 0);
    layer.setTransform(transform());
    if (!maskView)
        layer.setMask(nullptr);
    // The layer's own dump shows corners, border, shadow and the rest;
    // the blend mode keeps its name here.
    v.attributes = blendMode ? " blend=" + *blendMode : std::string();
}

namespace {

class OsDeclRepresentableNode final : public OsDeclNode {
public:
    std::string name;
    std::function<std::shared_ptr<OsView>()> make;
    std::function<void(OsView&)> update;
    std::function<OsSize(OsDeclProposedSize)> fit;
    std::string kindName() const override { return "Representable(" + name + ")"; }
    OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize p) const override
    {
        return fit ? fit(p) : p.replacingUnspecified({ 10, 10 });
    }
    void placeChildren(OsDeclElement&, OsRect) const override { }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override { return make ? make() : OsView::create(); }
    void updatePlatformView(OsDeclElement&, OsView& view) const override
    {
        if (update)
            update(view);
    }
};

} // namespace

// ---- shared node behaviour ---------------------------------------------------------

OsSize OsDeclNode::sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const
{
    if (auto* child = declOnlyChild(e))
        return child->sizeThatFits(p);
    return p.replacingUnspecified({ 0, 0 });
}

void OsDeclNode::placeChildren(OsDeclElement& e, OsRect frame) const
{
    for (auto const& child : e.children())
        child->place(declPlaceAligned(*child, frame, child->sizeThatFits(OsDeclProposedSize::of(frame.size)), {}, declIsRTL(e)));
}

std::optional<OsFloat> OsDeclNode::explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const
{
    // Modifiers that lay their content out in their own frame pass its guides on.
    if (passesContainerAxis() && e.children().size() == 1)
        return e.children().front()->explicitAlignment(guide, size);
    return std::nullopt;
}

double OsDeclNode::layoutPriority(OsDeclElement& e) const
{
    if (passesContainerAxis()) {
        if (auto* child = declOnlyChild(e))
            return child->node().layoutPriority(*child);
    }
    return 0;
}

bool OsDeclElementIsShown(OsDeclElement const& element)
{
    for (auto const* e = &element; e->parent(); e = e->parent()) {
        auto const* parent = e->parent();
        if (auto* fits = dynamic_cast<OsDeclViewThatFitsNode const*>(&parent->node())) {
            (void)fits;
            size_t chosen = const_cast<OsDeclElement*>(parent)->storage<size_t>(0);
            auto const& siblings = parent->children();
            if (chosen >= siblings.size() || siblings[chosen].get() != e)
                return false;
        }
        if (auto* appearance = dynamic_cast<OsDeclAppearanceNode const*>(&parent->node())) {
            // The mask is laid out, never shown.
            if (appearance->maskView && parent->children().size() > 1 && parent->children()[1].get() == e)
                return false;
        }
    }
    return true;
}

std::string OsDeclComponent::kindName() const
{
    return typeid(*this).name();
}

void OsDeclComponent::makeChildren(OsDeclElement& e, OsDeclViews& out) const
{
    OsDeclContext context(e);
    out.push_back(body(context));
}

// ---- text --------------------------------------------------------------------------

bool OsDeclTextNode::isEqual(OsDeclNode const& o) const
{
    auto* t = dynamic_cast<OsDeclTextNode const*>(&o);
    return t && t->text == text;
}

OsSize OsDeclTextNode::sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const
{
    auto const& env = e.environment();
    return OsDeclMeasureText(text, OsDeclResolvedFont(env), p.width, env.get(OsDeclEnvLineLimit), p.height).size;
}

bool OsDeclTextNode::setsAlignmentGuide(OsDeclAlignmentID const& guide) const
{
    return &guide == &OsDeclGuideFirstTextBaseline || &guide == &OsDeclGuideLastTextBaseline;
}

std::optional<OsFloat> OsDeclTextNode::explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const
{
    if (!setsAlignmentGuide(guide))
        return std::nullopt;
    auto const& env = e.environment();
    auto layout = OsDeclMeasureText(text, OsDeclResolvedFont(env), size.width, env.get(OsDeclEnvLineLimit), size.height);
    return &guide == &OsDeclGuideFirstTextBaseline ? layout.firstBaseline : layout.lastBaseline;
}

std::shared_ptr<OsView> OsDeclTextNode::makePlatformView(OsDeclElement&) const
{
    // Text takes no touches: a tap on a button's title reaches the button.
    auto label = OsLabel::create();
    label->setUserInteractionEnabled(false);
    return label;
}

void OsDeclTextNode::updatePlatformView(OsDeclElement& e, OsView& view) const
{
    auto& label = static_cast<OsLabel&>(view);
    label.setText(text);
    auto const& env = e.environment();
    label.setTextColor(env.get(OsDeclEnvForegroundColor).value_or(OsColor::labelColor()));
    // The label draws with the font the text was measured with, in as many
    // lines as fitted its frame, truncating the last one.
    OsFont font = OsDeclResolvedFont(env);
    auto layout = OsDeclMeasureText(text, font, e.frame().size.width, env.get(OsDeclEnvLineLimit), e.frame().size.height);
    label.setFont(font);
    label.setLineBreakMode(OsLineBreakMode::ByTruncatingTail);
    label.setNumberOfLines(std::max(1, layout.lineCount));
}

void OsDeclTextNode::appendDump(OsDeclElement&, std::string& out) const
{
    out += " " + OsView::dumpQuoted(text);
}

// ---- controls ----------------------------------------------------------------------

void OsDeclButtonNode::makeChildren(OsDeclElement& e, OsDeclViews& out) const
{
    if (style) {
        bool pressed = e.hasStorage() && e.storage<bool>(false);
        out.push_back(style({ label, pressed, role }));
    } else {
        out.push_back(label);
    }
}

void OsDeclButtonNode::modifyEnvironment(OsDeclEnvironment& env) const
{
    if (!env.get(OsDeclEnvForegroundColor)) {
        OsColor color = role == "destructive" ? OsColor::redColor() : env.get(OsDeclEnvTintColor);
        if (!env.get(OsDeclEnvIsEnabled))
            color = OsColor::grayColor();
        env.set(OsDeclEnvForegroundColor, std::optional<OsColor>(color));
    }
}

void OsDeclButtonNode::setPressed(OsDeclElement& e, bool pressed)
{
    auto& stored = e.storage<bool>(false);
    if (stored == pressed)
        return;
    stored = pressed;
    e.invalidate();
}

std::shared_ptr<OsView> OsDeclButtonNode::makePlatformView(OsDeclElement& e) const
{
    auto view = OsDeclPlatformView::make("button");
    view->accessible = true;
    OsDeclElement* element = &e;
    auto alive = std::weak_ptr<OsDeclGraph>(e.graph().weak_from_this());
    // The view outlives nothing: the hosting view drops it with the element.
    view->addTapAction([element, alive] {
        if (alive.lock())
            element->node().performPrimaryAction(*element);
    });
    return view;
}

void OsDeclButtonNode::updatePlatformView(OsDeclElement& e, OsView& view) const
{
    auto& v = static_cast<OsDeclPlatformView&>(view);
    std::string text = accessibilityText(e);
    if (v.accessibilityLabel().empty() || v.accessibilityLabel() != text)
        v.setAccessibilityLabel(text);
    v.attributes = role.empty() ? "" : " role=" + role;
    if (!e.environment().get(OsDeclEnvIsEnabled))
        v.attributes += " disabled";
}

bool OsDeclButtonNode::performPrimaryAction(OsDeclElement& e) const
{
    if (!e.environment().get(OsDeclEnvIsEnabled) || !action)
        return false;
    action();
    return true;
}

std::string OsDeclButtonNode::accessibilityText(OsDeclElement& e) const
{
    std::string text;
    e.forEach([&](OsDeclElement& d) {
        if (&d == &e)
            return;
        if (auto* t = dynamic_cast<OsDeclTextNode const*>(&d.node())) {
            if (!text.empty())
                text += ", ";
            text += t->text;
        }
    });
    return text;
}

void OsDeclToggleNode::makeChildren(OsDeclElement& e, OsDeclViews& out) const
{
    bool on = isOn ? isOn.value() : false;
    OsColor track = on ? OsColor::colorWithRGBA(52 / 255.0, 199 / 255.0, 89 / 255.0) : OsColor::colorWithWhite(0.88);
    auto knob = OsDeclCircle(OsColor::whiteColor()).frame(27.0, 27.0);
    auto sw = OsDeclZStack({ OsDeclCapsule(track), knob }, on ? OsDeclAlignment::trailing() : OsDeclAlignment::leading()).frame(51.0, 31.0);
    out.push_back(OsDeclHStack({ OsDeclText(title), OsDeclSpacer(), sw }));
}

std::shared_ptr<OsView> OsDeclToggleNode::makePlatformView(OsDeclElement& e) const
{
    auto view = OsDeclPlatformView::make("toggle");
    view->accessible = true;
    OsDeclElement* element = &e;
    auto alive = std::weak_ptr<OsDeclGraph>(e.graph().weak_from_this());
    view->addTapAction([element, alive] {
        if (alive.lock())
            element->node().performPrimaryAction(*element);
    });
    return view;
}

void OsDeclToggleNode::updatePlatformView(OsDeclElement& e, OsView& view) const
{
    auto& v = static_cast<OsDeclPlatformView&>(view);
    v.setAccessibilityLabel(title);
    v.attributes = std::string(" on=") + (isOn && isOn.value() ? "1" : "0");
}

bool OsDeclToggleNode::performPrimaryAction(OsDeclElement& e) const
{
    if (!isOn || !e.environment().get(OsDeclEnvIsEnabled))
        return false;
    isOn.set(!isOn.value());
    return true;
}

void OsDeclToggleNode::appendDump(OsDeclElement&, std::string& out) const
{
    out += std::string(" on=") + (isOn && isOn.value() ? "1" : "0");
}

OsSize OsDeclSliderNode::sizeThatFits(OsDeclElement&, OsDeclProposedSize p) const
{
    OsFloat w = p.width && std::isfinite(*p.width) ? *p.width : 100;
    return { w, 28 };
}

double OsDeclSliderNode::constrained(double v) const
{
    if (!std::isfinite(v))
        v = minimum;
    v = std::clamp(v, std::min(minimum, maximum), std::max(minimum, maximum));
    if (step && *step > 0)
        v = std::clamp(minimum + std::round((v - minimum) / *step) * *step, std::min(minimum, maximum), std::max(minimum, maximum));
    return v;
}

void OsDeclSliderNode::drag(double newValue) const
{
    if (onEditingChanged)
        onEditingChanged(true);
    if (value)
        value.set(constrained(newValue));
    if (onEditingChanged)
        onEditingChanged(false);
}

std::shared_ptr<OsView> OsDeclSliderNode::makePlatformView(OsDeclElement&) const
{
    auto view = OsDeclPlatformView::make("slider");
    view->accessible = true;
    return view;
}

void OsDeclSliderNode::updatePlatformView(OsDeclElement& e, OsView& view) const
{
    auto& v = static_cast<OsDeclPlatformView&>(view);
    double current = value ? value.value() : minimum;
    double fraction = maximum > minimum ? (current - minimum) / (maximum - minimum) : 0;
    v.attributes = " value=" + OsView::dumpNumber(current) + " fraction=" + OsView::dumpNumber(std::round(fraction * 1000) / 1000);
    v.setAccessibilityHint(std::to_string(int(std::lround(fraction * 100))) + "%");
    v.setBackgroundColor(OsColor::colorWithWhite(0.88));
}

void OsDeclSliderNode::appendDump(OsDeclElement&, std::string& out) const
{
    out += " value=" + OsView::dumpNumber(value ? value.value() : minimum);
}

void OsDeclPickerNode::makeChildren(OsDeclElement&, OsDeclViews& out) const
{
    std::string current = selection ? selection.value() : std::string();
    std::string shown;
    for (auto const& option : options) {
        if (option.tag == current)
            shown = option.title;
    }
    out.push_back(OsDeclHStack({ OsDeclText(title), OsDeclSpacer(), OsDeclText(shown).foregroundColor(OsColor::secondaryLabelColor()) }));
}

std::shared_ptr<OsView> OsDeclPickerNode::makePlatformView(OsDeclElement&) const
{
    auto view = OsDeclPlatformView::make("picker");
    view->accessible = true;
    return view;
}

void OsDeclPickerNode::updatePlatformView(OsDeclElement&, OsView& view) const
{
    auto& v = static_cast<OsDeclPlatformView&>(view);
    v.setAccessibilityLabel(title);
    v.attributes = " selection=" + OsView::dumpQuoted(selection ? selection.value() : std::string());
}

bool OsDeclPickerNode::pick(std::string const& tag) const
{
    for (auto const& option : options) {
        if (option.tag == tag || option.title == tag) {
            if (selection)
                selection.set(option.tag);
            return true;
        }
    }
    return false;
}

std::shared_ptr<OsView> OsDeclMenuNode::makePlatformView(OsDeclElement&) const
{
    auto view = OsDeclPlatformView::make(isContextMenu ? "contextMenu" : "menu");
    view->accessible = !isContextMenu;
    return view;
}

void OsDeclMenuNode::updatePlatformView(OsDeclElement&, OsView& view) const
{
    auto& v = static_cast<OsDeclPlatformView&>(view);
    std::string titles;
    for (auto const& item : items)
        titles += (titles.empty() ? "" : "|") + item.title;
    v.attributes = " items=" + OsView::dumpQuoted(titles);
}

bool OsDeclMenuNode::choose(std::vector<std::string> const& path) const
{
    auto const* level = &items;
    for (size_t i = 0; i < path.size(); ++i) {
        auto it = std::find_if(level->begin(), level->end(), [&](OsDeclMenuItem const& item) { return item.title == path[i]; });
        if (it == level->end())
            return false;
        if (i + 1 == path.size()) {
            if (!it->action)
                return false;
            it->action();
            return true;
        }
        level = &it->children;
    }
    return false;
}

std::string OsDeclPresentationNode::kindName() const
{
    switch (kind) {
    case Kind::Sheet:
        return "Sheet";
    case Kind::Popover:
        return "Popover";
    case Kind::Alert:
        return "Alert";
    case Kind::ConfirmationDialog:
        return "ConfirmationDialog";
    }
    return "Presentation";
}

void OsDeclPresentationNode::appendDump(OsDeclElement&, std::string& out) const
{
    out += std::string(" presented=") + (isPresented && isPresented.value() ? "1" : "0");
}

void OsDeclPresentationNode::dismiss() const
{
    if (isPresented && isPresented.value()) {
        isPresented.set(false);
        if (onDismiss)
            onDismiss();
    }
}

std::shared_ptr<OsView> OsDeclAccessibilityNode::makePlatformView(OsDeclElement&) const
{
    auto view = OsDeclPlatformView::make("accessibility");
    return view;
}

void OsDeclAccessibilityNode::updatePlatformView(OsDeclElement& e, OsView& view) const
{
    auto& v = static_cast<OsDeclPlatformView&>(view);
    v.accessible = !hidden && (combine || label || value);
    v.setIsAccessibilityElement(v.accessible);
    if (label || combine)
        v.setAccessibilityLabel(accessibilityText(e));
    if (identifier)
        v.setAccessibilityIdentifier(*identifier);
    if (hint)
        v.setAccessibilityHint(*hint);
    std::string a;
    if (value)
        a += " value=" + OsView::dumpQuoted(*value);
    for (auto const& trait : traits)
        a += " trait=" + trait;
    for (auto const& [name, action] : actions)
        a += " action=" + OsView::dumpQuoted(name);
    if (hidden)
        a += " accessibilityHidden";
    if (largeContentTitle)
        a += " largeContent=" + OsView::dumpQuoted(*largeContentTitle);
    v.attributes = a;
    if (!actions.empty() && !v.hasTapActions() && traits.end() != std::find(traits.begin(), traits.end(), "button")) {
        auto first = actions.front().second;
        v.addTapAction(first);
    }
}

std::string OsDeclAccessibilityNode::accessibilityText(OsDeclElement& e) const
{
    if (label)
        return *label;
    if (!combine)
        return {};
    std::string text;
    e.forEach([&](OsDeclElement& d) {
        if (&d == &e || !OsDeclElementIsShown(d))
            return;
        if (auto* t = dynamic_cast<OsDeclTextNode const*>(&d.node())) {
            if (!text.empty())
                text += ", ";
            text += t->text;
        }
    });
    return text;
}

void OsDeclAccessibilityNode::appendDump(OsDeclElement&, std::string& out) const
{
    if (identifier)
        out += " id=" + OsView::dumpQuoted(*identifier);
    if (label)
        out += " label=" + OsView::dumpQuoted(*label);
}

namespace {

class OsDeclLocatedTapNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::function<void(OsPoint)> action;
    std::string kindName() const override { return "TapGesture"; }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement& e) const override
    {
        auto view = OsDeclPlatformView::make("tap");
        OsDeclElement* element = &e;
        auto alive = std::weak_ptr<OsDeclGraph>(e.graph().weak_from_this());
        std::weak_ptr<OsView> weakView = view;
        view->addGestureRecognizer(OsTapGestureRecognizer::create([element, alive, weakView](OsGestureRecognizer& recognizer) {
            auto strong = weakView.lock();
            if (!alive.lock() || !strong || recognizer.state() != OsGestureRecognizerState::Ended)
                return;
            auto* node = dynamic_cast<OsDeclLocatedTapNode const*>(&element->node());
            if (node && node->action && element->environment().get(OsDeclEnvIsEnabled))
                node->action(recognizer.locationInView(strong.get()));
        }));
        return view;
    }
    // A tap that is off takes no touches, so the views beneath keep theirs.
    void updatePlatformView(OsDeclElement&, OsView& view) const override
    {
        for (auto const& recognizer : view.gestureRecognizers())
            recognizer->setEnabled(enabled);
    }
    bool performPrimaryAction(OsDeclElement& e) const override
    {
        if (!action || !enabled || !e.environment().get(OsDeclEnvIsEnabled))
            return false;
        action({ e.frame().size.width / 2, e.frame().size.height / 2 });
        return true;
    }
    bool enabled { true };
};

class OsDeclTransactionNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::function<void(OsDeclAnimation&)> amend;
    std::string kindName() const override { return "Transaction"; }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        auto outer = e.graph().placementAnimation();
        if (outer && amend) {
            auto amended = *outer;
            amend(amended);
            e.graph().setPlacementAnimation(amended);
        }
        OsDeclModifierNode::placeChildren(e, frame);
        e.graph().setPlacementAnimation(outer);
    }
};

} // namespace

std::shared_ptr<OsView> OsDeclTapNode::makePlatformView(OsDeclElement& e) const
{
    auto view = OsDeclPlatformView::make("tap");
    OsDeclElement* element = &e;
    auto alive = std::weak_ptr<OsDeclGraph>(e.graph().weak_from_this());
    view->addTapAction([element, alive] {
        if (alive.lock())
            element->node().performPrimaryAction(*element);
    });
    return view;
}

bool OsDeclTapNode::performPrimaryAction(OsDeclElement& e) const
{
    if (!action || !e.environment().get(OsDeclEnvIsEnabled))
        return false;
    action();
    return true;
}

OsSize OsDeclScrollNode::sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const
{
    auto* child = declOnlyChild(e);
    OsSize content = child ? child->sizeThatFits(axis == OsDeclAxis::Vertical ? OsDeclProposedSize { p.width, std::nullopt } : OsDeclProposedSize { std::nullopt, p.height })
                           : OsSize {};
    return p.replacingUnspecified(content);
}

void OsDeclScrollNode::placeChildren(OsDeclElement& e, OsRect frame) const
{
    auto* child = declOnlyChild(e);
    if (!child)
        return;
    OsSize content = child->sizeThatFits(axis == OsDeclAxis::Vertical ? OsDeclProposedSize { frame.size.width, std::nullopt }
                                                                       : OsDeclProposedSize { std::nullopt, frame.size.height });
    auto& scroll = e.storage<Scroll>();
    scroll.contentSize = content;
    OsFloat maxX = std::max<OsFloat>(0, content.width - frame.size.width);
    OsFloat maxY = std::max<OsFloat>(0, content.height - frame.size.height);
    scroll.offset = { std::clamp(scroll.offset.x, 0.0, maxX), std::clamp(scroll.offset.y, 0.0, maxY) };
    child->place({ frame.origin.x - scroll.offset.x, frame.origin.y - scroll.offset.y, content.width, content.height });
}

void OsDeclScrollNode::scrollTo(OsDeclElement& e, OsPoint offset)
{
    e.storage<Scroll>().offset = offset;
    e.invalidateLayout();
}

std::shared_ptr<OsView> OsDeclScrollNode::makePlatformView(OsDeclElement&) const
{
    return OsDeclPlatformView::make("scroll");
}

void OsDeclScrollNode::updatePlatformView(OsDeclElement& e, OsView& view) const
{
    auto& v = static_cast<OsDeclPlatformView&>(view);
    auto& scroll = e.storage<Scroll>();
    v.attributes = " contentSize=" + OsView::dumpNumber(scroll.contentSize.width) + "x" + OsView::dumpNumber(scroll.contentSize.height)
        + " offset=" + OsView::dumpNumber(scroll.offset.x) + "," + OsView::dumpNumber(scroll.offset.y);
}

void OsDeclScrollNode::appendDump(OsDeclElement& e, std::string& out) const
{
    auto& scroll = e.storage<Scroll>();
    out += " content=" + OsStringFromSize(scroll.contentSize);
}

// ---- constructors and modifiers of OsDeclView -------------------------------------------

OsDeclView::OsDeclView() : m_node(std::make_shared<OsDeclEmptyNode>()) { }

OsDeclView OsDeclEmpty() { return OsDeclView(); }

OsDeclView OsDeclText(std::string text)
{
    return OsDeclView(std::make_shared<OsDeclTextNode>(std::move(text)));
}

OsDeclView OsDeclSpacer(std::optional<OsFloat> minLength)
{
    auto node = std::make_shared<OsDeclSpacerNode>();
    node->minLength = minLength;
    return OsDeclView(node);
}

OsDeclView OsDeclColor(OsColor color)
{
    auto node = std::make_shared<OsDeclShapeNode>();
    node->fill = color;
    node->isColor = true;
    return OsDeclView(node);
}

OsDeclView OsDeclBlurView(OsBlurEffectStyle style, OsFloat cornerRadius)
{
    auto node = std::make_shared<OsDeclMaterialNode>();
    node->style = style;
    node->cornerRadius = cornerRadius;
    return OsDeclView(node);
}

OsDeclView OsDeclMaterialView(OsDeclMaterial material, OsFloat cornerRadius)
{
    OsBlurEffectStyle style = OsBlurEffectStyle::SystemMaterial;
    switch (material) {
    case OsDeclMaterial::UltraThin: style = OsBlurEffectStyle::SystemUltraThinMaterial; break;
    case OsDeclMaterial::Thin: style = OsBlurEffectStyle::SystemThinMaterial; break;
    case OsDeclMaterial::Regular: style = OsBlurEffectStyle::SystemMaterial; break;
    case OsDeclMaterial::Thick: style = OsBlurEffectStyle::SystemThickMaterial; break;
    case OsDeclMaterial::Chrome: style = OsBlurEffectStyle::SystemChromeMaterial; break;
    }
    return OsDeclBlurView(style, cornerRadius);
}

OsDeclView OsDeclShape(OsDeclShapeKind kind, OsColor fill, OsFloat cornerRadius)
{
    auto node = std::make_shared<OsDeclShapeNode>();
    node->shape = kind;
    node->fill = fill;
    node->cornerRadius = cornerRadius;
    return OsDeclView(node);
}

OsDeclView OsDeclRectangle(OsColor fill) { return OsDeclShape(OsDeclShapeKind::Rectangle, fill); }
OsDeclView OsDeclRoundedRectangle(OsFloat radius, OsColor fill) { return OsDeclShape(OsDeclShapeKind::RoundedRectangle, fill, radius); }
OsDeclView OsDeclCircle(OsColor fill) { return OsDeclShape(OsDeclShapeKind::Circle, fill); }
OsDeclView OsDeclCapsule(OsColor fill) { return OsDeclShape(OsDeclShapeKind::Capsule, fill); }

OsDeclView OsDeclImage(std::string name, bool isSymbol, OsSize naturalSize)
{
    auto node = std::make_shared<OsDeclImageNode>();
    node->name = std::move(name);
    node->isSymbol = isSymbol;
    node->naturalSize = naturalSize;
    return OsDeclView(node);
}

OsDeclView OsDeclResizable(OsDeclView image)
{
    auto* source = dynamic_cast<OsDeclImageNode const*>(image.node().get());
    if (!source)
        return image;
    auto node = std::make_shared<OsDeclImageNode>(*source);
    node->resizable = true;
    return OsDeclView(node);
}

namespace {

OsDeclView declStack(OsDeclViews views, OsDeclAxis axis, OsDeclHorizontalAlignment h, OsDeclVerticalAlignment v, std::optional<OsFloat> spacing, bool lazy)
{
    auto node = std::make_shared<OsDeclStackNode>();
    node->views = std::move(views);
    node->axis = axis;
    node->horizontalAlignment = h;
    node->verticalAlignment = v;
    node->spacing = spacing;
    node->lazy = lazy;
    return OsDeclView(node);
}

} // namespace

OsDeclView OsDeclHStack(OsDeclViews views, OsDeclVerticalAlignment alignment, std::optional<OsFloat> spacing)
{
    return declStack(std::move(views), OsDeclAxis::Horizontal, OsDeclHorizontalAlignment::Center, alignment, spacing, false);
}

OsDeclView OsDeclVStack(OsDeclViews views, OsDeclHorizontalAlignment alignment, std::optional<OsFloat> spacing)
{
    return declStack(std::move(views), OsDeclAxis::Vertical, alignment, OsDeclVerticalAlignment::Center, spacing, false);
}

OsDeclView OsDeclLazyHStack(OsDeclViews views, OsDeclVerticalAlignment alignment, std::optional<OsFloat> spacing)
{
    return declStack(std::move(views), OsDeclAxis::Horizontal, OsDeclHorizontalAlignment::Center, alignment, spacing, true);
}

OsDeclView OsDeclLazyVStack(OsDeclViews views, OsDeclHorizontalAlignment alignment, std::optional<OsFloat> spacing)
{
    return declStack(std::move(views), OsDeclAxis::Vertical, alignment, OsDeclVerticalAlignment::Center, spacing, true);
}

OsDeclView OsDeclZStack(OsDeclViews views, OsDeclAlignment alignment)
{
    auto node = std::make_shared<OsDeclZStackNode>();
    node->views = std::move(views);
    node->alignment = alignment;
    return OsDeclView(node);
}

OsDeclView OsDeclGroup(OsDeclViews views)
{
    return OsDeclView(std::make_shared<OsDeclGroupNode>(std::move(views)));
}

OsDeclView OsDeclLazyVGridAdaptive(OsDeclViews views, OsFloat minimumColumnWidth, std::optional<OsFloat> maximumColumnWidth,
    std::optional<OsFloat> spacing, OsDeclHorizontalAlignment alignment)
{
    auto node = std::make_shared<OsDeclGridNode>();
    node->views = std::move(views);
    node->minimumColumnWidth = std::max<OsFloat>(1, minimumColumnWidth);
    node->maximumColumnWidth = maximumColumnWidth;
    node->spacing = spacing;
    node->alignment = alignment;
    return OsDeclView(node);
}

OsDeclView OsDeclLazyVGridFixed(OsDeclViews views, int columns, std::optional<OsFloat> spacing)
{
    auto node = std::make_shared<OsDeclGridNode>();
    node->views = std::move(views);
    node->fixedColumns = std::max(1, columns);
    node->spacing = spacing;
    return OsDeclView(node);
}

OsDeclView OsDeclScrollView(OsDeclView content, OsDeclAxis axis, bool showsIndicators)
{
    auto node = std::make_shared<OsDeclScrollNode>();
    node->content = std::move(content);
    node->axis = axis;
    node->showsIndicators = showsIndicators;
    return OsDeclView(node);
}

OsDeclView OsDeclList(OsDeclViews rows)
{
    OsDeclViews laidOut;
    laidOut.reserve(rows.size() * 2);
    for (size_t i = 0; i < rows.size(); ++i) {
        auto const& row = rows[i];
        auto id = row.node()->explicitIdentifier();
        auto cell = row.padding(OsDeclEdgeInsets { 11, 20, 11, 20 }).frame({ .maxWidth = INFINITY, .alignment = OsDeclAlignment::leading() });
        laidOut.push_back(id ? cell.id(*id) : cell);
        if (i + 1 < rows.size()) {
            auto separator = OsDeclColor(OsColor::colorWithRGBA(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.29)).frame(std::nullopt, 0.5).padding(OsDeclEdgeLeading, 20);
            laidOut.push_back(id ? separator.id(*id + ".separator") : separator);
        }
    }
    return OsDeclScrollView(OsDeclLazyVStack(std::move(laidOut), OsDeclHorizontalAlignment::Leading, 0.0));
}

OsDeclView OsDeclViewThatFits(OsDeclViews views, std::optional<OsDeclAxis> onlyAxis)
{
    auto node = std::make_shared<OsDeclViewThatFitsNode>();
    node->views = std::move(views);
    node->onlyAxis = onlyAxis;
    return OsDeclView(node);
}

OsDeclView OsDeclGeometryReader(std::function<OsDeclView(OsDeclGeometryProxy const&)> build)
{
    auto node = std::make_shared<OsDeclGeometryReaderNode>();
    node->build = std::move(build);
    return OsDeclView(node);
}

OsDeclView OsDeclButton(OsDeclView label, std::function<void()> action, std::string role)
{
    auto node = std::make_shared<OsDeclButtonNode>();
    node->label = std::move(label);
    node->action = std::move(action);
    node->role = std::move(role);
    return OsDeclView(node);
}

OsDeclView OsDeclButton(std::string title, std::function<void()> action, std::string role)
{
    return OsDeclButton(OsDeclText(std::move(title)), std::move(action), std::move(role));
}

OsDeclView OsDeclButtonStyled(OsDeclView button, OsDeclButtonStyle style)
{
    auto* source = dynamic_cast<OsDeclButtonNode const*>(button.node().get());
    if (!source)
        return button;
    auto node = std::make_shared<OsDeclButtonNode>(*source);
    node->style = std::move(style);
    return OsDeclView(node);
}

OsDeclView OsDeclToggle(std::string title, OsDeclBinding<bool> isOn)
{
    auto node = std::make_shared<OsDeclToggleNode>();
    node->title = std::move(title);
    node->isOn = std::move(isOn);
    return OsDeclView(node);
}

OsDeclView OsDeclSlider(OsDeclBinding<double> value, double minimum, double maximum, std::optional<double> step, std::function<void(bool)> onEditingChanged)
{
    auto node = std::make_shared<OsDeclSliderNode>();
    node->value = std::move(value);
    node->minimum = minimum;
    node->maximum = maximum;
    node->step = step;
    node->onEditingChanged = std::move(onEditingChanged);
    return OsDeclView(node);
}

OsDeclView OsDeclPicker(std::string title, OsDeclBinding<std::string> selection, std::vector<OsDeclPickerOption> options)
{
    auto node = std::make_shared<OsDeclPickerNode>();
    node->title = std::move(title);
    node->selection = std::move(selection);
    node->options = std::move(options);
    return OsDeclView(node);
}

OsDeclView OsDeclMenu(OsDeclView label, std::vector<OsDeclMenuItem> items)
{
    auto node = std::make_shared<OsDeclMenuNode>();
    node->label = std::move(label);
    node->items = std::move(items);
    return OsDeclView(node);
}

OsDeclView OsDeclContextMenu(OsDeclView content, std::vector<OsDeclMenuItem> items)
{
    auto node = std::make_shared<OsDeclMenuNode>();
    node->label = std::move(content);
    node->items = std::move(items);
    node->isContextMenu = true;
    return OsDeclView(node);
}

OsDeclView OsDeclViewRepresentable(std::string name, std::function<std::shared_ptr<OsView>()> make, std::function<void(OsView&)> update,
    std::function<OsSize(OsDeclProposedSize)> sizeThatFits)
{
    auto node = std::make_shared<OsDeclRepresentableNode>();
    node->name = std::move(name);
    node->make = std::move(make);
    node->update = std::move(update);
    node->fit = std::move(sizeThatFits);
    return OsDeclView(node);
}

namespace {

OsDeclView declPresentation(OsDeclView presenter, OsDeclPresentationNode::Kind kind, OsDeclBinding<bool> isPresented)
{
    auto node = std::make_shared<OsDeclPresentationNode>(std::move(presenter));
    node->kind = kind;
    node->isPresented = std::move(isPresented);
    return OsDeclView(node);
}

} // namespace

OsDeclView OsDeclSheet(OsDeclView presenter, OsDeclBinding<bool> isPresented, std::vector<OsDeclDetent> detents, std::function<OsDeclView()> content,
    std::function<void()> onDismiss)
{
    auto view = declPresentation(std::move(presenter), OsDeclPresentationNode::Kind::Sheet, std::move(isPresented));
    auto node = std::const_pointer_cast<OsDeclPresentationNode>(std::static_pointer_cast<OsDeclPresentationNode const>(view.node()));
    node->detents = detents.empty() ? std::vector<OsDeclDetent> { OsDeclDetent::large() } : std::move(detents);
    node->content = std::move(content);
    node->onDismiss = std::move(onDismiss);
    return view;
}

OsDeclView OsDeclPopover(OsDeclView presenter, OsDeclBinding<bool> isPresented, std::function<OsDeclView()> content)
{
    auto view = declPresentation(std::move(presenter), OsDeclPresentationNode::Kind::Popover, std::move(isPresented));
    auto node = std::const_pointer_cast<OsDeclPresentationNode>(std::static_pointer_cast<OsDeclPresentationNode const>(view.node()));
    node->content = std::move(content);
    return view;
}

OsDeclView OsDeclAlert(OsDeclView presenter, std::string title, OsDeclBinding<bool> isPresented, std::vector<OsDeclAlertButton> buttons, std::string message)
{
    auto view = declPresentation(std::move(presenter), OsDeclPresentationNode::Kind::Alert, std::move(isPresented));
    auto node = std::const_pointer_cast<OsDeclPresentationNode>(std::static_pointer_cast<OsDeclPresentationNode const>(view.node()));
    node->title = std::move(title);
    node->buttons = std::move(buttons);
    node->message = std::move(message);
    return view;
}

OsDeclView OsDeclConfirmationDialog(OsDeclView presenter, std::string title, OsDeclBinding<bool> isPresented, std::vector<OsDeclAlertButton> buttons,
    std::string message)
{
    auto view = OsDeclAlert(std::move(presenter), std::move(title), std::move(isPresented), std::move(buttons), std::move(message));
    std::const_pointer_cast<OsDeclPresentationNode>(std::static_pointer_cast<OsDeclPresentationNode const>(view.node()))->kind
        = OsDeclPresentationNode::Kind::ConfirmationDialog;
    return view;
}

OsFloat OsDeclDetent::resolvedHeight(OsFloat containerHeight) const
{
    switch (kind) {
    case Kind::Height:
        return std::clamp<OsFloat>(value, 0, containerHeight);
    case Kind::Fraction:
    case Kind::Medium:
        return std::round(containerHeight * std::clamp<OsFloat>(value, 0, 1));
    case Kind::Large:
        return containerHeight;
    }
    return containerHeight;
}

OsDeclView OsDeclView::modified(std::shared_ptr<OsDeclNode const> modifierNode) const
{
    return OsDeclView(std::move(modifierNode));
}

// A modifier wraps the view in a node of its kind and sets the node's values.
template<class Node, class Setup> OsDeclView osDeclModified(OsDeclView const& content, Setup setup)
{
    auto node = std::make_shared<Node>(content);
    setup(*node);
    return OsDeclView(node);
}

OsDeclView OsDeclView::alignmentGuide(OsDeclHorizontalAlignment alignment, std::function<OsFloat(OsDeclViewDimensions const&)> compute) const
{
    return osDeclModified<OsDeclAlignmentGuideNode>(*this, [&](OsDeclAlignmentGuideNode& n) { n.guide = alignment.id; n.compute = std::move(compute); });
}

OsDeclView OsDeclView::alignmentGuide(OsDeclVerticalAlignment alignment, std::function<OsFloat(OsDeclViewDimensions const&)> compute) const
{
    return osDeclModified<OsDeclAlignmentGuideNode>(*this, [&](OsDeclAlignmentGuideNode& n) { n.guide = alignment.id; n.compute = std::move(compute); });
}

OsDeclView OsDeclView::id(std::string identifier) const
{
    return osDeclModified<OsDeclIdentityNode>(*this, [&](OsDeclIdentityNode& n) { n.identifier = std::move(identifier); });
}

OsDeclView OsDeclView::padding(OsFloat length) const { return padding(OsDeclEdgeInsets::uniform(length)); }
OsDeclView OsDeclView::padding(OsDeclEdgeSet edges, OsFloat length) const { return padding(OsDeclEdgeInsets::on(edges, length)); }

OsDeclView OsDeclView::padding(OsDeclEdgeInsets insets) const
{
    return osDeclModified<OsDeclPaddingNode>(*this, [&](OsDeclPaddingNode& n) { n.insets = insets; });
}

OsDeclView OsDeclView::frame(std::optional<OsFloat> width, std::optional<OsFloat> height, OsDeclAlignment alignment) const
{
    return osDeclModified<OsDeclFixedFrameNode>(*this, [&](OsDeclFixedFrameNode& n) { n.width = width; n.height = height; n.alignment = alignment; });
}

OsDeclView OsDeclView::frame(FlexibleFrame f) const
{
    return osDeclModified<OsDeclFlexibleFrameNode>(*this, [&](OsDeclFlexibleFrameNode& n) { n.f = f; });
}

OsDeclView OsDeclView::fixedSize(bool horizontal, bool vertical) const
{
    return osDeclModified<OsDeclFixedSizeNode>(*this, [&](OsDeclFixedSizeNode& n) { n.horizontal = horizontal; n.vertical = vertical; });
}

OsDeclView OsDeclView::layoutPriority(double priority) const
{
    return osDeclModified<OsDeclPriorityNode>(*this, [&](OsDeclPriorityNode& n) { n.priority = priority; });
}

OsDeclView OsDeclView::offset(OsFloat x, OsFloat y) const
{
    return osDeclModified<OsDeclOffsetNode>(*this, [&](OsDeclOffsetNode& n) { n.x = x; n.y = y; });
}

OsDeclView OsDeclView::zIndex(double value) const
{
    return osDeclModified<OsDeclZIndexNode>(*this, [&](OsDeclZIndexNode& n) { n.value = value; });
}

OsDeclView OsDeclView::background(OsDeclView secondary, OsDeclAlignment alignment) const
{
    auto node = std::make_shared<OsDeclLayeredNode>();
    node->content = *this;
    node->secondary = std::move(secondary);
    node->alignment = alignment;
    node->isBackground = true;
    return OsDeclView(node);
}

OsDeclView OsDeclView::background(OsColor color) const { return background(OsDeclColor(color)); }

OsDeclView OsDeclView::background(OsDeclMaterial material, OsFloat cornerRadius) const
{
    return background(OsDeclMaterialView(material, cornerRadius));
}

OsDeclView OsDeclView::overlay(OsDeclView secondary, OsDeclAlignment alignment) const
{
    auto node = std::make_shared<OsDeclLayeredNode>();
    node->content = *this;
    node->secondary = std::move(secondary);
    node->alignment = alignment;
    node->isBackground = false;
    return OsDeclView(node);
}

OsDeclView OsDeclView::ignoresSafeArea() const
{
    return environment(OsDeclEnvSafeAreaInsets, OsEdgeInsets {});
}

OsDeclView OsDeclView::aspectRatio(std::optional<OsFloat> ratio, bool fill) const
{
    return osDeclModified<OsDeclAspectRatioNode>(*this, [&](OsDeclAspectRatioNode& n) { n.ratio = ratio; n.fill = fill; });
}

OsDeclView OsDeclView::environmentBox(void const* key, std::shared_ptr<OsDeclBoxBase const> value) const
{
    return osDeclModified<OsDeclEnvironmentNode>(*this, [&](OsDeclEnvironmentNode& n) { n.key = key; n.value = std::move(value); });
}

OsDeclView OsDeclView::environmentObjectOfType(std::type_index type, std::shared_ptr<void> object) const
{
    return osDeclModified<OsDeclEnvironmentNode>(*this, [&](OsDeclEnvironmentNode& n) { n.objectType = type; n.object = std::move(object); });
}

OsDeclView OsDeclView::foregroundColor(std::optional<OsColor> color) const { return environment(OsDeclEnvForegroundColor, color); }
OsDeclView OsDeclView::tint(OsColor color) const { return environment(OsDeclEnvTintColor, color); }
OsDeclView OsDeclView::font(OsDeclFont font) const { return environment(OsDeclEnvFont, font); }
OsDeclView OsDeclView::lineLimit(std::optional<int> limit) const { return environment(OsDeclEnvLineLimit, limit); }
OsDeclView OsDeclView::disabled(bool isDisabled) const
{
    // Disabling only narrows: a disabled ancestor keeps its subtree disabled.
    if (!isDisabled)
        return *this;
    return environment(OsDeclEnvIsEnabled, false);
}
OsDeclView OsDeclView::layoutDirection(OsDeclLayoutDirection direction) const { return environment(OsDeclEnvLayoutDirection, direction); }

OsDeclView OsDeclView::preferenceBox(void const* key, std::shared_ptr<OsDeclBoxBase const> value, std::shared_ptr<OsDeclBoxBase const> defaultValue,
    Reducer reduce) const
{
    return osDeclModified<OsDeclPreferenceNode>(*this, [&](OsDeclPreferenceNode& n) { n.key = key; n.value = std::move(value); n.defaultValue = std::move(defaultValue); n.reduce = std::move(reduce); });
}

OsDeclView OsDeclView::onPreferenceChangeBox(void const* key, std::shared_ptr<OsDeclBoxBase const> defaultValue, Reducer reduce,
    std::function<void(OsDeclBoxBase const&)> action) const
{
    return osDeclModified<OsDeclPreferenceObserverNode>(*this, [&](OsDeclPreferenceObserverNode& n) { n.key = key; n.defaultValue = std::move(defaultValue); n.reduce = std::move(reduce); n.action = std::move(action); });
}

OsDeclView OsDeclView::onAppear(std::function<void()> action) const
{
    return osDeclModified<OsDeclLifecycleNode>(*this, [&](OsDeclLifecycleNode& n) { n.onAppear = std::move(action); });
}

OsDeclView OsDeclView::onDisappear(std::function<void()> action) const
{
    return osDeclModified<OsDeclLifecycleNode>(*this, [&](OsDeclLifecycleNode& n) { n.onDisappear = std::move(action); });
}

OsDeclView OsDeclView::onChangeBox(std::shared_ptr<OsDeclBoxBase const> value, std::function<void(OsDeclBoxBase const&, OsDeclBoxBase const&)> action) const
{
    return osDeclModified<OsDeclLifecycleNode>(*this, [&](OsDeclLifecycleNode& n) { n.observed = std::move(value); n.onChange = std::move(action); });
}

OsDeclView OsDeclView::task(std::function<void(TaskCancelled)> work, std::string identifier) const
{
    return osDeclModified<OsDeclLifecycleNode>(*this, [&](OsDeclLifecycleNode& n) { n.task = std::move(work); n.taskIdentifier = std::move(identifier); });
}

namespace {

// Appearance modifiers on one view share one node, so that a chain of them
// makes one platform view.
std::shared_ptr<OsDeclAppearanceNode> declAppearance(OsDeclView const& view)
{
    if (auto* existing = dynamic_cast<OsDeclAppearanceNode const*>(view.node().get()))
        return std::make_shared<OsDeclAppearanceNode>(*existing);
    return std::make_shared<OsDeclAppearanceNode>(view);
}

std::shared_ptr<OsDeclAccessibilityNode> declAccessibility(OsDeclView const& view)
{
    if (auto* existing = dynamic_cast<OsDeclAccessibilityNode const*>(view.node().get()))
        return existing->copy();
    return std::make_shared<OsDeclAccessibilityNode>(view);
}

} // namespace

OsDeclView OsDeclView::opacity(double value) const
{
    auto node = declAppearance(*this);
    node->opacity = std::clamp(value, 0.0, 1.0) * node->opacity.value_or(1);
    return OsDeclView(node);
}

OsDeclView OsDeclView::cornerRadius(OsFloat radius) const
{
    auto node = declAppearance(*this);
    node->cornerRadius = radius;
    node->clipped = true;
    return OsDeclView(node);
}

OsDeclView OsDeclView::allowsHitTesting(bool enabled) const
{
    auto node = declAppearance(*this);
    node->hitTestingDisabled = !enabled;
    return OsDeclView(node);
}

OsDeclView OsDeclView::clipped() const
{
    auto node = declAppearance(*this);
    node->clipped = true;
    return OsDeclView(node);
}

OsDeclView OsDeclView::shadow(OsColor color, OsFloat radius, OsFloat x, OsFloat y) const
{
    auto node = declAppearance(*this);
    node->shadowColor = color;
    node->shadowRadius = radius;
    node->shadowX = x;
    node->shadowY = y;
    return OsDeclView(node);
}

OsDeclView OsDeclView::blur(OsFloat radius) const
{
    auto node = declAppearance(*this);
    node->blur = radius;
    return OsDeclView(node);
}

OsDeclView OsDeclView::mask(OsDeclView maskView) const
{
    auto node = declAppearance(*this);
    node->maskView = std::move(maskView);
    return OsDeclView(node);
}

OsDeclView OsDeclView::blendMode(std::string mode) const
{
    auto node = declAppearance(*this);
    node->blendMode = std::move(mode);
    return OsDeclView(node);
}

OsDeclView OsDeclView::border(OsColor color, OsFloat width) const
{
    auto node = declAppearance(*this);
    node->borderColor = color;
    node->borderWidth = width;
    return OsDeclView(node);
}

OsDeclView OsDeclView::hidden(bool isHidden) const
{
    auto node = declAppearance(*this);
    node->hidden = isHidden;
    return OsDeclView(node);
}

OsDeclView OsDeclView::scaleEffect(OsFloat x, OsFloat y) const
{
    auto node = declAppearance(*this);
    node->scaleX *= x;
    node->scaleY *= y;
    return OsDeclView(node);
}

OsDeclView OsDeclView::rotationEffect(double radians) const
{
    auto node = declAppearance(*this);
    node->rotation += radians;
    return OsDeclView(node);
}

OsDeclView OsDeclView::onTapGesture(std::function<void()> action, int count) const
{
    return osDeclModified<OsDeclTapNode>(*this, [&](OsDeclTapNode& n) { n.action = std::move(action); n.count = count; });
}

OsDeclView OsDeclView::onTapGestureAt(std::function<void(OsPoint)> action, bool enabled) const
{
    return osDeclModified<OsDeclLocatedTapNode>(*this, [&](OsDeclLocatedTapNode& n) {
        n.action = std::move(action);
        n.enabled = enabled;
    });
}

OsDeclView OsDeclView::transaction(std::function<void(OsDeclAnimation&)> amend) const
{
    return osDeclModified<OsDeclTransactionNode>(*this, [&](OsDeclTransactionNode& n) { n.amend = std::move(amend); });
}

OsDeclView OsDeclView::animationBox(std::optional<OsDeclAnimation> anim, std::shared_ptr<OsDeclBoxBase const> value) const
{
    return osDeclModified<OsDeclAnimationNode>(*this, [&](OsDeclAnimationNode& n) { n.animation = anim; n.value = std::move(value); });
}

OsDeclView OsDeclView::transition(OsDeclTransition t) const
{
    return osDeclModified<OsDeclTransitionNode>(*this, [&](OsDeclTransitionNode& n) { n.value = std::move(t); });
}

OsDeclView OsDeclView::accessibilityLabel(std::string label) const
{
    auto node = declAccessibility(*this);
    node->label = std::move(label);
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityValue(std::string value) const
{
    auto node = declAccessibility(*this);
    node->value = std::move(value);
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityHint(std::string hint) const
{
    auto node = declAccessibility(*this);
    node->hint = std::move(hint);
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityIdentifier(std::string identifier) const
{
    auto node = declAccessibility(*this);
    node->identifier = std::move(identifier);
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityAddTraits(std::vector<std::string> traits) const
{
    auto node = declAccessibility(*this);
    node->traits.insert(node->traits.end(), traits.begin(), traits.end());
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityAction(std::string name, std::function<void()> action) const
{
    auto node = declAccessibility(*this);
    node->actions.emplace_back(std::move(name), std::move(action));
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityHidden(bool hidden) const
{
    auto node = declAccessibility(*this);
    node->hidden = hidden;
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityElementCombine() const
{
    auto node = declAccessibility(*this);
    node->combine = true;
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityShowsLargeContent(std::string title) const
{
    auto node = declAccessibility(*this);
    node->largeContentTitle = std::move(title);
    return OsDeclView(node);
}

OsDeclView OsDeclView::accessibilityFocused(std::function<bool()> isFocused) const
{
    auto node = declAccessibility(*this);
    node->isFocused = std::move(isFocused);
    return OsDeclView(node);
}
