#pragma once

#include "CFIRange.h"
#include "ContentMessage.h"
#include "HistoryEntity.h"
#include "HistorySnapshot.h"
#include "LocationControlling.h"
#include "LocationHistoryObserver.h"
#include "LocationUpdateReason.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsObject.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BookActionMediator;
class BookContentLayoutProviding;
class BookEntityType;
class BookPaginationEntity;
class CurrentLocationProvider;
class OsTimer;
class Paginating;

// What a move by href throws when the pagination cannot resolve it and the
// fallback by document href fails too.
enum class LocationControllingError { invalidHrefFormat = 0, unknownDocumentReference = 1 };
inline constexpr char const* LocationControllingErrorDomain = "LocationControllingError";

// Names of the notifications the controller posts with its provider as object.
struct CurrentLocationNotifications {
    static std::string const& attemptedNavigationPastEnd();
    static std::string const& navigateToNextPage();
    static std::string const& lastPageShowing();
};

// The one object of an open book through which anything moves the reader:
// movements, spreads, page locations and numbers, hrefs, search results,
// CFIs and history entries become a Location aligned to its spread and set
// on the current-location provider, which the layout follows. It also takes
// the layout's and the page scripts' reports of where the reader really is,
// and keeps the reading history. Main thread only.
class CurrentLocationController : public OsObject, public LocationControlling {
public:
    // A visible-range update held back until the next run-loop pass.
    struct StoredUpdate {
        ContentMessage::CFIUpdate update;
        std::optional<DocumentRelativeRect> rect;
        std::string description() const;
    };

    static std::shared_ptr<CurrentLocationController> create(std::shared_ptr<BookEntityType> bookEntity, Location initialLocation,
        std::shared_ptr<Paginating>, std::shared_ptr<NavigationHistoryControlling>);
    // With a provider made elsewhere and no book entity (the href fallback
    // then finds no document).
    static std::shared_ptr<CurrentLocationController> create(std::shared_ptr<CurrentLocationProvider>, std::shared_ptr<Paginating>,
        std::shared_ptr<NavigationHistoryControlling>, LocationHistoryConfiguration = LocationHistoryConfiguration::defaultConfiguration());
    ~CurrentLocationController() override;

    std::shared_ptr<CurrentLocationProvider> const& currentLocationProvider() const { return m_provider; }
    std::shared_ptr<BookEntityType> const& bookEntity() const { return m_bookEntity; }
    std::shared_ptr<LocationHistoryObserver> const& historyObserver() const { return m_historyObserver; }
    std::shared_ptr<BookContentLayoutProviding> const& contentLayoutProvider() const { return m_contentLayoutProvider; }
    std::shared_ptr<BookActionMediator> bookActionMediator() const { return m_bookActionMediator.lock(); }
    void setBookActionMediator(std::weak_ptr<BookActionMediator> mediator) { m_bookActionMediator = std::move(mediator); }
    std::map<int64_t, CFIRange> const& cfiByOrdinal() const { return m_cfiByOrdinal; }
    std::optional<StoredUpdate> const& storedUpdate() const { return m_storedUpdate; }
    bool sendStoredUpdate() const { return m_sendStoredUpdate; }
    bool started() const { return m_started; }
    // Kept for callers that use the older name.
    void moveToHistory(OsUUID const& uuid) { moveToHistoryEntry(uuid); }

