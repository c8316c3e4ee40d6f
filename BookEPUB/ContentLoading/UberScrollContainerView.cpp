#include "UberScrollContainerView.h"

#include "BookContentLayoutController.h"
#include "BookContentLayoutProviding.h"
#include "BookPaginationEntity.h"
#include "ContentLoaderView.h"
#include "ContentLoading.h"
#include "DocumentPaginationEntity.h"
#include "LocationProviding.h"
#include "OsDispatch.h"
#include "OsRunLoop.h"
#include "PagePaginationEntity.h"
#include "Paginating.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

template<class Value> std::string uberSortedDescription(std::vector<std::pair<int64_t, Value>> const& entries, std::string (*text)(Value))
{
    std::string out = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            out += ", ";
        out += "(" + std::to_string(entries[i].first) + ", " + text(entries[i].second) + ")";
    }
    return out + "]";
}

std::string uberKeysDescription(std::map<int64_t, OsSize> const& map)
{
    std::string out = "[";
    for (auto const& [ordinal, size] : map) {
        if (out.size() > 1)
            out += ", ";
        out += std::to_string(ordinal);
    }
    return out + "]";
}

bool uberRectContains(OsPoint origin, OsSize size, OsPoint point)
{
    return point.x >= origin.x && point.x < origin.x + size.width && point.y >= origin.y && point.y < origin.y + size.height;
}

} // namespace

std::string debugDescription(ContentScrollSupportScrollOrientation orientation)
{
    return orientation == ContentScrollSupportScrollOrientation::vertical ? "vertical" : "horizontal";
}

UberScrollContainerView::DocumentDataState::DocumentDataState(std::map<int64_t, OsPoint> startOffsets, std::map<int64_t, OsSize> contentSizes)
    : startOffsetMap(std::move(startOffsets))
    , contentSizeMap(std::move(contentSizes))
    , offsetSorted(startOffsetMap.begin(), startOffsetMap.end())
    , contentSizeSorted(contentSizeMap.begin(), contentSizeMap.end())
{
}

UberScrollContainerView::DocumentDataState const& UberScrollContainerView::DocumentDataState::empty()
{
    static DocumentDataState const state({}, {});
    return state;
}

std::string UberScrollContainerView::DocumentDataState::description() const
{
    return "<DocumentDataState>\n    documentStartOffsetMap: " + uberSortedDescription(offsetSorted, &OsStringFromPoint)
        + "\n    documentContentSizeMap: " + uberSortedDescription(contentSizeSorted, &OsStringFromSize);
}

std::shared_ptr<UberScrollContainerView> UberScrollContainerView::create(ContentScrollSupportScrollOrientation orientation, OsRect frame)
{
    std::shared_ptr<UberScrollContainerView> view(new UberScrollContainerView(orientation, frame));
    view->setUpScrolling();
    view->setScrollDelegate(std::static_pointer_cast<OsScrollViewDelegate>(view));
    view->setShowsVerticalScrollIndicator(false);
    view->setShowsHorizontalScrollIndicator(false);
    view->setMinimumZoomScale(1);
    view->setMaximumZoomScale(1);
    return view;
}

UberScrollContainerView::UberScrollContainerView(ContentScrollSupportScrollOrientation orientation, OsRect frame)
    : OsScrollView(frame)
    , m_orientation(orientation)
    , m_state(DocumentDataState::empty())
    , m_log("com.kestrane.Folira", "UberScrollContainerView")
{
}

UberScrollContainerView::~UberScrollContainerView()
{
    if (m_updateStateCancellable)
        m_updateStateCancellable->invalidate();
}

void UberScrollContainerView::setOrientation(ContentScrollSupportScrollOrientation orientation)
{
    m_orientation = orientation;
    setAlwaysBounceVertical(orientation == ContentScrollSupportScrollOrientation::vertical);
    setAlwaysBounceHorizontal(orientation == ContentScrollSupportScrollOrientation::horizontal);
}

void UberScrollContainerView::setPaginatingService(std::weak_ptr<Paginating> service)
{
    m_paginatingService = std::move(service);
    setupSubscriptions();
}

// MARK: Subscriptions

