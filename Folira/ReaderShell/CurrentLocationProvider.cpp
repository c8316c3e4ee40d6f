#include "CurrentLocationProvider.h"

#include "CFI.h"
#include "OsClock.h"
#include "OsNotificationCenter.h"

namespace CurrentLocationProviderDetail {
Location openingLocation(std::optional<Location> const& given, int64_t firstDocumentOrdinal)
{
    if (!given)
        return Location(PageLocation(firstDocumentOrdinal, 0));
    auto const& location = *given;
    if (auto const& cfi = location.requestedCFI()) {
        if (auto spineIndex = cfiSpineIndex(cfi->location))
            return Location(PageLocation(*spineIndex, 0), std::nullopt, std::nullopt, Location::CFIRequest { cfi->location, 0 });
    }
    if (location.requestedAnchor())
        return location;
    if (location.requestedCFI())
        return Location(PageLocation(location.documentOrdinal(), 0));
    return location;
}
}

std::shared_ptr<CurrentLocationProvider> CurrentLocationProvider::create(std::optional<Location> location, int64_t firstDocumentOrdinal)
{
    return std::shared_ptr<CurrentLocationProvider>(
        new CurrentLocationProvider(CurrentLocationProviderDetail::openingLocation(location, firstDocumentOrdinal)));
}

CurrentLocationProvider::CurrentLocationProvider(Location start)
    : m_currentLocationSubject(OsCurrentValueSubject<Location>::create(start))
    , m_currentHistorySubject(OsCurrentValueSubject<HistorySnapshot>::create(HistorySnapshot {}))
    , m_currentDatedPageLocation(start.pageLocation(), OsClock::dateNow())
    , m_currentVisibleCFIRange(OsCurrentValueSubject<CFIRange>::create(CFIRange {}))
    , m_currentDatedVisibleCFIRange(CFIRange {}, OsClock::dateNow())
{
}

std::vector<int64_t> CurrentLocationProvider::currentPageOffsets() const
{
    if (!m_currentSpread)
        return { currentLocation().pageOffset() };
    std::vector<int64_t> offsets;
    for (auto const& column : m_currentSpread->columns) {
        if (auto page = column.location())
            offsets.push_back(page->pageOffset);
    }
    return offsets;
}

void CurrentLocationProvider::updateCurrentLocation(Location const& location, LocationUpdateReason reason)
{
    if (location == currentLocation() && reason != LocationUpdateReason::locationFulfillment)
        return;
    m_log.info("CurrentLocationProvider Updating #currentLoc to: {}  reason:{}", OsPrivate(location.description()), std::string(rawValue(reason)));
    if (!location.hasRequestedLocation())
        m_currentDatedPageLocation = DatedPageLocation(location.pageLocation(), OsClock::dateNow());
    m_currentLocationSubject->send(location);
    if (m_configurationChangeResumeLocation && reason == LocationUpdateReason::userInteraction) {
        m_log.notice("CurrentLocationProvider #currentLoc cleared configurationChangeResumeLocation reason:{}", std::string(rawValue(reason)));
        m_configurationChangeResumeLocation.reset();
    }
}

void CurrentLocationProvider::updateCurrentHistory(HistorySnapshot const& snapshot)
{
    if (snapshot == currentHistory())
        return;
    m_log.info("CurrentLocationProvider updating currentHistory {}", OsPrivate(snapshot.description()));
    m_currentHistorySubject->send(snapshot);
}

void CurrentLocationProvider::captureConfigurationChangeResumeLocation()
{
    if (m_configurationChangeResumeLocation) {
        m_log.info("#currentLoc configurationChangeResumeLocation is set -- Skipping capture of configurationChangeResumeLocation");
        auto held = *m_configurationChangeResumeLocation;
        updateCurrentLocation(held, LocationUpdateReason::configurationChange);
        return;
    }
    auto range = currentVisibleCFIRange();
    if (range.start.empty()) {
        m_log.info("#currentLoc visibleCFIRange.start is empty -- Skipping capture of configurationChangeResumeLocation");
        return;
    }
    Location resume(PageLocation(currentLocation().documentOrdinal(), 0), std::nullopt, std::nullopt, Location::CFIRequest { range.start, 0 });
    m_configurationChangeResumeLocation = resume;
    m_log.notice("CurrentLocationProvider captured #currentLoc configurationChangeResumeLocation: {}", OsPublic(range.start));
    updateCurrentLocation(resume, LocationUpdateReason::configurationChange);
}

void CurrentLocationProvider::stagePendingVisibleCFIRange(CFIRange const& range)
{
    m_log.info("#visibleCFI CurrentLocationProvider: staging pendingVisibleCFIRange: {}", OsPublic(range.description()));
    m_pendingVisibleCFIRange = range;
}

void CurrentLocationProvider::commitPendingVisibleCFIRange()
{
    if (m_pendingVisibleCFIRange.isEmpty()) {
        m_log.error("#visibleCFI CurrentLocationProvider: Attempt to commit an empty CFIRange.");
        return;
    }
    m_log.info("#visibleCFI CurrentLocationProvider: adopting pendingVisibleCFIRange: {}", OsPublic(m_pendingVisibleCFIRange.description()));
    auto range = m_pendingVisibleCFIRange;
    m_currentDatedVisibleCFIRange = DatedCFIRange(range, OsClock::dateNow());
    m_currentVisibleCFIRange->send(range);
    m_pendingVisibleCFIRange = CFIRange {};
}

OsPublisher<OsVoid> CurrentLocationProvider::notificationPublisher(char const* name) const
{
    std::weak_ptr<OsObject const> weakSelf = sharedAs<OsObject const>();
    std::string notificationName = name;
    return OsPublisher<OsVoid>([weakSelf, notificationName](OsSubscriber<OsVoid> subscriber) {
        auto self = std::const_pointer_cast<OsObject>(weakSelf.lock());
        auto center = OsNotificationCenter::defaultCenter();
        auto receive = subscriber.receiveValue;
        auto token = center->addObserverForName(notificationName, self, nullptr, [receive](OsNotification const&) {
            if (receive)
                receive(OsVoid {});
        });
        return OsAnyCancellable([center, token] { center->removeObserver(token); });
    });
}

OsPublisher<OsVoid> CurrentLocationProvider::attemptedNavigationPastEndPublisher() const
{
    return notificationPublisher(CurrentLocationProviderAttemptedNavigationPastEndNotification);
}

OsPublisher<OsVoid> CurrentLocationProvider::lastPageShowingPublisher() const
{
    return notificationPublisher(CurrentLocationProviderLastPageShowingNotification);
}

OsPublisher<OsVoid> CurrentLocationProvider::navigateToNextPagePublisher() const
{
    return notificationPublisher(CurrentLocationProviderNavigateToNextPageNotification);
}
