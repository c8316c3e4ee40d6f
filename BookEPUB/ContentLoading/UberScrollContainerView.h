#pragma once

#include "Location.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsScrollView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class BookContentLayoutController;
class BookPaginationEntity;
class ContentLoaderView;
class DocumentPaginationEntity;
class LocationProviding;
class OsTimer;
class Paginating;

// Documents follow each other downwards in ascending ordinal (vertical), or
// right to left with the highest ordinal at x = 0 (horizontal).
enum class ContentScrollSupportScrollOrientation : int64_t { vertical = 0, horizontal = 1 };
// "vertical" or "horizontal".
std::string debugDescription(ContentScrollSupportScrollOrientation);

// What the rest of the reader may do with the continuous-scroll container.
class ContentScrollSupport {
public:
    virtual ~ContentScrollSupport() = default;
    // The user touches the view, it decelerates or an animated scroll runs.
    virtual bool isScrolling() const = 0;
    virtual ContentScrollSupportScrollOrientation orientation() const = 0;
    virtual void setContentOffset(OsPoint, bool animated, bool notifyingDelegate) = 0;
    virtual std::optional<Location> location(OsPoint contentOffset) const = 0;
    virtual std::optional<OsPoint> offset(PageLocation const&) const = 0;
};

class UberScrollContainerView;

class UberScrollContainerViewDelegate {
public:
    virtual ~UberScrollContainerViewDelegate() = default;
    virtual void uberScrollContainerWillBeginDragging(UberScrollContainerView&) = 0;
    virtual void uberScrollContainerDidScroll(UberScrollContainerView&) = 0;
    // A new state is in force: the start offsets before it, and the content
    // offset read before the content size changed.
    virtual void uberScrollContainerDidUpdateOffsetMap(UberScrollContainerView&, std::map<int64_t, OsPoint> const& oldStartOffsetMap,
        OsPoint oldContentOffset) = 0;
};

// One scroll view whose extent is the sum of the paginated documents' sizes,
// laid end to end. The documents' web views stay inside the visible area: the
// container's offset decides where each sits and how far its own content is
// scrolled. Sizes come from the paginating service and are held back while
// the user scrolls, so the text never jumps under the finger.
class UberScrollContainerView : public OsScrollView, public ContentScrollSupport, public OsScrollViewDelegate {
public:
    struct DocumentDataState {
        std::map<int64_t, OsPoint> startOffsetMap;
        std::map<int64_t, OsSize> contentSizeMap;
        std::vector<std::pair<int64_t, OsPoint>> offsetSorted;
        std::vector<std::pair<int64_t, OsSize>> contentSizeSorted;

        DocumentDataState(std::map<int64_t, OsPoint> startOffsets, std::map<int64_t, OsSize> contentSizes);
        static DocumentDataState const& empty();
        bool operator==(DocumentDataState const& other) const
        {
            return startOffsetMap == other.startOffsetMap && contentSizeMap == other.contentSizeMap;
        }
        std::string description() const;
    };

    static std::shared_ptr<UberScrollContainerView> create(ContentScrollSupportScrollOrientation, OsRect frame);
    ~UberScrollContainerView() override;

    ContentScrollSupportScrollOrientation orientation() const override { return m_orientation; }
    // Also sets which axis always bounces.
    void setOrientation(ContentScrollSupportScrollOrientation);

    std::shared_ptr<Paginating> paginatingService() const { return m_paginatingService.lock(); }
    // Subscribes to the new service (slots already filled stay as they are).
    void setPaginatingService(std::weak_ptr<Paginating>);
    std::shared_ptr<BookContentLayoutController> layoutController() const { return m_layoutController.lock(); }
    void setLayoutController(std::weak_ptr<BookContentLayoutController> controller) { m_layoutController = std::move(controller); }
    std::shared_ptr<UberScrollContainerViewDelegate> scrollDelegateOfContainer() const { return m_scrollDelegate.lock(); }
    void setScrollDelegateOfContainer(std::weak_ptr<UberScrollContainerViewDelegate> delegate) { m_scrollDelegate = std::move(delegate); }
    std::shared_ptr<LocationProviding> locationProvider() const { return m_locationProvider.lock(); }
    void setLocationProvider(std::weak_ptr<LocationProviding> provider) { m_locationProvider = std::move(provider); }