void UberScrollContainerView::setupSubscriptions()
{
    auto service = m_paginatingService.lock();
    if (!service)
        return;
    std::weak_ptr<UberScrollContainerView> weakSelf = sharedAs<UberScrollContainerView>();
    if (!m_paginationCompleteSubscription) {
        m_paginationCompleteSubscription = service->paginationComplete().sink([weakSelf](bool complete) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (complete)
                self->rebuildState();
            else
                self->enqueuePendingState(DocumentDataState::empty());
        });
    }
    if (!m_bookPaginationSubscription) {
        m_bookPaginationSubscription = service->bookPaginationEntityPublisher().sink([weakSelf](std::shared_ptr<BookPaginationEntity> const& book) {
            auto self = weakSelf.lock();
            if (!self) {
                OsLog("com.kestrane.Folira", "UberScrollContainerView")
                    .error("Failed to capture `self` in `ScrollContainerView.setupSubscriptions.subscribeToDocumentPaginationComplete`");
                return;
            }
            self->subscribeToDocumentPaginationComplete(book);
        });
    }
}

void UberScrollContainerView::subscribeToDocumentPaginationComplete(std::shared_ptr<BookPaginationEntity> const& book)
{
    for (auto const& subscription : m_documentSubscriptions)
        subscription.cancel();
    m_documentSubscriptions.clear();
    if (!book)
        return;
    std::vector<std::shared_ptr<DocumentPaginationEntity>> complete;
    for (auto const& document : book->documents())
        if (document->paginationComplete())
            complete.push_back(document);
    if (!complete.empty())
        updateContentSizes(complete);
    for (auto const& document : book->documents())
        observeDocument(document);
}

void UberScrollContainerView::observeDocument(std::shared_ptr<DocumentPaginationEntity> const& document)
{
    std::weak_ptr<UberScrollContainerView> weakSelf = sharedAs<UberScrollContainerView>();
    std::weak_ptr<DocumentPaginationEntity> weakDocument = document;
    m_documentSubscriptions.push_back(document->paginationCompletePublisher()
            .dropFirst()
            .removeDuplicates()
            .receiveOn(OsDispatchQueue::main())
            .sink([weakSelf, weakDocument](bool complete) {
                auto self = weakSelf.lock();
                auto document = weakDocument.lock();
                if (complete && self && document)
                    self->addDocumentInformation(*document);
            }));
    m_documentSubscriptions.push_back(
        document->dataUpdatedPublisher().receiveOn(OsDispatchQueue::main()).sink([weakSelf, weakDocument](OsVoid) {
            auto self = weakSelf.lock();
            auto document = weakDocument.lock();
            if (self && document)
                self->addDocumentInformation(*document);
        }));
}

void UberScrollContainerView::cancelSubscriptions()
{
    if (m_paginationCompleteSubscription)
        m_paginationCompleteSubscription->cancel();
    m_paginationCompleteSubscription.reset();
    for (auto const& subscription : m_documentSubscriptions)
        subscription.cancel();
    m_documentSubscriptions.clear();
    if (m_bookPaginationSubscription)
        m_bookPaginationSubscription->cancel();
    m_bookPaginationSubscription.reset();
}

// MARK: State

void UberScrollContainerView::rebuildState()
{
    auto service = m_paginatingService.lock();
    if (!service)
        return;
    auto book = service->bookPaginationEntity();
    std::vector<std::shared_ptr<DocumentPaginationEntity>> documents;
    if (book)
        for (auto const& document : book->documents())
            if (document->paginationComplete())
                documents.push_back(document);
    if (m_orientation == ContentScrollSupportScrollOrientation::horizontal)
        std::reverse(documents.begin(), documents.end());
    std::map<int64_t, OsPoint> starts;
    std::map<int64_t, OsSize> sizes;
    OsPoint running { 0, 0 };
    for (auto const& document : documents) {
        starts[document->ordinal()] = running;
        sizes[document->ordinal()] = document->contentSize();
        if (m_orientation == ContentScrollSupportScrollOrientation::horizontal)
            running.x += document->contentSize().width;
        else
            running.y += document->contentSize().height;
    }
    if (starts != startOffsets(sizes))
        m_log.error("documentStartOffsetMap != startOffsets(basedOn: documentContentSizeMap) -- Please file a vantrel!");
    enqueuePendingState(DocumentDataState(std::move(starts), std::move(sizes)));
}

void UberScrollContainerView::updateContentSizes(std::vector<std::shared_ptr<DocumentPaginationEntity>> const& documents)
{
    auto sizes = m_pendingState ? m_pendingState->contentSizeMap : m_state.contentSizeMap;
    for (auto const& document : documents)
        sizes[document->ordinal()] = document->contentSize();
    auto starts = startOffsets(sizes);
    enqueuePendingState(DocumentDataState(std::move(starts), std::move(sizes)));
}

