#include "BookReaderSnapshotThrottler.h"

#include "BookEntity.h"
#include "BookProviding.h"
#include "BookThemeEntity.h"
#include "LocationProviding.h"
#include "OsDispatch.h"
#include "OsPublisherScheduler.h"
#include "ReadingSettingsProviding.h"

#include <algorithm>

BookReaderSnapshotThrottler::Configuration BookReaderSnapshotThrottler::configuration(BatteryState state, std::optional<double> level)
{
    switch (state) {
    case BatteryState::charging:
    case BatteryState::full:
    case BatteryState::unknown:
        return { 3, 30 };
    case BatteryState::unplugged:
        if (level && *level > 0.6)
            return { 3, 300 };
        return { 5, 1200 };
    }
    return { 3, 300 };
}

BookReaderAssetSnapshot makeBookReaderAssetSnapshot(std::string assetID, std::optional<std::string> version, OsColor coverColor,
    BookThemeEntity const& theme, BookContent::Snapshot const& content)
{
    BookReaderAssetSnapshot result;
    result.snapshot.assetID = std::move(assetID);
    if (content.image)
        result.snapshot.image = *content.image;
    result.snapshot.pageColor = theme.backgroundColor;
    result.snapshot.appearanceStyle = theme.isDarkMode ? 1 : 0;
    result.snapshot.coverColor = coverColor;
    for (auto const& [key, rect] : content.zoomRects)
        result.snapshot.zoomRects[key] = rect;
    result.locations = { content.location.stringValue() };
    result.version = version.value_or("<unknown>");
    return result;
}

std::shared_ptr<BookReaderSnapshotThrottler> BookReaderSnapshotThrottler::create(std::shared_ptr<BookProviding> bookProvider,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, std::shared_ptr<BookContentSnapshotRequester> snapshotRequester,
    std::shared_ptr<LocationProviding> locationProvider, OsPublisher<OsVoid> scrubberStatePublisher, CoverColorProvider coverColorProvider,
    Configuration config)
{
    std::shared_ptr<BookReaderSnapshotThrottler> throttler(new BookReaderSnapshotThrottler(std::move(bookProvider), std::move(readingSettingsProvider),
        std::move(snapshotRequester), std::move(locationProvider), std::move(coverColorProvider), config));
    throttler->subscribe(std::move(scrubberStatePublisher));
    return throttler;
}

BookReaderSnapshotThrottler::BookReaderSnapshotThrottler(std::shared_ptr<BookProviding> bookProvider,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, std::shared_ptr<BookContentSnapshotRequester> snapshotRequester,
    std::shared_ptr<LocationProviding> locationProvider, CoverColorProvider coverColorProvider, Configuration config)
    : m_config(config)
    , m_bookProvider(std::move(bookProvider))
    , m_readingSettingsProvider(std::move(readingSettingsProvider))
    , m_snapshotRequester(std::move(snapshotRequester))
    , m_locationProvider(std::move(locationProvider))
    , m_coverColorProvider(std::move(coverColorProvider))
    , m_snapshotSubject(OsPassthroughSubject<BookReaderAssetSnapshot>::create())
{
}

void BookReaderSnapshotThrottler::subscribe(OsPublisher<OsVoid> scrubberStatePublisher)
{
    OsPublisherScheduler main(OsDispatchQueue::main());
    std::weak_ptr<BookReaderSnapshotThrottler> weakSelf = weak_from_this();
    auto location = m_locationProvider->currentLocationPublisher().map([](Location const&) { return OsVoid {}; });
    auto theme = m_readingSettingsProvider->currentThemePublisher().map([](BookThemeEntity const&) { return OsVoid {}; });
    m_subscriptions.push_back(location.combineLatest(theme, scrubberStatePublisher)
            .receiveOn(main)
            .debounce(OsSeconds(m_config.snapshotInterval), main)
            .sink([weakSelf](std::tuple<OsVoid, OsVoid, OsVoid> const&) {
                auto self = weakSelf.lock();
                if (!self || !self->currentBookReceiver())
                    return;
                auto page = self->m_locationProvider->currentLocation().pageLocation();
                auto inFlight = std::find_if(self->m_requests.begin(), self->m_requests.end(), [&](Request const& r) { return r.page == page; });
                if (inFlight != self->m_requests.end()) {
                    self->m_logger.info("Skipping snapshot request, one is already in flight for {}", page.description());
                    return;
                }
                self->m_logger.debug("Requesting new snapshot");
                self->requestSnapshot();
            }));
    m_subscriptions.push_back(m_snapshotSubject->eraseToAnyPublisher()
            .receiveOn(main)
            .debounce(OsSeconds(m_config.writeToDiskInterval), main)
            .sink([weakSelf](BookReaderAssetSnapshot const& snapshot) {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                auto receiver = self->currentBookReceiver();
                if (!receiver)
                    return;
                self->m_logger.debug("Saving snapshot to disk");
                receiver->didUpdateSnapshot(snapshot);
            }));
}