    DocumentDataState const& state() const { return m_state; }
    std::optional<DocumentDataState> const& pendingState() const { return m_pendingState; }
    bool hasUpdateStateTimer() const { return m_updateStateCancellable != nullptr; }

    void setupSubscriptions();
    void cancelSubscriptions();

    // ContentScrollSupport.
    using OsScrollView::setContentOffset;
    bool isScrolling() const override;
    void setContentOffset(OsPoint, bool animated, bool notifyingDelegate) override;
    std::optional<Location> location(OsPoint contentOffset) const override;
    std::optional<OsPoint> offset(PageLocation const&) const override;

    // Geometry.
    // Without a map, the start offsets of the state in force.
    std::optional<OsPoint> offset(Location const&, std::optional<std::map<int64_t, OsPoint>> const& startOffsetMap = std::nullopt) const;
    std::optional<OsPoint> offsetInDocument(int64_t ordinal, std::optional<std::map<int64_t, OsPoint>> const& startOffsetMap,
        OsPoint contentOffset, bool usingCurrentOffset) const;
    std::optional<OsPoint> startOffset(int64_t ordinal, std::optional<std::map<int64_t, OsPoint>> const& startOffsetMap) const;
    void layoutDocuments();
    void updateTrackedViews(std::vector<std::shared_ptr<ContentLoaderView>> const& views);
    static bool viewsAreEqual(std::vector<std::shared_ptr<ContentLoaderView>> const&, std::vector<std::shared_ptr<ContentLoaderView>> const&);
    // The tracked views in the order they were recorded, gone ones left out.
    std::vector<std::shared_ptr<ContentLoaderView>> trackedViews() const;
    std::optional<int64_t> trackedOrdinal(ContentLoaderView const&) const;

    // Scroll-view callbacks: the two the container forwards.
    void scrollViewDidScroll(OsScrollView&) override;
    void scrollViewWillBeginDragging(OsScrollView&) override;

    // Used by the subscriptions; open for the container's tests.
    void rebuildState();
    void updateContentSizes(std::vector<std::shared_ptr<DocumentPaginationEntity>> const& documents);
    void addDocumentInformation(DocumentPaginationEntity const& document);
    std::map<int64_t, OsPoint> startOffsets(std::map<int64_t, OsSize> const& basedOn) const;
    void enqueuePendingState(std::optional<DocumentDataState>);
    void updateStateIfNeeded();

protected:
    UberScrollContainerView(ContentScrollSupportScrollOrientation, OsRect frame);

private:
    void subscribeToDocumentPaginationComplete(std::shared_ptr<BookPaginationEntity> const&);
    void observeDocument(std::shared_ptr<DocumentPaginationEntity> const&);
    std::shared_ptr<DocumentPaginationEntity> paginatedDocument(int64_t ordinal) const;
    double axis(OsPoint point) const { return m_orientation == ContentScrollSupportScrollOrientation::vertical ? point.y : point.x; }
    double axis(OsSize size) const { return m_orientation == ContentScrollSupportScrollOrientation::vertical ? size.height : size.width; }

    ContentScrollSupportScrollOrientation m_orientation;
    std::weak_ptr<Paginating> m_paginatingService;
    std::weak_ptr<BookContentLayoutController> m_layoutController;
    // Web view (held weakly) to ordinal and back, in the order recorded.
    std::vector<std::pair<std::weak_ptr<ContentLoaderView>, int64_t>> m_viewDocumentMap;
    std::vector<std::pair<int64_t, std::weak_ptr<ContentLoaderView>>> m_documentViewMap;
    std::weak_ptr<UberScrollContainerViewDelegate> m_scrollDelegate;
    std::weak_ptr<LocationProviding> m_locationProvider;
    DocumentDataState m_state;
    std::optional<DocumentDataState> m_pendingState;
    std::optional<OsAnyCancellable> m_paginationCompleteSubscription;
    std::vector<OsAnyCancellable> m_documentSubscriptions;
    std::optional<OsAnyCancellable> m_bookPaginationSubscription;
    std::shared_ptr<OsTimer> m_updateStateCancellable;
    OsLog m_log;
};
