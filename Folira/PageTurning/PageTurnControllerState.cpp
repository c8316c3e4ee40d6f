#include "PageTurnControllerState.h"

#include "OsLog.h"
#include "OsView.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

OsLog const& pageTurnStateLog()
{
    static OsLog const log { "com.kestrane.Folira", "Folira/PageTurning/PageTurnController.State" };
    return log;
}

std::string viewText(PageTurnControllerState::View const& view)
{
    if (!view)
        return "nil";
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(view.get()));
    return "<" + view->className() + ": " + address + ">";
}

} // namespace

std::string PageTurnDecimalText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string descriptionOf(PageTurnControllerState::PanDirection direction)
{
    return direction == PageTurnControllerState::PanDirection::leftToRight ? "leftToRight(>>>)" : "rightToLeft(<<<)";
}

std::string PageTurnControllerState::PreparingTurn::description() const
{
    return "PreparingTurn(originView: " + viewText(originView) + ", direction: " + std::string(descriptionOf(direction))
        + ", destination: " + destination.description() + ")";
}

std::string PageTurnControllerState::Turn::description() const
{
    return "Turn(originSnapshot: " + viewText(originSnapshot) + ", direction: " + std::string(descriptionOf(direction))
        + ", destinationSpread: " + destinationSpread.description() + ", destinationSnapshot: " + viewText(destinationSnapshot)
        + ", velocity: " + PageTurnDecimalText(velocity) + ", progress: " + PageTurnDecimalText(progress) + ")";
}

std::string PageTurnControllerState::Turning::description() const
{
    return "Turn(turn: " + turn.description() + ")";
}

std::string PageTurnControllerState::Resetting::description() const
{
    return "Resetting(turn: " + turn.description() + ")";
}

std::string PageTurnControllerState::PreparingDrag::description() const
{
    return "PreparingDrag(originView: " + viewText(originView) + ", destinations: " + destinations.description()
        + ", translation: " + PageTurnDecimalText(translation) + ", velocity: " + PageTurnDecimalText(velocity) + ")";
}

std::string PageTurnControllerState::Dragging::description() const
{
    return "Dragging(originSpread: " + originSpread.description() + ", originSnapshot: " + viewText(originSnapshot)
        + ", destinations: " + destinations.description() + ", translation: " + PageTurnDecimalText(translation)
        + ", velocity: " + PageTurnDecimalText(velocity) + ")";
}

std::string PageTurnControllerState::HideContent::description() const
{
    std::string states;
    for (auto const& state : nextStates)
        states += (states.empty() ? "" : ", ") + state.description();
    return "HideContent(originSnapshot: " + viewText(originSnapshot) + ", nextStates: [" + states + "])";
}

bool PageTurnControllerState::HideContent::operator==(HideContent const& other) const
{
    return originSnapshot == other.originSnapshot && nextStates == other.nextStates;
}

bool PageTurnControllerState::operator==(PageTurnControllerState const& other) const
{
    return value == other.value;
}

double PageTurnControllerState::velocitySign(PageProgressDirection progression, LocationMovement::Direction direction)
{
    bool forward = direction == LocationMovement::Direction::forward;
    if (progression == PageProgressDirection::leftToRight)
        return forward ? -1 : 1;
    return forward ? 1 : -1;
}

std::optional<SpreadPaginationEntity> PageTurnControllerState::Dragging::destination(LocationMovement::Direction direction) const
{
    return direction == LocationMovement::Direction::backward ? destinations.firstValue() : destinations.secondValue();
}

std::optional<PageTurnControllerState::Turn> PageTurnControllerState::Dragging::turn(PageProgressDirection progression, View destinationSnapshot,
    double contentWidth) const
{
    double value = translation != 0 ? translation : velocity;
    Turn result;
    result.originSpread = originSpread;
    result.originSnapshot = originSnapshot;
    result.destinationSnapshot = std::move(destinationSnapshot);
    if (value == 0) {
        // No movement at all: a turn to nowhere, which no commit test passes.
        result.direction = LocationMovement::Direction::forward;
        result.destinationSpread = originSpread;
        result.velocity = 0;
        result.progress = 0;
        return result;
    }
    bool negative = value < 0;
    if (progression == PageProgressDirection::leftToRight)
        result.direction = negative ? LocationMovement::Direction::forward : LocationMovement::Direction::backward;
    else
        result.direction = negative ? LocationMovement::Direction::backward : LocationMovement::Direction::forward;
    auto target = destination(result.direction);
    if (!target) {
        pageTurnStateLog().debug("Missing turnDestination");
        return std::nullopt;
    }
    result.destinationSpread = *target;
    result.velocity = velocity;
    result.progress = std::abs(translation) / std::max(contentWidth, 1.0);
    return result;
}

std::optional<PageTurnControllerState::Turning> PageTurnControllerState::Turning::make(Dragging const& dragging, PageProgressDirection progression,
    double contentWidth)
{
    auto turn = dragging.turn(progression, nullptr, contentWidth);
    if (!turn) {
        pageTurnStateLog().error("Cannot produce a Turning state from {}, for pageProgressDirection: {}, contentWidth: {}", dragging.description(),
            descriptionOf(progression), contentWidth);
        return std::nullopt;
    }
    double v = velocitySign(progression, turn->direction) * dragging.velocity;
    if (v < oppositeFlickThreshold) {
        pageTurnStateLog().debug("Refusing to drag, ended with flick in opposite direction");
        return std::nullopt;
    }
    if (turn->progress > dragProgressThreshold)
        return Turning { *turn };
    if (std::abs(v) > dragVelocityThreshold)
        return Turning { *turn };
    pageTurnStateLog().debug("Refusing to drag, progress {} (threshold {}). velocity {} (threshold {})", turn->progress, dragProgressThreshold, v,
        dragVelocityThreshold);
    return std::nullopt;
}

