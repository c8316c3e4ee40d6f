#pragma once

#include "OsGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class BEHighlightMenuElementDelegate;
class OsMenuElement;
class OsView;

// The highlight colour chooser as one inline menu element: a choice per
// style (green, blue, yellow, pink, purple, underline), for a new selection
// when no annotation is given and for that annotation otherwise. The page
// theme is the renderer's page-theme number the chooser is drawn for. The
// delegate is held weakly.
std::shared_ptr<OsMenuElement> OsCustomViewMenuElement_createHighlightMenuElement(int64_t pageTheme, std::optional<std::string> annotationUUID,
    std::shared_ptr<OsView> const& view, OsRect rect, std::weak_ptr<BEHighlightMenuElementDelegate> delegate);
