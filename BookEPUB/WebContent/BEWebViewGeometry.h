#pragma once

#include "OsGeometry.h"
#include "OsResult.h"
#include "OsValue.h"
#include "RelativeValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsView;
class OsWebView;

// When a closure given to be_afterNextPresentation runs.
enum class BEPresentationState { update, stableUpdate, nextPresentationWithoutWaitingForPainting };

// What the page-count check needs of a layout configuration.
struct BEPageCountLayout {
    int64_t paginationMode { 0 }; // the web view's pagination modes, 0 scroll … 4 top to bottom
    bool isHorizontalScroll { false };
    double pageLength { 0 };
    double gutterWidth { 0 };
};

using BERelativePoint = RelativeValue<std::shared_ptr<OsView>, OsPoint>;
using BERelativeRect = RelativeValue<std::shared_ptr<OsView>, OsRect>;

// Geometry a content view offers in page (content) coordinates.
class ContentCoordinateConvertable {
public:
    virtual ~ContentCoordinateConvertable() = default;
    virtual BERelativePoint convertFromContent(OsPoint) const = 0;
    virtual OsPoint convertToContent(BERelativePoint const&) const = 0;
    virtual BERelativeRect convertFromContent(OsRect) const = 0;
    virtual OsRect convertToContent(BERelativeRect const&) const = 0;
};

// The estimated size united with the content size; none without an estimate.
std::optional<OsSize> be_estimatedContentSize(OsWebView&);
std::optional<OsPoint> be_desiredContentOffset(OsWebView&);
void be_setDesiredContentOffset(OsWebView&, std::optional<OsPoint>);

int64_t be_calculatedPageCount(OsWebView&);
double be_paginatedContentLength(OsWebView&);
// Reconciles the page count the page's scripts reported with the content
// size. A page length that is not positive, or a quotient that is not
// finite, keeps the scripts' count (logged) instead of stopping the program.
int64_t be_calcFinalPageCount(BEPageCountLayout const&, OsSize contentSize, int64_t pageCount);

// Conversions between the page's content coordinates and values based on the
// web view (the base of every value produced).
BERelativePoint be_convertFromContent(OsWebView&, OsPoint);
BERelativeRect be_convertFromContent(OsWebView&, OsRect);
OsPoint be_convertToContent(OsWebView&, BERelativePoint const&);
OsRect be_convertToContent(OsWebView&, BERelativeRect const&);

// Script calls. Every failure reaches the completion; a CFI is handed to the
// page as an escaped string literal (never pasted into the script's text).
void be_evaluate(OsWebView&, std::string const& script, std::function<void(OsResult<OsValue>)> completion);
void be_rectsForCFI(OsWebView&, std::string const& cfi, std::function<void(OsResult<std::vector<OsRect>>)> completion);
void be_firstRectForCFI(OsWebView&, std::string const& cfi, std::function<void(OsResult<OsRect>)> completion);
// Selects the CFI's range; false when it failed or the view went away.
void be_selectRangeForCFI(OsWebView&, std::string const& cfi, std::function<void(bool)> completion);

void be_afterNextPresentation(OsWebView&, BEPresentationState, std::function<void()> perform);

// Sends one accessibility reading-state value to a book web view (other web
// views ignore it); no value, nothing sent.
void be_updateAccessibilityValue(OsWebView&, std::string const& parameterKey, std::optional<OsValue> const& value);

// Selection, asked of the page (the engine's selection lives there).
void be_webSelectionRects(OsWebView&, std::function<void(std::vector<OsRect>)> completion);
void be_hasSelection(OsWebView&, std::function<void(bool)> completion);
void be_selectedText(OsWebView&, std::function<void(std::optional<std::string>)> completion);
void be_clearSelection(OsWebView&);
// One rectangle per selection rectangle in order; none when there are none.
void be_selectionRects(OsWebView&, std::function<void(std::optional<std::vector<OsRect>>)> completion);
void be_hasSelectablePositionAtPoint(OsWebView&, OsPoint, std::function<void(bool)> completion);
// Shows the selection's commands; the completion runs 0.2 s later.
void be_selectForWebView(OsWebView&, std::function<void()> completion);
