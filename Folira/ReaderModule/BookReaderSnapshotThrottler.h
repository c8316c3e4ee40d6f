#pragma once

#include "BookContent.h"
#include "OsAnyCancellable.h"
#include "OsColor.h"
#include "OsLog.h"
#include "OsPassthroughSubject.h"
#include "PLAssetSnapshot.h"
#include "PageLocation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class BookEntity;
class BookProviding;
class LocationProviding;
class ReadingSettingsProviding;
struct BookThemeEntity;

// An asset snapshot with what the throttler matches it by: the page
// locations it shows (their string values) and the book's version.
struct BookReaderAssetSnapshot {
    PLAssetSnapshot snapshot;
    std::vector<std::string> locations;
    std::string version;
};

// What the content answers a snapshot request with.
using BookContentSnapshotResult = std::variant<BookContent::Snapshot, BookContent::SnapshotError>;
using BookContentSnapshotCompletion = std::function<void(BookContentSnapshotResult const&)>;
// The channel to the content module, which renders the current page and calls
// the completion at most once.
using BookContentSnapshotRequester = OsPassthroughSubject<BookContentSnapshotCompletion>;

// The shell's side: whether the book is its current one, and where new
// snapshots go.
class BookReaderSnapshotReceiving {
public:
    virtual ~BookReaderSnapshotReceiving() = default;
    virtual bool assetViewControllerIsCurrentBook() const = 0;
    virtual void didUpdateSnapshot(BookReaderAssetSnapshot const&) = 0;
};

class BookReaderSnapshotThrottlerDelegate {
public:
    virtual ~BookReaderSnapshotThrottlerDelegate() = default;
    virtual std::shared_ptr<BookReaderSnapshotReceiving> snapshotReceiver() const = 0;
};

// Keeps an up-to-date picture of the page being read for the shell: asks the
// content for one only after the position, theme and scrubber have been still
// for a while, never twice for a page at once, answers from the picture it
// holds when that shows the page, and hands pictures to the shell after a
// longer quiet period. Main queue only.
class BookReaderSnapshotThrottler : public std::enable_shared_from_this<BookReaderSnapshotThrottler> {
public:
    struct Configuration {
        double snapshotInterval;
        double writeToDiskInterval;
        bool operator==(Configuration const&) const = default;
    };
    enum class BatteryState { unknown, unplugged, charging, full };
    // The intervals for the battery: short on power, long on a low battery.
    static Configuration configuration(BatteryState, std::optional<double> level);

    // A request that has had no answer for this long is given up: its
    // callers get the unknown error and the next change may ask again.
    static constexpr double requestTimeout = 5;

    using Result = std::variant<BookReaderAssetSnapshot, BookContent::SnapshotError>;
    using Completion = std::function<void(Result const&)>;
    // The cover colour of a book, delivered once.
    using CoverColorProvider = std::function<void(std::string const& assetID, std::function<void(OsColor)>)>;

    static std::shared_ptr<BookReaderSnapshotThrottler> create(std::shared_ptr<BookProviding> bookProvider,
        std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, std::shared_ptr<BookContentSnapshotRequester> snapshotRequester,
        std::shared_ptr<LocationProviding> locationProvider, OsPublisher<OsVoid> scrubberStatePublisher, CoverColorProvider coverColorProvider,
        Configuration);

    void setDelegate(std::weak_ptr<BookReaderSnapshotThrottlerDelegate> delegate) { m_delegate = std::move(delegate); }
    void requestSnapshot(Completion completion = {});

    std::optional<BookReaderAssetSnapshot> const& snapshot() const { return m_snapshot; }
    // The pages whose snapshots are being generated.
    std::vector<PageLocation> requestsInFlight() const;
    Configuration const& config() const { return m_config; }

private:
    struct Request {
        PageLocation page;
        uint64_t serial;
        Completion completion;
        std::vector<Completion> pending;
    };

    BookReaderSnapshotThrottler(std::shared_ptr<BookProviding>, std::shared_ptr<ReadingSettingsProviding>,
        std::shared_ptr<BookContentSnapshotRequester>, std::shared_ptr<LocationProviding>, CoverColorProvider, Configuration);
    void subscribe(OsPublisher<OsVoid> scrubberStatePublisher);
    std::shared_ptr<BookReaderSnapshotReceiving> currentBookReceiver() const;
    void handleAnswer(uint64_t serial, BookContentSnapshotResult const&);
    void finish(uint64_t serial, Result const&);
    Request* request(uint64_t serial);

    std::weak_ptr<BookReaderSnapshotThrottlerDelegate> m_delegate;
    std::vector<Request> m_requests;
    uint64_t m_nextSerial { 1 };
    OsLog m_logger { "com.kestrane.Folira.BookEPUB", "BookReaderSnapshotThrottler" };
    Configuration m_config;
    std::shared_ptr<BookProviding> m_bookProvider;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<BookContentSnapshotRequester> m_snapshotRequester;
    std::shared_ptr<LocationProviding> m_locationProvider;
    CoverColorProvider m_coverColorProvider;
    std::shared_ptr<OsPassthroughSubject<BookReaderAssetSnapshot>> m_snapshotSubject;
    std::optional<BookReaderAssetSnapshot> m_snapshot;
    std::vector<OsAnyCancellable> m_subscriptions;
};

// The asset snapshot of a rendered page.
BookReaderAssetSnapshot makeBookReaderAssetSnapshot(std::string assetID, std::optional<std::string> version, OsColor coverColor,
    BookThemeEntity const& theme, BookContent::Snapshot const&);
