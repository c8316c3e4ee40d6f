#include "BookReaderAccessoryAccessibilityController.h"

#include "AccessoryAdornmentSupport.h"
#include "AnnotationProviding.h"
#include "BookContentLayoutController.h"
#include "BookPaginationEntity.h"
#include "BookmarkPaginationEntityReference.h"
#include "DocumentPaginationEntity.h"
#include "HighlightAnnotationDetailEntity.h"
#include "HighlightPaginationEntity.h"
#include "HighlightPaginationEntityReference.h"
#include "OsDispatch.h"
#include "OsView.h"
#include "PagePaginationEntity.h"
#include "Paginating.h"
#include "SpreadPaginationEntity.h"

using namespace AccessoryAdornmentSupport;
using AccessibilityKind = ContentLoadingAccessibilityKeys::Kind;

std::shared_ptr<BookReaderAccessoryAccessibilityController> BookReaderAccessoryAccessibilityController::create(int64_t documentOrdinal,
    std::shared_ptr<Paginating> const& paginatingService, std::shared_ptr<AnnotationProviding> const& annotationProviderService,
    std::shared_ptr<PLAnnotationProvider> const& annotationProvider, std::shared_ptr<BookContentLayoutController> const& contentLayoutController,
    BookContentAdornmentState adornmentState, std::weak_ptr<BookContentAccessoryAccessibilityHandling> accessibilityHandler,
    std::weak_ptr<PageNumberProviding> pageNumberProvider)
{
    auto controller = std::shared_ptr<BookReaderAccessoryAccessibilityController>(new BookReaderAccessoryAccessibilityController);
    controller->m_documentOrdinal = documentOrdinal;
    controller->m_paginatingService = paginatingService;
    controller->m_annotationProviderService = annotationProviderService;
    controller->m_annotationProvider = annotationProvider;
    controller->m_contentLayoutController = contentLayoutController;
    controller->m_bookContentAccessoryAccessibilityHandler = std::move(accessibilityHandler);
    controller->m_pageNumberProvider = std::move(pageNumberProvider);
    controller->m_adornmentState = std::move(adornmentState);
    controller->m_logger.debug("Created for ordinal: {}", documentOrdinal);

    std::weak_ptr<BookReaderAccessoryAccessibilityController> weak = controller;
    if (paginatingService) {
        coalesceOnMainQueue({ paginatingService->documentPaginationCompletedPublisher(documentOrdinal),
                                paginatingService->documentHighlightsChangedPublisher(documentOrdinal) },
            [weak] {
                if (auto self = weak.lock())
                    self->updateAccessibilityState();
            },
            controller->m_cancellables);
        controller->m_cancellables.push_back(paginatingService->bookmarksChangedPublisher().receiveOn(OsDispatchQueue::main()).sink([weak](OsVoid const&) {
            if (auto self = weak.lock())
                self->updateBookmarks();
        }));
    }
    controller->updateAccessibilityState();
    controller->updateBookmarks();
    return controller;
}

BookReaderAccessoryAccessibilityController::~BookReaderAccessoryAccessibilityController()
{
    for (auto const& cancellable : m_cancellables)
        cancellable.cancel();
    m_logger.debug("Dealloc for ordinal: {}", m_documentOrdinal);
}

void BookReaderAccessoryAccessibilityController::setAdornmentState(BookContentAdornmentState state)
{
    if (state == m_adornmentState)
        return;
    m_adornmentState = std::move(state);
    updateAccessibilityState();
}

std::optional<OsDictionary> BookReaderAccessoryAccessibilityController::annotationEntry(HighlightPaginationEntity const& highlight) const
{
    auto service = m_annotationProviderService.lock();
    auto detail = service ? service->highlightAnnotationDetail(highlight.uniqueIdentifier()) : nullptr;
    if (!detail) {
        m_logger.error("Missing annotation detail entity for paginated highlight: {}, to send to web process plugin", highlight.uniqueIdentifier());
        return std::nullopt;
    }
    auto contentView = m_adornmentState.contentView.lock();
    auto layout = m_contentLayoutController.lock();
    auto const& rects = highlight.rects();
    if (rects.empty() || !contentView)
        return std::nullopt;
    auto first = rectInView(layout.get(), rects.front(), *contentView);
    auto last = rectInView(layout.get(), rects.back(), *contentView);
    if (!first || !last)
        return std::nullopt;
    OsDictionary entry;
    entry.set("startPoint", OsValue(OsArray { OsValue(first->origin.x), OsValue(first->origin.y) }));
    entry.set("endPoint", OsValue(OsArray { OsValue(last->maxX()), OsValue(last->maxY()) }));
    entry.set("text", OsValue(detail->selectedText()));
    return entry;
}

