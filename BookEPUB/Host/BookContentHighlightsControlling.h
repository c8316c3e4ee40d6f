#pragma once

#include "BookContentAdornmentState.h"
#include "OsGeometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HighlightPaginationEntity;
class OsTouch;
class OsViewController;
class OsWebView;

// The highlights of one shown document: the highlight menu, note editors,
// hit tests, the interactive highlight that follows a finger, and the
// consolidation of a new range with the highlights it meets.
class BookContentHighlightsControlling {
public:
    virtual ~BookContentHighlightsControlling() = default;
    virtual void showHighlightMenu(std::string const& annotationUUID, std::shared_ptr<OsWebView> const&,
        std::shared_ptr<OsViewController> const& presentingViewController) = 0;
    virtual void showNoteEditorWith(std::string const& cfi, std::string const& selectedText, std::string const& representativeText,
        std::vector<OsRect> const& rects) = 0;
    virtual void showNoteEditor(std::string const& annotationUUID) = 0;
    virtual std::optional<std::string> annotationUUIDIntersecting(OsTouch const&) const = 0;
    virtual std::optional<std::string> annotationUUIDIntersecting(OsPoint) const = 0;
    virtual BookContentAccessoryAdornmentOverlap consolidateAnnotations(std::string const& selectionCFI) = 0;
    virtual bool isShowingInteractiveHighlight() const = 0;
    virtual void updateInteractiveHighlight(std::string const& cfi, std::vector<OsRect> const& rects, OsPoint point) = 0;
    virtual void removeInteractiveHighlight() = 0;
    virtual std::shared_ptr<HighlightPaginationEntity> highlightPaginationEntity(std::string const& annotationUUID) const = 0;
};