void UberScrollContainerView::addDocumentInformation(DocumentPaginationEntity const& document)
{
    int64_t ordinal = document.ordinal();
    m_log.debug("Adding document {} information to our uber scroll container", ordinal);
    auto sizes = m_pendingState ? m_pendingState->contentSizeMap : m_state.contentSizeMap;
    auto existing = sizes.find(ordinal);
    if (existing != sizes.end())
        m_log.debug("Updating ordinal: {} from {} to {}", ordinal, OsPublic(OsStringFromSize(existing->second)), OsPublic(OsStringFromSize(document.contentSize())));
    sizes[ordinal] = document.contentSize();
    auto starts = startOffsets(sizes);
    enqueuePendingState(DocumentDataState(std::move(starts), std::move(sizes)));
}

std::map<int64_t, OsPoint> UberScrollContainerView::startOffsets(std::map<int64_t, OsSize> const& basedOn) const
{
    std::vector<std::pair<int64_t, OsSize>> entries(basedOn.begin(), basedOn.end());
    if (m_orientation == ContentScrollSupportScrollOrientation::horizontal)
        std::reverse(entries.begin(), entries.end());
    std::map<int64_t, OsPoint> starts;
    OsPoint running { 0, 0 };
    for (auto const& [ordinal, size] : entries) {
        starts[ordinal] = running;
        if (m_orientation == ContentScrollSupportScrollOrientation::horizontal)
            running.x += size.width;
        else
            running.y += size.height;
    }
    return starts;
}

void UberScrollContainerView::enqueuePendingState(std::optional<DocumentDataState> state)
{
    if (!m_pendingState) {
        m_pendingState = std::move(state);
    } else if (state) {
        auto starts = m_pendingState->startOffsetMap;
        auto sizes = m_pendingState->contentSizeMap;
        for (auto const& [ordinal, point] : state->startOffsetMap)
            starts[ordinal] = point;
        for (auto const& [ordinal, size] : state->contentSizeMap)
            sizes[ordinal] = size;
        m_pendingState = DocumentDataState(std::move(starts), std::move(sizes));
    }
    if (!isScrolling()) {
        updateStateIfNeeded();
        return;
    }
    if (!m_updateStateCancellable) {
        // Keeps trying every 0.2 s, also while a finger is down, until the
        // scrolling has stopped.
        std::weak_ptr<UberScrollContainerView> weakSelf = sharedAs<UberScrollContainerView>();
        m_updateStateCancellable = OsTimer::scheduledTimer(OsSeconds(0.2), true, [weakSelf](OsTimer&) {
            auto self = weakSelf.lock();
            if (self && !self->isScrolling())
                self->updateStateIfNeeded();
        });
    }
}

void UberScrollContainerView::updateStateIfNeeded()
{
    if (m_updateStateCancellable) {
        m_updateStateCancellable->invalidate();
        m_updateStateCancellable.reset();
    }
    if (!m_pendingState || *m_pendingState == m_state) {
        m_log.debug("Either we have no pending state or our current state and the pending state are the same. No need to update.");
        // A pending state equal to the one in force has nothing left to apply.
        m_pendingState.reset();
        return;
    }
    auto old = std::move(m_state);
    m_state = std::move(*m_pendingState);
    m_pendingState.reset();

    double total = 0;
    for (auto const& [ordinal, size] : m_state.contentSizeMap)
        total += axis(size);
    OsSize current = contentSize();
    OsSize wanted = m_orientation == ContentScrollSupportScrollOrientation::horizontal ? OsSize { total, current.height } : OsSize { current.width, total };

    auto provider = m_locationProvider.lock();
    if (!provider) {
        m_log.error("Updating state to {} -- unable to determine current location.\nWe will not update our `contentSize` or notify our delegate "
                    "until we can figure out where we are to make sure we keep our `contentOffset` within the range of the document for our "
                    "current location.",
            OsPublic(m_state.description()));
        return;
    }
    int64_t ordinal = provider->currentLocation().documentOrdinal();
    if (!m_state.contentSizeMap.count(ordinal)) {
        m_log.info("Current location {} is not included in {}. We will not notify our delegate or adjust `contentSize` yet", ordinal,
            OsPublic(uberKeysDescription(m_state.contentSizeMap)));
        m_log.debug("Would be new `contentSize`: {} currentContentSize: {}", OsPublic(OsStringFromSize(wanted)), OsPublic(OsStringFromSize(current)));
        return;
    }
    OsPoint offset = contentOffset();
    if (axis(current) != total) {
        m_log.debug("changing size of uberscroll from {} to {}", axis(current), total);
        setContentSize(wanted);
    }
    if (auto delegate = m_scrollDelegate.lock())
        delegate->uberScrollContainerDidUpdateOffsetMap(*this, old.startOffsetMap, offset);
}

