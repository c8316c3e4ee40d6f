#pragma once

#include "OsGeometry.h"

// Carries out the action menu's commands (the reader presenter).
class ActionMenuHandler {
public:
    virtual ~ActionMenuHandler() = default;
    virtual void showLibrary() = 0;
    virtual void showSearchFocussingSearchField(bool focus) = 0;
    virtual void showTableOfContents() = 0;
    virtual void showBookmarks() = 0;
    virtual void showSettings() = 0;
    virtual void shareBook() = 0;
    virtual void toggleBookmarkAndDismissActionMenu() = 0;
    virtual void updateSampleHeaderHeight(OsFloat height) = 0;
    // Whether a chapter scrub by the screen reader is possible that way.
    virtual bool rdaxCanChapterScrubGoingForward(bool forward) { return false; }
    virtual void rdaxChapterScrubGoingForward(bool forward) { }
};

// Moves the book while the scrubber is dragged (the book action mediator).
class ScrubHandler {
public:
    virtual ~ScrubHandler() = default;
    virtual void chapterScrubTo(double progress, bool refresh) = 0;
    virtual void chapterScrubToPageNumber(int64_t pageNumber, bool refresh) = 0;
    virtual void pageScrubTo(int64_t pageNumber) = 0;
};
