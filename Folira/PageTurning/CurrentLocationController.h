#pragma once

#include "HistoryEntity.h"
#include "LocationControlling.h"
#include "LocationHistoryObserver.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"

#include <memory>
#include <vector>

class BookContentLayoutProviding;
class CurrentLocationProvider;
class Paginating;

// Moves the reading location and keeps the navigation history: the jumps
// its history observer reports become history points, settled small moves
// clear the forward part, and going to a history point moves the reader
// there. Main thread only.
class CurrentLocationController : public LocationControlling, public std::enable_shared_from_this<CurrentLocationController> {
public:
    static std::shared_ptr<CurrentLocationController> create(std::shared_ptr<CurrentLocationProvider>, std::shared_ptr<Paginating>,
        std::shared_ptr<NavigationHistoryControlling>, LocationHistoryConfiguration = LocationHistoryConfiguration::defaultConfiguration());

    std::shared_ptr<LocationHistoryObserver> const& historyObserver() const { return m_historyObserver; }
    std::shared_ptr<BookContentLayoutProviding> const& contentLayoutProvider() const { return m_contentLayoutProvider; }
    // Moves the reader to the history point with that identifier.
    void moveToHistory(OsUUID const&);

    std::optional<SpreadPaginationEntity> currentSpread() const override;
    std::optional<SpreadPaginationEntity> destination(SpreadPaginationEntity const& from, LocationMovement const&) const override;
    using LocationControlling::moveTo;
    void moveTo(std::string const& cfi, double surroundingContext) override;
    void requestedLocationFulfilled(int64_t documentOrdinal, int64_t pageOffset, bool pageNotFound,
        std::optional<DocumentRelativeRect> locationRect) override;
    void updateLocation(PageLocation const&, std::optional<DocumentRelativePoint> const& locationOffset, bool isLocationFulfillment) override;
    void handleVisibleCFIUpdate(ContentMessage const&, std::optional<DocumentRelativeRect> const&) override;
    void moveToPageNumber(int64_t) override;
    OsStatus moveToHref(std::string const& href) override;
    void moveToSearchResult(BESearchResult const&) override;
    void subscribeToContentLayoutProviders(OsPublisher<std::shared_ptr<BookContentLayoutProviding>>) override;

private:
    CurrentLocationController(std::shared_ptr<CurrentLocationProvider>, std::shared_ptr<Paginating>, std::shared_ptr<NavigationHistoryControlling>);
    void observeHistory(LocationHistoryConfiguration);
    void publishHistorySnapshot();
    std::optional<Location> location(HistoryEntity const&) const;

    std::shared_ptr<CurrentLocationProvider> m_provider;
    std::shared_ptr<Paginating> m_paginating;
    std::shared_ptr<NavigationHistoryControlling> m_history;
    std::shared_ptr<LocationHistoryObserver> m_historyObserver;
    std::shared_ptr<BookContentLayoutProviding> m_contentLayoutProvider;
    std::vector<OsAnyCancellable> m_cancellables;
    OsLog m_log { "com.kestrane.Folira", "Folira/CurrentLocationController" };
};