// MARK: Scrolling

bool UberScrollContainerView::isScrolling() const
{
    return isTracking() || isDecelerating() || isAnimatingScroll();
}

void UberScrollContainerView::setContentOffset(OsPoint offset, bool animated, bool notifyingDelegate)
{
    if (notifyingDelegate) {
        if (auto delegate = m_scrollDelegate.lock())
            delegate->uberScrollContainerWillBeginDragging(*this);
    }
    OsScrollView::setContentOffset(offset, animated);
}

void UberScrollContainerView::scrollViewDidScroll(OsScrollView&)
{
    if (auto delegate = m_scrollDelegate.lock())
        delegate->uberScrollContainerDidScroll(*this);
}

void UberScrollContainerView::scrollViewWillBeginDragging(OsScrollView&)
{
    if (auto delegate = m_scrollDelegate.lock())
        delegate->uberScrollContainerWillBeginDragging(*this);
}

// MARK: Geometry

std::shared_ptr<DocumentPaginationEntity> UberScrollContainerView::paginatedDocument(int64_t ordinal) const
{
    auto service = m_paginatingService.lock();
    auto book = service ? service->bookPaginationEntity() : nullptr;
    return book ? book->documentFor(ordinal) : nullptr;
}

std::optional<Location> UberScrollContainerView::location(OsPoint contentOffset) const
{
    bool vertical = m_orientation == ContentScrollSupportScrollOrientation::vertical;
    OsPoint probe = contentOffset;
    if (!vertical) {
        auto controller = m_layoutController.lock();
        auto provider = controller ? controller->contentLayoutProvider() : nullptr;
        if (provider) {
            probe.x += provider->contentSize().width;
        } else {
            m_log.error("UberScrollContainerView unable to access contentLayoutProvider");
            probe.x += bounds().size.width;
        }
    }
    auto const& sorted = m_state.offsetSorted;
    auto fail = [&] {
        m_log.error("Failed to find associated ordinal for offset {} orientation: {}\n    offsetMap: {}\n    state: {}\n    pendingState: {}",
            OsPublic(OsStringFromPoint(probe)), OsPublic(debugDescription(m_orientation)), OsPublic(uberSortedDescription(sorted, &OsStringFromPoint)),
            OsPublic(m_state.description()), OsPublic(m_pendingState ? m_pendingState->description() : std::string("nil")));
        return std::nullopt;
    };
    if (sorted.empty() || m_state.contentSizeSorted.empty())
        return fail();
    std::optional<size_t> position;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (vertical ? sorted[i].second.y > probe.y : sorted[i].second.x < probe.x) {
            // Vertical: the document before the first one starting below.
            position = vertical ? (i == 0 ? 0 : i - 1) : i;
            break;
        }
    }
    if (!position) {
        if (!uberRectContains(sorted.back().second, m_state.contentSizeSorted.back().second, probe))
            return fail();
        position = sorted.size() - 1;
    }
    auto [ordinal, start] = sorted[*position];
    auto size = m_state.contentSizeMap.find(ordinal);
    if (size == m_state.contentSizeMap.end())
        return fail();
    auto document = paginatedDocument(ordinal);
    if (!document) {
        m_log.error("Failed to get paginated document for {}", ordinal);
        return std::nullopt;
    }
    OsPoint inDocument = vertical ? OsPoint { start.x, probe.y - start.y } : OsPoint { probe.x - start.x, start.y };
    double distance = vertical ? probe.y - start.y : (start.x + size->second.width) - probe.x;
    int64_t pageCount = document->pageCount();
    int64_t lastPage = std::max<int64_t>(pageCount - 1, 0);
    int64_t page = 0;
    double extent = document->pages().empty() ? 0 : (vertical ? document->pages().front()->pageRect().value.size.height
                                                               : document->pages().front()->pageRect().value.size.width);
    if (document->pages().empty()) {
        page = lastPage;
        m_log.info("Unable to estimate page - returning : {}", page);
    } else if (!(extent > 0) || !std::isfinite(distance / extent)) {
        // A first page without extent gives no estimate: the document's
        // first page is the one answer that always exists.
        page = 0;
        m_log.error("Unable to estimate page from a first page extent of {} in {} - returning : {}", extent, ordinal, page);
    } else {
        double estimate = std::floor(distance / extent);
        double clamped = std::clamp(estimate, 0.0, double(lastPage));
        page = int64_t(clamped);
        if (estimate < 0 || estimate >= double(pageCount)) {
            double shown = std::clamp(estimate, double(std::numeric_limits<int64_t>::min()), 9.2e18);
            m_log.error("Calculated an estimated page of {} when we only have {} pages in {}. Clamping to {}", int64_t(shown), pageCount, ordinal, page);
        }
    }
    return Location(PageLocation(ordinal, page), DocumentRelativePoint { DocumentEntityID(ordinal), inDocument });
}

