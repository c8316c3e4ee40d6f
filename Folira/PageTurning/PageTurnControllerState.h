#pragma once

#include "LocationMovement.h"
#include "PageProgressDirection.h"
#include "SpreadPaginationEntity.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class OsView;

// The page-turn controller's state as a plain value: a tap turn being set
// up, the content handed to a snapshot, a turn running, a drag being set
// up or followed, a refused drag springing back, or nothing. The commit
// test that ends a drag lives here. Views compare by identity.
struct PageTurnControllerState {
    using View = std::shared_ptr<OsView>;

    // One value, the other, or both: the backward and forward destinations
    // of a drag.
    template<class First, class Second> struct EitherOrBoth {
        std::optional<First> first;
        std::optional<Second> second;
        static EitherOrBoth makeFirst(First value) { return { std::move(value), std::nullopt }; }
        static EitherOrBoth makeSecond(Second value) { return { std::nullopt, std::move(value) }; }
        static EitherOrBoth makeBoth(First a, Second b) { return { std::move(a), std::move(b) }; }
        std::optional<First> const& firstValue() const { return first; }
        std::optional<Second> const& secondValue() const { return second; }
        bool operator==(EitherOrBoth const&) const = default;
        // "[" first or "nil" ", " second or "nil" "]".
        std::string description() const
        {
            return "[" + (first ? first->description() : std::string("nil")) + ", " + (second ? second->description() : std::string("nil")) + "]";
        }
    };
    using Destinations = EitherOrBoth<SpreadPaginationEntity, SpreadPaginationEntity>;

    enum class PanDirection { leftToRight, rightToLeft };

    struct PreparingTurn {
        SpreadPaginationEntity originSpread;
        View originView;
        LocationMovement::Direction direction { LocationMovement::Direction::forward };
        SpreadPaginationEntity destination;
        bool operator==(PreparingTurn const&) const = default;
        std::string description() const;
    };
    struct Turn {
        SpreadPaginationEntity originSpread;
        View originSnapshot;
        LocationMovement::Direction direction { LocationMovement::Direction::forward };
        SpreadPaginationEntity destinationSpread;
        View destinationSnapshot;
        double velocity { 0 };
        // The fraction of the content width travelled; not clamped.
        double progress { 0 };
        bool operator==(Turn const&) const = default;
        std::string description() const;
    };
    struct Dragging;
    struct Turning {
        Turn turn;
        bool operator==(Turning const&) const = default;
        std::string description() const;
        // The commit test: the drag's turn when it went far or fast enough
        // and did not end with a flick the other way.
        static std::optional<Turning> make(Dragging const&, PageProgressDirection, double contentWidth);
    };
    struct Resetting {
        Turn turn;
        bool operator==(Resetting const&) const = default;
        std::string description() const;
        // The spring-back: snapshots the destination view; none without one.
        static std::optional<Resetting> make(Dragging const&, PageProgressDirection, double contentWidth);
    };
    struct PreparingDrag {
        SpreadPaginationEntity originSpread;
        View originView;
        Destinations destinations;
        double translation { 0 };
        double velocity { 0 };
        bool operator==(PreparingDrag const&) const = default;
        std::string description() const;
        // None when there is no destination either way.
        static std::optional<PreparingDrag> make(SpreadPaginationEntity originSpread, View originView,
            std::optional<SpreadPaginationEntity> backwardDestination, std::optional<SpreadPaginationEntity> forwardDestination,
            double translation, double velocity);
    };
    struct Dragging {
        SpreadPaginationEntity originSpread;
        View originSnapshot;
        View destinationView;
        Destinations destinations;
        double translation { 0 };
        double velocity { 0 };
        bool operator==(Dragging const&) const = default;
        std::string description() const;
        std::optional<SpreadPaginationEntity> destination(LocationMovement::Direction) const;
        // The turn the drag implies: its direction from the sign of the
        // translation (or of the velocity when there is none).
        std::optional<Turn> turn(PageProgressDirection, View destinationSnapshot, double contentWidth) const;
    };
    struct HideContent {
        View originSnapshot;
        // Always one state, the one that follows the hand-off.
        std::vector<PageTurnControllerState> nextStates;
        bool operator==(HideContent const&) const;
        std::string description() const;
    };
    struct Idle {
        bool operator==(Idle const&) const = default;
    };

    using Value = std::variant<PreparingTurn, HideContent, Turning, PreparingDrag, Dragging, Resetting, Idle>;
    Value value { Idle {} };

    PageTurnControllerState() = default;
    PageTurnControllerState(PreparingTurn v) : value(std::move(v)) { }
    PageTurnControllerState(HideContent v) : value(std::move(v)) { }
    PageTurnControllerState(Turning v) : value(std::move(v)) { }
    PageTurnControllerState(PreparingDrag v) : value(std::move(v)) { }
    PageTurnControllerState(Dragging v) : value(std::move(v)) { }
    PageTurnControllerState(Resetting v) : value(std::move(v)) { }
    PageTurnControllerState(Idle v) : value(v) { }
    static PageTurnControllerState idle() { return {}; }

    template<class T> T const* get() const { return std::get_if<T>(&value); }
    bool isIdle() const { return get<Idle>(); }
    // The state a hand-off waits for; none for any other state.
    PageTurnControllerState const* nextState() const;

    std::string shortDescription() const;
    bool isDragging() const;
    bool canTurn() const;
    std::optional<SpreadPaginationEntity> originSpread() const;
    std::optional<Turn> turn(PageProgressDirection, double contentWidth) const;
    std::string description() const;
    bool operator==(PageTurnControllerState const&) const;

    static constexpr double dragProgressThreshold = 1.0 / 3.0;
    static constexpr double dragVelocityThreshold = 500.0;
    static constexpr double oppositeFlickThreshold = -200.0;
    // Positive when the finger moves towards the turn's destination.
    static double velocitySign(PageProgressDirection, LocationMovement::Direction);
};

std::string descriptionOf(PageTurnControllerState::PanDirection);
// The shortest decimal form that reads back as the value, with at least
// one digit after the point.
std::string PageTurnDecimalText(double);