void BookReaderAccessoryAccessibilityController::updateAccessibilityState()
{
    auto start = OsClock::now();
    auto contentView = m_adornmentState.contentView.lock();
    auto paginating = m_paginatingService.lock();
    auto book = paginating ? paginating->bookPaginationEntity() : nullptr;
    if (contentView && paginating) {
        std::vector<std::shared_ptr<HighlightPaginationEntity>> highlights;
        bool hasBookmarks = false;
        if (book) {
            for (auto const& page : m_adornmentState.adornedPages(*book)) {
                for (auto const& reference : page->highlightPaginationEntityReferences()) {
                    if (auto entity = reference->highlightPaginationEntity())
                        highlights.push_back(entity);
                }
                hasBookmarks = hasBookmarks || !page->bookmarkEntityReferences().empty();
            }
        }
        m_logger.debug("Processing {} page(s) in ordinal: {}", m_adornmentState.pageLocations.size(), m_documentOrdinal);
        m_currentLocation = m_adornmentState.currentLocation;
        OsArray entries;
        if (!highlights.empty()) {
            for (auto const& highlight : highlights) {
                if (auto entry = annotationEntry(*highlight))
                    entries.push_back(OsValue(*entry));
            }
            m_logger.debug("Updated accessibility annotations for ordinal: {}", m_documentOrdinal);
        }
        handOver(std::move(entries), hasBookmarks);
    }
    m_logger.debug("#accessoryperf updateAccessibilityState for ordinal {} took {}ms", m_documentOrdinal, elapsedMilliseconds(start));
}

void BookReaderAccessoryAccessibilityController::handOver(OsArray annotations, bool hasBookmarks)
{
    auto handler = m_bookContentAccessoryAccessibilityHandler.lock();
    if (!handler || !m_currentLocation)
        return;
    auto send = [&](AccessibilityKind kind, OsValue value) { handler->applyToAccessibility(m_documentOrdinal, { kind, std::move(value) }); };
    send(AccessibilityKind::annotations, OsValue(std::move(annotations)));
    auto paginating = m_paginatingService.lock();
    auto book = paginating ? paginating->bookPaginationEntity() : nullptr;
    bool pageSpread = false;
    if (book) {
        if (auto spread = book->spreadContaining(*m_currentLocation); spread && spread->columns.size() >= 2) {
            auto first = spread->firstLocation();
            auto last = spread->lastLocation();
            auto firstOrdinal = first ? std::optional<int64_t>(first->documentOrdinal) : std::nullopt;
            auto lastOrdinal = last ? std::optional<int64_t>(last->documentOrdinal) : std::nullopt;
            pageSpread = firstOrdinal != lastOrdinal;
        }
    }
    send(AccessibilityKind::pageSpread, OsValue(pageSpread));
    auto document = book ? book->documentFor(m_documentOrdinal) : nullptr;
    send(AccessibilityKind::isPaginated, OsValue(document && document->paginationMode() == DocumentPaginationMode::paginated));
    send(AccessibilityKind::isRTL, OsValue(book && book->navigationDirection() == BookNavigationDirection::rightToLeft));
    if (document)
        send(AccessibilityKind::isTextHorizontal, OsValue(!document->isVerticalDocument()));
    send(AccessibilityKind::bookmarks, OsValue(hasBookmarks));
}

void BookReaderAccessoryAccessibilityController::updateBookmarks()
{
    auto paginating = m_paginatingService.lock();
    if (!paginating)
        return;
    auto book = paginating->bookPaginationEntity();
    bool hasBookmarks = false;
    if (book) {
        for (auto const& page : m_adornmentState.adornedPages(*book))
            hasBookmarks = hasBookmarks || !page->bookmarkEntityReferences().empty();
    }
    if (auto handler = m_bookContentAccessoryAccessibilityHandler.lock())
        handler->applyToAccessibility(m_documentOrdinal, { AccessibilityKind::bookmarks, OsValue(hasBookmarks) });
}