    // LocationControlling.
    std::optional<SpreadPaginationEntity> currentSpread() const override;
    std::optional<LocationMovement::Direction> direction(SpreadPaginationEntity const& to) const override;
    std::optional<SpreadPaginationEntity> destination(SpreadPaginationEntity const& from, LocationMovement const&) const override;
    using LocationControlling::destination;
    void move(LocationMovement const&) override;
    bool movesBeyondCurrentSpread(LocationMovement const&) const override;
    void notifyIfAttemptedNavigationPastEnd() override;
    void moveToPageLocation(PageLocation const&) override;
    void moveToPageNumber(int64_t) override;
    // Throws (answers) a LocationControllingError when neither the
    // pagination nor the book's documents know the href.
    OsStatus moveToHref(std::string const& href) override;
    void moveToSearchResult(BESearchResult const&) override;
    using LocationControlling::moveTo;
    void moveTo(std::string const& cfi, double surroundingContext) override;
    void moveToHistoryEntry(OsUUID const&) override;
    void move(SpreadPaginationEntity const&) override;
    void updateLocation(PageLocation const&, std::optional<DocumentRelativePoint> const& locationOffset, bool isFulfillment) override;
    void handleVisibleCFIUpdate(ContentMessage const&, std::optional<DocumentRelativeRect> const&) override;
    void handleVisibleCFIUpdate(ContentMessage::CFIUpdate const&, std::optional<DocumentRelativeRect> const&);
    // The layout reached a requested location; the third argument keeps the
    // current page offset in place of the reported one.
    void requestedLocationFulfilled(int64_t documentOrdinal, int64_t pageOffset, bool keepsCurrentPageOffset,
        std::optional<DocumentRelativeRect> requestedLocationRect) override;
    void locationFulfilled(int64_t documentOrdinal, int64_t pageOffset, bool keepsCurrentPageOffset,
        std::optional<DocumentRelativeRect> requestedLocationRect)
    {
        requestedLocationFulfilled(documentOrdinal, pageOffset, keepsCurrentPageOffset, std::move(requestedLocationRect));
    }
    void observeConfigurationChanges(OsPublisher<OsVoid>) override;
    void start() override { m_started = true; }
    void subscribeToContentLayoutProviders(OsPublisher<std::shared_ptr<BookContentLayoutProviding>>) override;

    // Whether the last page of the book is on screen now.
    bool isShowingLastPage() const;
    // The signed number of book pages between two locations; none until
    // the pagination is complete.
    std::optional<int64_t> pageDistance(Location const& from, Location const& to) const;

    std::string className() const override { return "CurrentLocationController"; }

private:
    CurrentLocationController(std::shared_ptr<BookEntityType>, std::shared_ptr<CurrentLocationProvider>, std::shared_ptr<Paginating>,
        std::shared_ptr<NavigationHistoryControlling>);
    void subscribe(LocationHistoryConfiguration);
    std::shared_ptr<CurrentLocationController> self() { return std::static_pointer_cast<CurrentLocationController>(shared_from_this()); }
    std::shared_ptr<BookPaginationEntity> entity() const;
    std::shared_ptr<BookContentLayoutProviding> layout() const;
    void post(std::string const& name);
    void requestLocation(Location const&, LocationUpdateReason);
    PageLocation spreadAlignedLocation(PageLocation const&) const;
    void updateHistorySnapshot();
    std::optional<HistorySnapshot::Info> historyInfo(std::optional<HistoryEntity> const&) const;
    void storedUpdateTimerFired(int64_t afterMilliseconds);
    void cancelSendTimer();
    std::string sessionID() const;

    std::weak_ptr<BookActionMediator> m_bookActionMediator;
    std::shared_ptr<BookEntityType> m_bookEntity;
    std::shared_ptr<CurrentLocationProvider> m_provider;
    std::shared_ptr<Paginating> m_paginating;
    std::vector<OsAnyCancellable> m_cancellables;
    std::shared_ptr<NavigationHistoryControlling> m_history;
    std::shared_ptr<LocationHistoryObserver> m_historyObserver;
    std::shared_ptr<BookContentLayoutProviding> m_contentLayoutProvider;
    std::map<int64_t, CFIRange> m_cfiByOrdinal;
    std::optional<StoredUpdate> m_storedUpdate;
    bool m_sendStoredUpdate { false };
    std::shared_ptr<OsTimer> m_sendTimer;
    bool m_started { false };
    OsLog m_log { "com.kestrane.Folira", "Folira/CurrentLocationController" };
};