std::optional<OsPoint> UberScrollContainerView::offset(Location const& location, std::optional<std::map<int64_t, OsPoint>> const& startOffsetMap) const
{
    bool vertical = m_orientation == ContentScrollSupportScrollOrientation::vertical;
    auto const& map = startOffsetMap ? *startOffsetMap : m_state.startOffsetMap;
    auto found = map.find(location.documentOrdinal());
    if (found == map.end()) {
        m_log.error("Unable to find starting offset for ordinal {}", location.documentOrdinal());
        return std::nullopt;
    }
    OsPoint start = found->second;
    double width = frame().size.width;
    if (auto const& rect = location.requestedLocationRect()) {
        OsRect r = rect->value;
        OsPoint result = vertical ? OsPoint { start.x, start.y + r.origin.y } : OsPoint { start.x + r.origin.x + r.size.width - width, start.y };
        m_log.debug("Contained requested offset -- utilizing that to scroll to {}", OsPublic(OsStringFromPoint(result)));
        return result;
    }
    if (auto const& point = location.locationOffset()) {
        OsPoint p = point->value;
        OsPoint result = vertical ? OsPoint { start.x, start.y + p.y } : OsPoint { start.x + p.x - width, start.y };
        m_log.debug("Contained locationOffset -- utilizing that to scroll to {}", OsPublic(OsStringFromPoint(result)));
        return result;
    }
    auto document = paginatedDocument(location.documentOrdinal());
    if (!document) {
        m_log.error("Failed to get paginated document for {}. Unable to get offset", location.documentOrdinal());
        return std::nullopt;
    }
    int64_t page = location.pageOffset();
    // Past the last page, before the first, or a page the list does not
    // hold: the document's start is the safe answer.
    if (page < 0 || page >= document->pageCount() || page >= int64_t(document->pages().size())) {
        m_log.error("Requested pageOffset in `{}` of {} outside document.pageCount {}", OsPublic(std::string("offset(for:using:)")), page, document->pageCount());
        return start;
    }
    OsRect rect = document->pages()[size_t(page)]->pageRect().value;
    return vertical ? OsPoint { start.x, start.y + rect.origin.y } : OsPoint { start.x + rect.origin.x, start.y };
}

std::optional<OsPoint> UberScrollContainerView::offset(PageLocation const& pageLocation) const
{
    return offset(Location(pageLocation), std::nullopt);
}

std::optional<OsPoint> UberScrollContainerView::offsetInDocument(int64_t ordinal, std::optional<std::map<int64_t, OsPoint>> const& startOffsetMap,
    OsPoint contentOffset, bool usingCurrentOffset) const
{
    auto start = startOffset(ordinal, startOffsetMap);
    if (!start) {
        m_log.error("Unable to find starting offset for ordinal {}", ordinal);
        return std::nullopt;
    }
    OsPoint point = usingCurrentOffset ? this->contentOffset() : contentOffset;
    if (m_orientation == ContentScrollSupportScrollOrientation::horizontal)
        return OsPoint { point.x - start->x, point.y };
    return OsPoint { point.x, point.y - start->y };
}

std::optional<OsPoint> UberScrollContainerView::startOffset(int64_t ordinal, std::optional<std::map<int64_t, OsPoint>> const& startOffsetMap) const
{
    auto const& map = startOffsetMap ? *startOffsetMap : m_state.startOffsetMap;
    auto found = map.find(ordinal);
    if (found == map.end())
        return std::nullopt;
    return found->second;
}

