#pragma once

#include "BEBookLayoutMode.h"
#include "PageProgressDirection.h"

#include <cstdint>
#include <string>

class BEContentCleanupJSOptions;
class BEWebViewFactoryPaginationOptions;
class BookContentLayoutProviding;
class BookEntityType;

// How one pagination run lays documents out: the text, the page geometry
// the hidden web view gets, the layout mode, the page direction and the
// configuration key. Configurations are compared by their key only.
struct PaginationLayoutConfiguration {
    uint64_t justification { 0 };     // 0 unset, 1 full, 2 none
    std::string fontFamily;           // empty: the book's own fonts
    double fontSize { 1 };            // the web view's text zoom factor
    uint64_t fontWeight { 1 };        // 1 normal, 2 bold
    double gutterWidth { 0 };
    int64_t columnCount { 1 };
    bool usePaginationLineGrid { false };
    bool isHorizontalScroll { false };
    BEBookLayoutMode layoutMode { BEBookLayoutMode::paged };
    double pageLength { 0 };
    uint64_t webViewPaginationMode { 0 };   // 0–4, as the pagination options
    PageProgressDirection pageProgressDirection { PageProgressDirection::leftToRight };
    double gapBetweenPages { 0 };
    bool respectLineBreaks { false };
    std::string key;

    // Field by field; the reserved layout mode is stored as paged.
    static PaginationLayoutConfiguration make(uint64_t justification, std::string fontFamily, double fontSize, uint64_t fontWeight,
        double gutterWidth, int64_t columnCount, bool usePaginationLineGrid, bool isHorizontalScroll, BEBookLayoutMode layoutMode,
        double pageLength, uint64_t webViewPaginationMode, PageProgressDirection, double gapBetweenPages, bool respectLineBreaks,
        std::string key);
    // From the options of a pagination web view and of the clean-up script
    // (which must name a font family); paged when the options paginate,
    // else horizontal or vertical scrolling.
    static PaginationLayoutConfiguration make(BEWebViewFactoryPaginationOptions const&, BEContentCleanupJSOptions const&,
        PageProgressDirection, int64_t columnCount, std::string key);
    // The configuration of the current layout: the layout's text settings,
    // the options' geometry and the book's page direction.
    static PaginationLayoutConfiguration make(BookContentLayoutProviding const&, BEWebViewFactoryPaginationOptions const&,
        BookEntityType const&);

    // "PaginationLayoutConfiguration:" and one "\n    name:value" line per field.
    std::string description() const;
};

