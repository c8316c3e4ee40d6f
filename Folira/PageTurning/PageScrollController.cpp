#include "PageScrollController.h"

#include "ContentScrollContainerHosting.h"
#include "LocationControlling.h"
#include "OsScrollView.h"
#include "UberScrollContainerView.h"

#include <algorithm>

namespace {

std::string pageScrollPointText(OsPoint point)
{
    return "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
}

} // namespace

PageScrollController::PageScrollController(std::shared_ptr<LocationControlling> locationController)
    : m_locationController(std::move(locationController))
{
}

std::optional<PageScrollController::Container> PageScrollController::container() const
{
    auto host = m_scrollContainerHost.lock();
    if (!host)
        return std::nullopt;
    auto support = host->contentScrollContainer();
    if (!support)
        return std::nullopt;
    // The container is a scroll view: its offset, size and bounds.
    return Container { support, std::dynamic_pointer_cast<OsScrollView>(support) };
}

OsPoint PageScrollController::currentOffset() const
{
    auto c = container();
    return c && c->view ? c->view->contentOffset() : OsPoint {};
}

bool PageScrollController::vertical() const
{
    auto c = container();
    return c && c->support->orientation() == ContentScrollSupportScrollOrientation::vertical;
}

double PageScrollController::extent() const
{
    auto c = container();
    if (!c || !c->view)
        return 0;
    auto bounds = c->view->bounds();
    return vertical() ? bounds.size.height : bounds.size.width;
}

double PageScrollController::sign(LocationMovement::Direction direction) const
{
    double forward = direction == LocationMovement::Direction::forward ? 1 : -1;
    return vertical() ? forward : -forward;
}

std::optional<OsPoint> PageScrollController::target(LocationMovement const& movement) const
{
    auto from = currentOffset();
    auto offset = movement.magnitude == LocationMovement::Magnitude::chapter ? chapterOffset(movement, from) : spreadOffset(movement, from);
    if (!offset)
        return std::nullopt;
    return clampedOffset(*offset, from);
}

bool PageScrollController::canMove(LocationMovement const& movement) const
{
    if (auto c = container(); c && c->support->isScrolling())
        return false;
    return target(movement).has_value();
}

void PageScrollController::move(LocationMovement const& movement, bool animated)
{
    if (auto offset = target(movement))
        scroll(*offset, animated);
}

void PageScrollController::move(SpreadPaginationEntity const& destination, bool animated)
{
    auto offset = offsetToShow(destination, currentOffset());
    if (!offset) {
        m_log.error("No offset for destination {}, assuming we're already there", destination.description());
        return;
    }
    scroll(*offset, animated);
}

void PageScrollController::scroll(OsPoint offset, bool animated) const
{
    if (auto c = container())
        c->support->setContentOffset(offset, animated, true);
}

std::optional<OsPoint> PageScrollController::spreadOffset(LocationMovement const& movement, OsPoint from) const
{
    double delta = sign(movement.direction) * double(movement.count) * extent();
    if (vertical())
        from.y += delta;
    else
        from.x += delta;
    return from;
}

std::optional<OsPoint> PageScrollController::chapterOffset(LocationMovement const& movement, OsPoint from) const
{
    auto c = container();
    if (c) {
        if (auto here = c->support->location(from)) {
            auto spread = m_locationController->currentSpread();
            if (spread && !spread->contains(here->pageLocation()))
                m_log.error("Location controller's current spread: {} does not contain location: {} derived from scroll view's current offset: {}",
                    spread->description(), here->description(), pageScrollPointText(from));
        }
    }
    auto destination = m_locationController->destination(movement);
    if (!destination) {
        m_log.notice("No destination spread for movement {} from {}", movement.description(), pageScrollPointText(from));
        return std::nullopt;
    }
    auto first = destination->firstLocation();
    auto offset = c && first ? c->support->offset(*first) : std::nullopt;
    if (!offset) {
        m_log.error("Cannot find destination: no offset for destination {}", destination->description());
        return std::nullopt;
    }
    if (movement == LocationMovement::chapterEnd) {
        auto following = m_locationController->destination(*destination, LocationMovement::spreadForward);
        auto followingFirst = following ? following->firstLocation() : std::nullopt;
        auto followingOffset = followingFirst ? c->support->offset(*followingFirst) : std::nullopt;
        if (followingOffset) {
            // The screen that ends where the next spread begins.
            double back = sign(LocationMovement::Direction::forward) * extent();
            auto end = *followingOffset;
            if (vertical())
                end.y -= back;
            else
                end.x -= back;
            return end;
        }
    }
    return offset;
}

std::optional<OsPoint> PageScrollController::offsetToShow(SpreadPaginationEntity const& spread, OsPoint from) const
{
    auto c = container();
    auto first = spread.firstLocation();
    auto offset = c && first ? c->support->offset(*first) : std::nullopt;
    if (!offset) {
        m_log.error("Cannot find destination: no offset for destination {}", spread.description());
        return std::nullopt;
    }
    return clampedOffset(*offset, from);
}

std::optional<OsPoint> PageScrollController::clampedOffset(OsPoint offset, OsPoint from) const
{
    auto c = container();
    OsSize content = c && c->view ? c->view->contentSize() : OsSize {};
    OsSize bounds = c && c->view ? c->view->bounds().size : OsSize {};
    if (c && vertical())
        offset.y = std::min(std::max(offset.y, 0.0), content.height - bounds.height);
    else
        offset.x = std::min(std::max(offset.x, 0.0), content.width - bounds.width);
    if (offset == from) {
        m_log.notice("Destination offset {} is same as origin; no scrolling needed", pageScrollPointText(offset));
        return std::nullopt;
    }
    return offset;
}
