#pragma once

#include "LocationMovement.h"
#include "OsGeometry.h"
#include "OsLog.h"
#include "SpreadPaginationEntity.h"

#include <memory>
#include <optional>

class ContentScrollContainerHosting;
class ContentScrollSupport;
class LocationControlling;
class OsScrollView;

// Carries out page movements in a continuous-scroll layout: a movement or
// a destination spread becomes a clamped content offset of the scroll
// container, which then scrolls there. Main thread only.
class PageScrollController {
public:
    explicit PageScrollController(std::shared_ptr<LocationControlling>);

    void setScrollContainerHost(std::weak_ptr<ContentScrollContainerHosting> host) { m_scrollContainerHost = std::move(host); }
    std::shared_ptr<ContentScrollContainerHosting> scrollContainerHost() const { return m_scrollContainerHost.lock(); }

    bool canMove(LocationMovement const&) const;
    void move(LocationMovement const&, bool animated);
    void move(SpreadPaginationEntity const& destination, bool animated);

private:
    struct Container {
        std::shared_ptr<ContentScrollSupport> support;
        std::shared_ptr<OsScrollView> view;
    };
    std::optional<Container> container() const;
    OsPoint currentOffset() const;
    bool vertical() const;
    double extent() const;
    double sign(LocationMovement::Direction) const;
    std::optional<OsPoint> target(LocationMovement const&) const;
    std::optional<OsPoint> spreadOffset(LocationMovement const&, OsPoint from) const;
    std::optional<OsPoint> chapterOffset(LocationMovement const&, OsPoint from) const;
    std::optional<OsPoint> offsetToShow(SpreadPaginationEntity const&, OsPoint from) const;
    std::optional<OsPoint> clampedOffset(OsPoint, OsPoint from) const;
    void scroll(OsPoint, bool animated) const;

    std::shared_ptr<LocationControlling> m_locationController;
    std::weak_ptr<ContentScrollContainerHosting> m_scrollContainerHost;
    OsLog m_log { "com.kestrane.Folira", "Folira/PageTurning/PageScrollController" };
};
