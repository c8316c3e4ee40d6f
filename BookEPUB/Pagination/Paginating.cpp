#include "Paginating.h"

#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "PaginationLogger.h"

#include <cmath>
#include <mutex>

namespace {

OsLog const& uberScrollContainerViewLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "UberScrollContainerView");
    return log;
}

Location paginatingPlainLocation(PageLocation location) { return Location(location); }

} // namespace

std::string_view descriptionOf(DocumentConfigurationState state)
{
    return state == DocumentConfigurationState::configured ? "configured" : "notConfigured";
}

std::string_view descriptionOf(PaginationError error)
{
    switch (error) {
    case PaginationError::failedToFindDocument: return "failedToFindDocument";
    case PaginationError::operationCancelled: return "operationCancelled";
    case PaginationError::staleResult: return "staleResult";
    case PaginationError::notReadyToLoad: return "notReadyToLoad";
    }
    return "unknown";
}

int64_t PaginatingMath::pageOffset(double progress, int64_t pageCount)
{
    if (pageCount <= 0 || pageCount == BookPaginationEntity::notFound)
        return 0;
    // A progress that is not a number has no page: the first one.
    if (std::isnan(progress))
        return 0;
    if (progress < 0.5)
        progress = std::max(progress, 0.0);
    else
        progress = std::min(progress, 1.0);
    return int64_t(progress * double(pageCount - 1));
}

DocumentPaginationDirection DocumentPaginationDirectionFor(BEBookLayoutMode mode, PageProgressDirection direction)
{
    auto unsupported = [&] {
        uberScrollContainerViewLogger().error("Unsupported layoutMode/pageProgressDirection: {}/{}", OsPublic(descriptionOf(mode)),
            OsPublic(descriptionOf(direction)));
    };
    switch (mode) {
    case BEBookLayoutMode::paged:
        return direction == PageProgressDirection::rightToLeft ? DocumentPaginationDirection::rightToLeft
                                                               : DocumentPaginationDirection::leftToRight;
    case BEBookLayoutMode::verticalScroll:
        return DocumentPaginationDirection::vertical;
    case BEBookLayoutMode::horizontalScroll:
        if (direction == PageProgressDirection::rightToLeft)
            return DocumentPaginationDirection::rightToLeft;
        unsupported();
        return DocumentPaginationDirection::leftToRight;
    case BEBookLayoutMode::reserved:
    default:
        unsupported();
        return DocumentPaginationDirection::leftToRight;
    }
}

DocumentPaginationMode DocumentPaginationModeFor(BEBookLayoutMode mode)
{
    switch (mode) {
    case BEBookLayoutMode::verticalScroll:
    case BEBookLayoutMode::horizontalScroll:
        return DocumentPaginationMode::scroll;
    case BEBookLayoutMode::paged:
        return DocumentPaginationMode::paginated;
    case BEBookLayoutMode::reserved:
    default:
        uberScrollContainerViewLogger().error("Unsupported layout mode `.reserved`");
        return DocumentPaginationMode::paginated;
    }
}

Location Paginating::firstLocation() const
{
    auto book = bookPaginationEntity();
    if (auto location = book ? book->firstLocation() : std::nullopt)
        return paginatingPlainLocation(*location);
    PaginationLogger().error("Failed to get first document!");
    return paginatingPlainLocation(PageLocation(0, 0));
}

Location Paginating::lastLocation() const
{
    auto book = bookPaginationEntity();
    if (auto location = book ? book->lastLocation() : std::nullopt)
        return paginatingPlainLocation(*location);
    PaginationLogger().error("Failed to get last document!");
    return paginatingPlainLocation(PageLocation(0, 0));
}

std::optional<Location> Paginating::locationForBookPageOffset(int64_t offset) const
{
    auto book = bookPaginationEntity();
    auto location = book ? book->locationForBookPageOffset(offset) : std::nullopt;
    if (!location) {
        PaginationLogger().error("Failed to get document that would be for raw pageNumber: {}", offset);
        return std::nullopt;
    }
    return paginatingPlainLocation(*location);
}