void UberScrollContainerView::layoutDocuments()
{
    bool vertical = m_orientation == ContentScrollSupportScrollOrientation::vertical;
    double R = axis(contentOffset());
    auto controller = m_layoutController.lock();
    auto provider = controller ? controller->contentLayoutProvider() : nullptr;
    if (!provider) {
        m_log.error("Failed to get `contentLayoutProvider` from `layoutController`!");
        return;
    }
    OsSize screen = provider->contentSize();
    double gutter = provider->gutterWidth();
    int64_t fallback = -1;
    auto location = m_locationProvider.lock();
    for (auto const& [ordinal, weakView] : m_documentViewMap) {
        auto contentView = weakView.lock();
        auto view = contentView ? contentView->view() : nullptr;
        if (!view) {
            m_log.error("The tracked view of {} is gone", ordinal);
            continue;
        }
        auto start = m_state.startOffsetMap.find(ordinal);
        auto size = m_state.contentSizeMap.find(ordinal);
        if (start != m_state.startOffsetMap.end() && size != m_state.contentSizeMap.end()) {
            double Q = axis(start->second);
            double S = axis(size->second);
            double U = axis(view->bounds().size);
            double V = std::max(std::min(R - Q, S - U), 0.0);
            double P = Q - R + V;
            double A = axis(contentView->scrollContentSize());
            double inner = (V == S - U && S < A) ? A : V;
            if (vertical)
                view->setFrame({ gutter, P, screen.width, std::min(screen.height, S) });
            else
                view->setFrame({ P, 0, std::min(screen.width, S), screen.height });
            contentView->setContentOffset(vertical ? OsPoint { 0, inner } : OsPoint { inner, 0 }, true);
            continue;
        }
        int64_t delta;
        std::string reason;
        if (location) {
            delta = ordinal - location->currentLocation().documentOrdinal();
            reason = "Delta is based on currentLocation.ordinal";
        } else {
            delta = fallback++;
            reason = "Had to use fallback";
        }
        m_log.error("Failed to find start offset and size for {}. Adjusting origin by {}", ordinal, double(delta));
        m_log.debug("Ensuring frame is at least content size {} & Origin is set. {}", OsPublic(OsStringFromSize(screen)), OsPublic(reason));
        m_log.debug("CurrentState {} hasPendingState: {} pending state will likely resolve: {}", OsPublic(m_state.description()),
            m_pendingState.has_value(), m_pendingState && m_pendingState->startOffsetMap.count(ordinal));
        OsRect current = view->frame();
        if (vertical)
            view->setFrame({ gutter, current.origin.y + screen.height * double(delta), screen.width, screen.height });
        else
            view->setFrame({ current.origin.x + screen.width * double(delta), 0, screen.width, screen.height });
    }
}

std::vector<std::shared_ptr<ContentLoaderView>> UberScrollContainerView::trackedViews() const
{
    std::vector<std::shared_ptr<ContentLoaderView>> views;
    for (auto const& [weakView, ordinal] : m_viewDocumentMap)
        if (auto view = weakView.lock())
            views.push_back(view);
    return views;
}

std::optional<int64_t> UberScrollContainerView::trackedOrdinal(ContentLoaderView const& view) const
{
    for (auto const& [weakView, ordinal] : m_viewDocumentMap)
        if (weakView.lock().get() == &view)
            return ordinal;
    return std::nullopt;
}

bool UberScrollContainerView::viewsAreEqual(std::vector<std::shared_ptr<ContentLoaderView>> const& a,
    std::vector<std::shared_ptr<ContentLoaderView>> const& b)
{
    return a == b;
}

void UberScrollContainerView::updateTrackedViews(std::vector<std::shared_ptr<ContentLoaderView>> const& views)
{
    if (viewsAreEqual(views, trackedViews())) {
        m_log.debug("Asked to update tracked views but they're the same");
        return;
    }
    m_viewDocumentMap.clear();
    m_documentViewMap.clear();
    auto controller = m_layoutController.lock();
    std::vector<std::shared_ptr<ContentLoading>> loaders;
    if (controller)
        loaders = controller->currentVisibleContent().loaders;
    for (auto const& view : views) {
        auto loader = std::find_if(loaders.begin(), loaders.end(), [&](auto const& l) { return l && view && l->contentView() == view; });
        if (loader == loaders.end()) {
            m_log.error("Failed to get loader that has a content view of {}", OsPublic(view ? view->shortDescription() : std::string("nil")));
            continue;
        }
        auto document = (*loader)->document();
        if (!document) {
            m_log.error("failed to get document for loader: {}", OsPublic((*loader)->loaderID().uuidString()));
            continue;
        }
        m_viewDocumentMap.emplace_back(view, document->ordinal());
        m_documentViewMap.emplace_back(document->ordinal(), view);
    }
}
