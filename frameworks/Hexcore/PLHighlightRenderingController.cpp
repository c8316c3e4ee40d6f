#include "PLHighlightRenderingController.h"

#include "OsBezierPath.h"
#include "OsGraphicsContext.h"
#include "OsLayer.h"
#include "PLHighlight.h"

#include <algorithm>

namespace PLHighlightRenderingControllerDetail {

constexpr double underlineThickness = 2;

bool isDarkPageTheme(int64_t pageTheme)
{
    return pageTheme == 3 || pageTheme >= 11;
}

OsColor rgb(uint32_t hex)
{
    return OsColor::colorWithRGBA(double((hex >> 16) & 0xff) / 255, double((hex >> 8) & 0xff) / 255, double(hex & 0xff) / 255);
}

OsBlendMode blendFor(int64_t mode)
{
    switch (mode) {
    case 2:
        return OsBlendMode::Screen;
    case 9:
        return OsBlendMode::Darken;
    default:
        return OsBlendMode::Multiply;
    }
}

}

using namespace PLHighlightRenderingControllerDetail;

std::shared_ptr<PLHighlightRenderingController> PLHighlightRenderingController::create()
{
    return std::shared_ptr<PLHighlightRenderingController>(new PLHighlightRenderingController);
}

PLHighlightRenderingController::~PLHighlightRenderingController()
{
    for (auto const& entry : m_entries)
        entry.layer->removeFromSuperlayer();
}

OsColor PLHighlightRenderingController::colorForStyle(int64_t style, int64_t pageTheme)
{
    bool dark = isDarkPageTheme(pageTheme);
    switch (style) {
    case 1:
        return rgb(dark ? 0x3f7a3a : 0xb5e7a0);
    case 2:
        return rgb(dark ? 0x2f5d8a : 0xa8d1ff);
    case 4:
        return rgb(dark ? 0x8a3a55 : 0xffb3c7);
    case 5:
        return rgb(dark ? 0x5e3f8a : 0xd4b5ff);
    case 6:
        return rgb(dark ? 0xff6b6b : 0xe5484d);
    default:
        return rgb(dark ? 0x8a7420 : 0xffe066);
    }
}

void PLHighlightRenderingController::setPageTheme(int64_t pageTheme)
{
    if (m_pageTheme == pageTheme)
        return;
    m_pageTheme = pageTheme;
    for (auto& entry : m_entries)
        render(entry);
}

void PLHighlightRenderingController::setAnnotationBlendMode(int64_t mode)
{
    m_blendMode = mode;
    for (auto const& entry : m_entries)
        entry.layer->setBlendMode(blendFor(mode));
}

void PLHighlightRenderingController::addHighlight(std::shared_ptr<PLHighlight> const& highlight, std::string const& data)
{
    if (!highlight)
        return;
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& entry) { return entry.data == data; });
    if (found != m_entries.end()) {
        found->highlight = highlight;
        render(*found);
        return;
    }
    Entry entry { data, highlight, OsLayer::create() };
    render(entry);
    m_entries.push_back(std::move(entry));
}

void PLHighlightRenderingController::removeHighlightForData(std::string const& data)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& entry) { return entry.data == data; });
    if (found == m_entries.end())
        return;
    found->layer->removeFromSuperlayer();
    m_entries.erase(found);
}

std::shared_ptr<PLHighlight> PLHighlightRenderingController::highlightWithData(std::string const& data) const
{
    for (auto const& entry : m_entries) {
        if (entry.data == data)
            return entry.highlight;
    }
    return nullptr;
}

void PLHighlightRenderingController::updatedHighlight(std::shared_ptr<PLHighlight> const& highlight, bool)
{
    for (auto& entry : m_entries) {
        if (entry.highlight == highlight)
            render(entry);
    }
}

void PLHighlightRenderingController::removeAll()
{
    for (auto const& entry : m_entries)
        entry.layer->removeFromSuperlayer();
    m_entries.clear();
}

std::vector<std::shared_ptr<OsLayer>> PLHighlightRenderingController::highlightLayers() const
{
    std::vector<std::shared_ptr<OsLayer>> layers;
    for (auto const& entry : m_entries)
        layers.push_back(entry.layer);
    return layers;
}

PLHighlightRenderingController::Entry const* PLHighlightRenderingController::entryForLayer(OsLayer const& layer) const
{
    for (auto const& entry : m_entries) {
        if (entry.layer.get() == &layer)
            return &entry;
    }
    return nullptr;
}

bool PLHighlightRenderingController::layerContainsHighlightAtPoint(OsLayer const& layer, OsPoint point) const
{
    auto entry = entryForLayer(layer);
    if (!entry || !entry->highlight)
        return false;
    auto origin = layer.frame().origin;
    OsPoint inPage { point.x + origin.x, point.y + origin.y };
    for (auto const& line : entry->highlight->lines()) {
        if (line && line->fullLineRect().contains(inPage))
            return true;
    }
    return false;
}

std::optional<std::string> PLHighlightRenderingController::annotationUuidForHighlightLayer(OsLayer const& layer) const
{
    auto entry = entryForLayer(layer);
    if (!entry || !entry->highlight || !entry->highlight->annotation())
        return std::nullopt;
    return entry->highlight->annotation()->annotationUuid();
}

void PLHighlightRenderingController::render(Entry& entry) const
{
    auto const& layer = entry.layer;
    for (auto sublayers = layer->sublayers(); auto const& sublayer : sublayers)
        sublayer->removeFromSuperlayer();
    auto const& highlight = *entry.highlight;
    OsRect bounds = OsRectNull;
    for (auto const& line : highlight.lines()) {
        if (line)
            bounds = bounds.unionWith(line->fullLineRect());
    }
    if (bounds.isNull()) {
        layer->setFrame(OsRectZero);
        return;
    }
    layer->setFrame(bounds);
    layer->setBlendMode(blendFor(m_blendMode));
    auto annotation = highlight.annotation();
    int64_t style = annotation ? annotation->annotationStyle() : 3;
    bool underline = style == 6 || (annotation && annotation->annotationIsUnderline());
    auto color = colorForStyle(underline ? 6 : style, m_pageTheme);
    for (auto const& line : highlight.lines()) {
        if (!line)
            continue;
        auto rect = line->fullLineRect().offsetBy(-bounds.minX(), -bounds.minY());
        auto shape = OsShapeLayer::create();
        shape->setFrame(OsRect { 0, 0, bounds.width(), bounds.height() });
        if (underline) {
            OsRect bar = line->underlineDirection() == 2
                ? OsRect { rect.maxX() - underlineThickness, rect.minY(), underlineThickness, rect.height() }
                : OsRect { rect.minX(), line->underlinePosition() - bounds.minY() - underlineThickness, rect.width(), underlineThickness };
            shape->path = OsBezierPath::rect(bar);
        } else {
            shape->path = OsBezierPath::roundedRect(rect, highlight.cornerRadius());
        }
        shape->fillColor = color;
        layer->addSublayer(shape);
    }
}
