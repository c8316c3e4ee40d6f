#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class OsOperation;
class OsView;
class OsViewController;

// What the action menu and its scrubber ask of the open book: its geometry,
// page names and colours, and page pictures for the scrubbing strip.
class ActionMenuDataSource {
public:
    virtual ~ActionMenuDataSource() = default;
    virtual double bookHorizontalMargins() const = 0;
    virtual bool isVerticalContentProgression() const = 0;
    virtual bool isRightToLeft() const = 0;
    virtual bool isSpread() const = 0;
    virtual double gutterWidth() const = 0;
    virtual double contentInsetTop() const = 0;
    virtual OsEdgeInsets safeAreaInsets() const = 0;
    virtual OsSize contentSize() const = 0;
    virtual std::optional<std::string> pagesRemainingInChapterStringAfterPage(int64_t pageNumber) const = 0;
    virtual int64_t cacheImageSnappedScrubberPageNumber(int64_t pageNumber) const = 0;
    virtual double cacheImageSnappedScrubberProgress(double progress) const = 0;
    // Renders one page: the operation (when one is made) is handed over as
    // soon as it exists, the completion runs once with the picture or none.
    virtual void snapshotImageForPage(int64_t pageNumber, std::function<void(std::shared_ptr<OsOperation>)> onOperationCreation,
        std::function<void(std::optional<OsImage>)> completion)
        = 0;
    virtual std::shared_ptr<OsView> snapshotView() const = 0;
    virtual std::optional<std::string> chapterNameForPage(int64_t pageNumber) const = 0;
    virtual std::optional<OsColor> annotationColorForPage(int64_t pageNumber) const = 0;
    virtual int64_t pageNumberForProgress(double progress) const = 0;
    virtual std::shared_ptr<OsViewController> viewControllerForPage(int64_t pageNumber) const = 0;
};
