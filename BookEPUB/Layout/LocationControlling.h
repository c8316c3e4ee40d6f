#pragma once

#include "LocationMovement.h"
#include "OsUUID.h"
#include "OsResult.h"
#include "OsPublisher.h"
#include "RelativeValue.h"
#include "SpreadPaginationEntity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class BESearchResult;
struct ContentMessage;
class BookContentLayoutProviding;
class ContentScrollContainerHosting;

// Whether a page is at rest or being dragged. Idle and not dragging by default.
struct PageMovementState {
    bool isIdle { true };
    bool isDragging { false };
    bool operator==(PageMovementState const&) const = default;
};

// The current-location controller as the content module uses it: the
// current spread, where a movement leads, moves by CFI, and the report that
// a requested location was reached.
class LocationControlling {
public:
    virtual ~LocationControlling() = default;
    virtual std::optional<SpreadPaginationEntity> currentSpread() const = 0;
    virtual std::optional<SpreadPaginationEntity> destination(SpreadPaginationEntity const& from, LocationMovement const&) const = 0;
    // Asks for a location in the CFI's document carrying the CFI and the
    // context to reveal before it.
    virtual void moveTo(std::string const& cfi, double surroundingContext) = 0;
    // The requested location resolved to a page; the current location no
    // longer carries the request afterwards.
    virtual void requestedLocationFulfilled(int64_t documentOrdinal, int64_t pageOffset, bool pageNotFound,
        std::optional<DocumentRelativeRect> locationRect) = 0;

    // The destination of a movement from the current spread.
    std::optional<SpreadPaginationEntity> destination(LocationMovement const& movement) const
    {
        auto spread = currentSpread();
        if (!spread)
            return std::nullopt;
        return destination(*spread, movement);
    }
    bool canMove(LocationMovement const& movement) const { return destination(movement).has_value(); }
    void moveTo(std::string const& cfi) { moveTo(cfi, 0); }

    // What the content interactor asks of the location controller. The
    // current-location controller overrides each; a controller that does
    // not move or adopt locations leaves them as they are here.
    // Adopts a location reached by scrolling; the requests of the current
    // location stay.
    virtual void updateLocation(PageLocation const&, std::optional<DocumentRelativePoint> const& locationOffset, bool isLocationFulfillment)
    {
    }
    // A visible-range update of a web view (a message holding a CFIUpdate).
    virtual void handleVisibleCFIUpdate(ContentMessage const& update, std::optional<DocumentRelativeRect> const& documentRelativeRect) { }
    // A one-based book page number.
    virtual void moveToPageNumber(int64_t) { }
    // The document and fragment an href names; an error when it names none.
    virtual OsStatus moveToHref(std::string const& href);
    virtual void moveToSearchResult(BESearchResult const&) { }
    // Follows the content configurations for as long as the controller lives.
    virtual void subscribeToContentLayoutProviders(OsPublisher<std::shared_ptr<BookContentLayoutProviding>>) { }

    // What page turning asks of the location controller; the
    // current-location controller overrides each.
    // The direction from the current spread to a spread; none when unknown.
    virtual std::optional<LocationMovement::Direction> direction(SpreadPaginationEntity const& to) const { return std::nullopt; }
    virtual void move(LocationMovement const&) { }
    // Moves to a spread (its first page).
    virtual void move(SpreadPaginationEntity const&) { }
    // Whether the movement leaves the pages of the current spread.
    virtual bool movesBeyondCurrentSpread(LocationMovement const&) const { return false; }
    // Announces a move past the end when the last page shows.
    virtual void notifyIfAttemptedNavigationPastEnd() { }
    // Moves to the first page of the spread holding the page.
    virtual void moveToPageLocation(PageLocation const&) { }
    virtual void moveToHistoryEntry(OsUUID const&) { }
    // Each value announces a coming configuration change.
    virtual void observeConfigurationChanges(OsPublisher<OsVoid>) { }
    // The reader's container appeared.
    virtual void start() { }
};

// The page-movement controller: performs visible page turns and scrolls and
// publishes the movement state.
class PageTurnControlling {
public:
    virtual ~PageTurnControlling() = default;
    virtual void setCollaborator(std::weak_ptr<void>) = 0;
    // The content's scroll container, held weakly.
    virtual void setScrollContainerHost(std::weak_ptr<ContentScrollContainerHosting>) { }
    virtual PageMovementState movementState() const = 0;
    virtual OsPublisher<PageMovementState> movementStatePublisher() const = 0;
    virtual void turn(LocationMovement const&, bool animated) = 0;
    virtual void turn(SpreadPaginationEntity const&, bool animated) = 0;
    virtual void beginDrag(OsPoint translation, OsPoint velocity) = 0;
    virtual void updateDrag(OsPoint translation, OsPoint velocity) = 0;
    virtual void endDrag(OsPoint translation, OsPoint velocity, bool success) = 0;

    void turn(LocationMovement const& movement) { turn(movement, true); }
    void turn(SpreadPaginationEntity const& spread) { turn(spread, true); }
};

// The messages the content scripts post to the engine.
enum class JSMessage {
    readAloud,
    mediaPlayback,
    selectionChange,
    selectionCleared,
    visibleCFIUpdate,
    expandContent,
    showFootnote,
    toggleBookmark,
    turnPage,
    checkOperation,
    performOperation,
};
// "readAloudHandler", "mediaPlaybackStateChanged", "selectionChange", ...
std::string_view messageName(JSMessage);
// Exact, case-sensitive match of a message name; none for any other name.
std::optional<JSMessage> JSMessageFromName(std::string_view);