std::optional<Location> Paginating::locationForBookPageNumber(int64_t pageNumber) const
{
    if (pageNumber == INT64_MIN)
        return std::nullopt;
    return locationForBookPageOffset(pageNumber - 1);
}

int64_t Paginating::pageOffsetForBookProgress(double progress) const
{
    auto book = bookPaginationEntity();
    return PaginatingMath::pageOffset(progress, book ? book->pageCount() : 0);
}

std::optional<Location> Paginating::locationForBookProgress(double progress) const
{
    return locationForBookPageOffset(pageOffsetForBookProgress(progress));
}

std::variant<uint64_t, PaginationError> Paginating::pagesRemainingInChapter(int64_t offset) const
{
    auto fail = [offset]() -> std::variant<uint64_t, PaginationError> {
        PaginationLogger().error("page offset {} does not map to a document", offset);
        return PaginationError::failedToFindDocument;
    };
    auto book = bookPaginationEntity();
    if (!book)
        return fail();
    auto location = locationForBookPageOffset(offset);
    auto document = location ? book->documentFor(location->documentOrdinal()) : nullptr;
    if (!document)
        return fail();
    auto current = book->chaptersAtBookPageOffset(offset);
    if (current.empty())
        return fail();
    auto const& chapter = current.front();
    std::shared_ptr<ChapterPaginationEntity> next;
    for (auto const& candidate : book->chapters()) {
        if (candidate->indentationLevel() <= chapter->indentationLevel() && candidate->absoluteOrder() > chapter->absoluteOrder()) {
            next = candidate;
            break;
        }
    }
    if (!next)
        return fail();
    int64_t total = 0;
    int64_t nextOrdinal = next->firstLocation().documentOrdinal;
    if (document->ordinal() < nextOrdinal) {
        for (int64_t ordinal = document->ordinal(); ordinal < nextOrdinal; ++ordinal)
            if (auto between = book->documentFor(ordinal))
                total += between->pageCount();
    } else {
        total = document->pageCount();
    }
    int64_t remaining = total - (offset - document->startingPageOffset()) - 1;
    return uint64_t(std::max<int64_t>(0, remaining));
}

OsPublisher<OsVoid> Paginating::documentHighlightsChangedPublisher(int64_t ordinal) const
{
    return highlightsChangedPublisher()
        .filter([ordinal](AnnotationChange<HighlightAnnotationEntity> const& change) { return change.documentOrdinal() == ordinal; })
        .map([](AnnotationChange<HighlightAnnotationEntity> const&) { return OsVoid {}; });
}

OsPublisher<OsVoid> Paginating::documentPaginationCompletedPublisher(int64_t ordinal)
{
    // Follows the completion flag of the document in the latest book
    // pagination only, passing on every true.
    auto books = bookPaginationEntityPublisher();
    return OsPublisher<OsVoid>([books, ordinal](OsSubscriber<OsVoid> subscriber) {
        struct State {
            std::mutex lock;
            OsAnyCancellable inner;
            bool cancelled { false };
        };
        auto state = std::make_shared<State>();
        auto outer = books.sink([state, ordinal, subscriber](std::shared_ptr<BookPaginationEntity> const& book) {
            std::lock_guard guard(state->lock);
            state->inner.cancel();
            state->inner = OsAnyCancellable();
            if (state->cancelled)
                return;
            auto document = book ? book->documentFor(ordinal) : nullptr;
            if (!document)
                return;
            state->inner = document->paginationCompletePublisher().sink([subscriber](bool complete) {
                if (complete && subscriber.receiveValue)
                    subscriber.receiveValue(OsVoid {});
            });
        });
        return OsAnyCancellable([state, outer] {
            outer.cancel();
            std::lock_guard guard(state->lock);
            state->cancelled = true;
            state->inner.cancel();
        });
    });
}
