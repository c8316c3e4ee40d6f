#pragma once

#include "LocationMovement.h"
#include "OsPublisher.h"
#include "RelativeValue.h"
#include "SpreadPaginationEntity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
};

// The page-movement controller: performs visible page turns and scrolls and
// publishes the movement state.
class PageTurnControlling {
public:
    virtual ~PageTurnControlling() = default;
    virtual void setCollaborator(std::weak_ptr<void>) = 0;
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