std::shared_ptr<BookReaderSnapshotReceiving> BookReaderSnapshotThrottler::currentBookReceiver() const
{
    auto delegate = m_delegate.lock();
    auto receiver = delegate ? delegate->snapshotReceiver() : nullptr;
    if (!receiver || !receiver->assetViewControllerIsCurrentBook())
        return nullptr;
    return receiver;
}

std::vector<PageLocation> BookReaderSnapshotThrottler::requestsInFlight() const
{
    std::vector<PageLocation> pages;
    for (auto const& request : m_requests)
        pages.push_back(request.page);
    return pages;
}

BookReaderSnapshotThrottler::Request* BookReaderSnapshotThrottler::request(uint64_t serial)
{
    auto found = std::find_if(m_requests.begin(), m_requests.end(), [&](Request const& r) { return r.serial == serial; });
    return found == m_requests.end() ? nullptr : &*found;
}

void BookReaderSnapshotThrottler::requestSnapshot(Completion completion)
{
    auto page = m_locationProvider->currentLocation().pageLocation();
    if (m_snapshot && std::find(m_snapshot->locations.begin(), m_snapshot->locations.end(), page.stringValue()) != m_snapshot->locations.end()) {
        if (completion)
            completion(*m_snapshot);
        return;
    }
    // Requests are kept by page: a second caller for a page being rendered
    // waits for that page's answer, and a request for another page gets its
    // own answer instead of taking over the one in flight.
    auto inFlight = std::find_if(m_requests.begin(), m_requests.end(), [&](Request const& r) { return r.page == page; });
    if (inFlight != m_requests.end()) {
        if (!completion) {
            m_logger.info("Ignoring Request for snapshot we are currently generating as the extra request has no completion");
            return;
        }
        inFlight->pending.push_back(std::move(completion));
        m_logger.info("Requesting a snapshot we are currently generating. Adding pending completion.");
        return;
    }
    auto serial = m_nextSerial++;
    m_requests.push_back(Request { page, serial, std::move(completion), {} });
    std::weak_ptr<BookReaderSnapshotThrottler> weakSelf = weak_from_this();
    // A content view controller that has gone never answers; the request is
    // then given up rather than blocking the page for the rest of the book.
    OsDispatchQueue::main()->after(OsSeconds(requestTimeout), [weakSelf, serial] {
        auto self = weakSelf.lock();
        if (!self || !self->request(serial))
            return;
        self->m_logger.error("Snapshot request timed out after {} seconds", requestTimeout);
        self->finish(serial, BookContent::SnapshotError::of(BookContent::SnapshotError::Case::unknown));
    });
    m_snapshotRequester->send(BookContentSnapshotCompletion([weakSelf, serial](BookContentSnapshotResult const& result) {
        auto deliver = [weakSelf, serial, result] {
            if (auto self = weakSelf.lock())
                self->handleAnswer(serial, result);
        };
        if (OsDispatchQueue::isMainThread())
            deliver();
        else
            OsDispatchQueue::main()->async(deliver);
    }));
}

void BookReaderSnapshotThrottler::handleAnswer(uint64_t serial, BookContentSnapshotResult const& result)
{
    if (!request(serial))
        return; // timed out already
    if (auto const* error = std::get_if<BookContent::SnapshotError>(&result)) {
        m_logger.error("Error generating snapshot: {}", error->error().localizedDescription());
        return finish(serial, *error);
    }
    auto content = std::get<BookContent::Snapshot>(result);
    auto book = m_bookProvider ? m_bookProvider->bookEntity() : nullptr;
    std::string assetID = book ? book->assetID() : std::string();
    std::weak_ptr<BookReaderSnapshotThrottler> weakSelf = weak_from_this();
    auto build = [weakSelf, serial, content, book, assetID](OsColor coverColor) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!self->request(serial))
            return;
        auto snapshot = makeBookReaderAssetSnapshot(assetID, book ? book->versionNumberHumanReadable() : std::nullopt, coverColor,
            self->m_readingSettingsProvider->currentTheme(), content);
        self->m_logger.debug("Successfully generated new snapshot: {}", snapshot.snapshot.assetID);
        self->m_snapshot = snapshot;
        self->m_snapshotSubject->send(snapshot);
        self->finish(serial, snapshot);
    };
    if (!m_coverColorProvider)
        return build(OsColor::whiteColor());
    m_coverColorProvider(assetID, [build](OsColor color) {
        if (OsDispatchQueue::isMainThread())
            build(color);
        else
            OsDispatchQueue::main()->async([build, color] { build(color); });
    });
}

void BookReaderSnapshotThrottler::finish(uint64_t serial, Result const& result)
{
    auto found = std::find_if(m_requests.begin(), m_requests.end(), [&](Request const& r) { return r.serial == serial; });
    if (found == m_requests.end())
        return;
    auto finished = std::move(*found);
    m_requests.erase(found);
    if (finished.completion) {
        m_logger.info("Calling completion for snapshot");
        finished.completion(result);
    }
    if (!finished.pending.empty()) {
        m_logger.info("Calling {} extra completions for snapshot", int64_t(finished.pending.size()));
        for (auto const& completion : finished.pending)
            completion(result);
    }
}
