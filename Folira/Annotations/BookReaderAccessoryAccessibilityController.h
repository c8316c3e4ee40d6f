#pragma once

#include "BookContentAccessoryController.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsValue.h"
#include "PageLocation.h"

#include <memory>
#include <optional>
#include <vector>

class AnnotationProviding;
class HighlightPaginationEntity;
class PageNumberProviding;
class Paginating;
class PLAnnotationProvider;

// Tells the page's accessibility about the highlights drawn over one shown
// document (where each starts and ends on screen, which text it covers) and
// a few facts of the page: spread, paginated, reading and text direction,
// bookmarks. The values go to the accessory controller as data for the web
// process. Draws nothing and takes no taps. Main thread only.
class BookReaderAccessoryAccessibilityController : public OsObject, public BookContentAccessoryAdornmentControlling {
public:
    static std::shared_ptr<BookReaderAccessoryAccessibilityController> create(int64_t documentOrdinal,
        std::shared_ptr<Paginating> const& paginatingService, std::shared_ptr<AnnotationProviding> const& annotationProviderService,
        std::shared_ptr<PLAnnotationProvider> const& annotationProvider, std::shared_ptr<BookContentLayoutController> const& contentLayoutController,
        BookContentAdornmentState adornmentState, std::weak_ptr<BookContentAccessoryAccessibilityHandling> accessibilityHandler,
        std::weak_ptr<PageNumberProviding> pageNumberProvider);
    ~BookReaderAccessoryAccessibilityController() override;

    BookContentAdornmentState const& adornmentState() const override { return m_adornmentState; }
    void setAdornmentState(BookContentAdornmentState) override;
    bool handleTapInContainerView(UIRelativePoint const&, std::shared_ptr<OsViewController> const&, bool) override { return false; }

    void updateAccessibilityState();
    void updateBookmarks();
    // One highlight's entry: "startPoint", "endPoint", "text"; none when it
    // has no detail or its first or last rectangle does not convert.
    std::optional<OsDictionary> annotationEntry(HighlightPaginationEntity const&) const;

    std::optional<PageLocation> const& currentLocation() const { return m_currentLocation; }
    std::string className() const override { return "BookReaderAccessoryAccessibilityController"; }

private:
    BookReaderAccessoryAccessibilityController() = default;
    void handOver(OsArray annotations, bool hasBookmarks);

    BookContentAdornmentState m_adornmentState;
    OsLog m_logger { "com.kestrane.Folira", "BookReaderAccessoryAccessibilityController" };
    int64_t m_documentOrdinal { 0 };
    std::weak_ptr<PLAnnotationProvider> m_annotationProvider;
    std::weak_ptr<Paginating> m_paginatingService;
    std::weak_ptr<AnnotationProviding> m_annotationProviderService;
    std::weak_ptr<BookContentLayoutController> m_contentLayoutController;
    std::weak_ptr<BookContentAccessoryAccessibilityHandling> m_bookContentAccessoryAccessibilityHandler;
    std::weak_ptr<PageNumberProviding> m_pageNumberProvider;
    std::optional<PageLocation> m_currentLocation;
    std::vector<OsAnyCancellable> m_cancellables;
};
