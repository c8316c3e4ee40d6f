#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsLayer;
class PLHighlight;

// Keeps highlights under text keys and draws each as one layer: a box per
// line in the colour of the annotation's style on the current page theme
// (a bar along the line for underlines), blended over the page. The layers
// stay the same objects across updates, so adding them to a view again does
// not stack copies; removing a highlight takes its layer off the page.
class PLHighlightRenderingController : public OsObject {
public:
    static std::shared_ptr<PLHighlightRenderingController> create();
    ~PLHighlightRenderingController() override;

    void setCanUseFilters(bool canUseFilters) { m_canUseFilters = canUseFilters; }
    bool canUseFilters() const { return m_canUseFilters; }
    // 0 white, 1 sepia, 2 gray, 3 night, 5-10 the named themes (11-16 dark).
    void setPageTheme(int64_t);
    int64_t pageTheme() const { return m_pageTheme; }
    // 1 multiply (light pages), 2 screen (dark pages), 3 multiply (gray), 9 darken.
    void setAnnotationBlendMode(int64_t);
    int64_t annotationBlendMode() const { return m_blendMode; }

    void addHighlight(std::shared_ptr<PLHighlight> const&, std::string const& data);
    void removeHighlightForData(std::string const& data);
    std::shared_ptr<PLHighlight> highlightWithData(std::string const& data) const;
    // Redraws the highlight's layer from its lines.
    void updatedHighlight(std::shared_ptr<PLHighlight> const&, bool forceRerender);
    void removeAll();

    // One layer per highlight, in the order they were added.
    std::vector<std::shared_ptr<OsLayer>> highlightLayers() const;
    // The point is in the layer's own coordinates.
    bool layerContainsHighlightAtPoint(OsLayer const&, OsPoint) const;
    std::optional<std::string> annotationUuidForHighlightLayer(OsLayer const&) const;

    // The fill of a style number on a page theme (underline: its bar).
    static OsColor colorForStyle(int64_t style, int64_t pageTheme);

    std::string className() const override { return "PLHighlightRenderingController"; }

private:
    PLHighlightRenderingController() = default;
    struct Entry {
        std::string data;
        std::shared_ptr<PLHighlight> highlight;
        std::shared_ptr<OsLayer> layer;
    };
    Entry const* entryForLayer(OsLayer const&) const;
    void render(Entry&) const;

    bool m_canUseFilters { false };
    int64_t m_pageTheme { 0 };
    int64_t m_blendMode { 1 };
    std::vector<Entry> m_entries;
};