std::optional<PageTurnControllerState::Resetting> PageTurnControllerState::Resetting::make(Dragging const& dragging,
    PageProgressDirection progression, double contentWidth)
{
    View snapshot = dragging.destinationView ? dragging.destinationView->snapshotViewAfterScreenUpdates(false) : nullptr;
    if (!snapshot) {
        pageTurnStateLog().error("Failed to produce snapshot of destination");
        return std::nullopt;
    }
    auto turn = dragging.turn(progression, snapshot, contentWidth);
    if (!turn) {
        pageTurnStateLog().error("Cannot produce a Turning state from {}, for pageProgressDirection: {}, contentWidth: {}", dragging.description(),
            descriptionOf(progression), contentWidth);
        return std::nullopt;
    }
    return Resetting { *turn };
}

std::optional<PageTurnControllerState::PreparingDrag> PageTurnControllerState::PreparingDrag::make(SpreadPaginationEntity originSpread,
    View originView, std::optional<SpreadPaginationEntity> backward, std::optional<SpreadPaginationEntity> forward, double translation,
    double velocity)
{
    Destinations destinations;
    if (backward && forward)
        destinations = Destinations::makeBoth(*backward, *forward);
    else if (backward)
        destinations = Destinations::makeFirst(*backward);
    else if (forward)
        destinations = Destinations::makeSecond(*forward);
    else {
        pageTurnStateLog().error("Cannot produce destination for backwardDestination: {}, forward: {}", "nil", "nil");
        return std::nullopt;
    }
    return PreparingDrag { std::move(originSpread), std::move(originView), std::move(destinations), translation, velocity };
}

PageTurnControllerState const* PageTurnControllerState::nextState() const
{
    auto const* hide = get<HideContent>();
    if (!hide || hide->nextStates.empty())
        return nullptr;
    return &hide->nextStates.front();
}

std::string PageTurnControllerState::shortDescription() const
{
    return std::visit(
        [this](auto const& payload) -> std::string {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, PreparingTurn>)
                return "preparingTurn";
            else if constexpr (std::is_same_v<T, HideContent>)
                return "hidingContentBeforeAnimation, next: " + (nextState() ? nextState()->shortDescription() : std::string("idle"));
            else if constexpr (std::is_same_v<T, Turning>)
                return "turning";
            else if constexpr (std::is_same_v<T, PreparingDrag>)
                return "preparingDrag";
            else if constexpr (std::is_same_v<T, Dragging>)
                return "dragging";
            else if constexpr (std::is_same_v<T, Resetting>)
                return "resetting";
            else
                return "idle";
        },
        value);
}

bool PageTurnControllerState::isDragging() const
{
    if (get<HideContent>())
        return nextState() && nextState()->isDragging();
    return get<PreparingDrag>() || get<Dragging>();
}

bool PageTurnControllerState::canTurn() const
{
    if (get<HideContent>())
        return !nextState() || nextState()->canTurn();
    return !get<PreparingDrag>() && !get<Dragging>();
}

std::optional<SpreadPaginationEntity> PageTurnControllerState::originSpread() const
{
    if (get<HideContent>())
        return nextState() ? nextState()->originSpread() : std::nullopt;
    if (auto const* s = get<PreparingTurn>())
        return s->originSpread;
    if (auto const* s = get<Turning>())
        return s->turn.originSpread;
    if (auto const* s = get<PreparingDrag>())
        return s->originSpread;
    if (auto const* s = get<Dragging>())
        return s->originSpread;
    if (auto const* s = get<Resetting>())
        return s->turn.originSpread;
    return std::nullopt;
}

std::optional<PageTurnControllerState::Turn> PageTurnControllerState::turn(PageProgressDirection progression, double contentWidth) const
{
    if (auto const* s = get<Turning>())
        return s->turn;
    if (auto const* s = get<Resetting>())
        return s->turn;
    if (auto const* s = get<Dragging>())
        return s->turn(progression, nullptr, contentWidth);
    if (auto const* next = nextState()) {
        if (next->get<Dragging>() || next->get<Turning>())
            return next->turn(progression, contentWidth);
    }
    return std::nullopt;
}

std::string PageTurnControllerState::description() const
{
    return std::visit(
        [](auto const& payload) -> std::string {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, PreparingTurn>)
                return ".preparingTurn(" + payload.description() + ")";
            else if constexpr (std::is_same_v<T, HideContent>)
                return ".hideContentBeforeAnimation(" + payload.description() + ")";
            else if constexpr (std::is_same_v<T, Turning>)
                return ".turning(" + payload.description() + ")";
            else if constexpr (std::is_same_v<T, PreparingDrag>)
                return ".preparingDrag(" + payload.description() + ")";
            else if constexpr (std::is_same_v<T, Dragging>)
                return ".dragging(" + payload.description() + ")";
            else if constexpr (std::is_same_v<T, Resetting>)
                return ".resetting(" + payload.description() + ")";
            else
                return ".idle";
        },
        value);
}
