#pragma once

#include "AnnotationLocation.h"
#include "Location.h"
#include "LocationMovement.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsPassthroughSubject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class BETestDriver;
class BookContentHostEnvironmentProviding;
class BookEntity;
class BookPaginationEntity;
class BookProviding;
class BookReaderDataManager;
class BookReaderLayoutController;
class ContentSizeCategoryManaging;
class CurrentLocationController;
class CurrentLocationPersisting;
class CurrentLocationProvider;
class EngagementManager;
class NavigationHistoryControlling;
class PageMovementController;
class PageNumberProviding;
class Paginating;
class PersistedLocationEntity;
class PLAnnotation;
class PLAssetViewController;
class PLAssetViewControllerDelegate;
class RDLocation;
class RDPageLocation;
class ReadingSettingsManaging;

// What the interactor tells the reader presenter.
class BookReaderInteractorDelegate {
public:
    virtual ~BookReaderInteractorDelegate() = default;
    virtual void bookmarkToggled(bool added) = 0;
    // Pagination completed or was restarted.
    virtual void layoutDidChange() = 0;
    virtual void usePhysicalPagesChanged(bool) = 0;
};

// The reader's view controller as the asset view controller whose
// properties change (the reading progress).
class BookReaderAssetPropertyObserving {
public:
    virtual ~BookReaderAssetPropertyObserving() = default;
    virtual PLAssetViewController& observingAssetViewController() = 0;
    virtual std::shared_ptr<PLAssetViewControllerDelegate> observingAssetViewControllerDelegate() const = 0;
};

// The reader's view controller as the place reading statistics go.
class BookReaderReadingStatisticsSupporting {
public:
    virtual ~BookReaderReadingStatisticsSupporting() = default;
    virtual PLAssetViewController& statisticsAssetViewController() = 0;
    virtual std::shared_ptr<PLAssetViewControllerDelegate> statisticsAssetViewControllerDelegate() const = 0;
    virtual void paginationCompleted(std::shared_ptr<BookPaginationEntity> const&) = 0;
};

// The reading-analytics provider's source of session data.
class ReadingAnalyticsSessionDataProviding {
public:
    virtual ~ReadingAnalyticsSessionDataProviding() = default;
    virtual std::optional<double> readingProgress() const = 0;
    virtual OsPublisher<double> readingProgressPublisher() const = 0;
    virtual int64_t bookmarkCount() const = 0;
    virtual int64_t noteCount() const = 0;
    virtual int64_t highlightOnlyCount() const = 0;
};

// The reader's business logic for one open book: follows the current
// location within the reading session and reports the reading progress,
// decides when and in which form the reading position is saved, and whether
// a position published by the store is adopted; adds and removes the
// bookmark of the current location; performs moves for the shell, the
// contents screen and the menus; changes the theme. Main thread only.
class BookReaderInteractor : public OsObject, public ReadingAnalyticsSessionDataProviding {
public:
    struct Dependencies {
        std::shared_ptr<BookReaderDataManager> dataManager;
        std::shared_ptr<BookProviding> bookProviderService;
        std::shared_ptr<Paginating> paginatingService;
        std::shared_ptr<CurrentLocationPersisting> currentLocationPersistence;
        std::shared_ptr<BookReaderLayoutController> layoutController;
        std::shared_ptr<PageNumberProviding> pageNumberProvider;
        std::shared_ptr<ContentSizeCategoryManaging> contentSizeCategoryManager;
        std::shared_ptr<NavigationHistoryControlling> navigationHistoryController;
        std::shared_ptr<EngagementManager> engagementManager;
        std::shared_ptr<ReadingSettingsManaging> readingSettingsManager;
        std::shared_ptr<BETestDriver> testDriver; // the shared one when absent
    };
    static std::shared_ptr<BookReaderInteractor> create(Dependencies);
    ~BookReaderInteractor() override;

    // What the reader reads past to count as significantly read.
    static constexpr float significantHighWaterMark = 0.1f;

    std::shared_ptr<BookReaderInteractorDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<BookReaderInteractorDelegate> d) { m_delegate = std::move(d); }
    void setReaderAssetPropertyObserver(std::weak_ptr<BookReaderAssetPropertyObserving> o) { m_readerAssetPropertyObserver = std::move(o); }
    void setReaderReadingStatisticsSupport(std::weak_ptr<BookReaderReadingStatisticsSupporting> s) { m_readerReadingStatisticsSupport = std::move(s); }

    std::shared_ptr<BookReaderDataManager> const& dataManager() const { return m_dataManager; }
    std::shared_ptr<Paginating> const& paginatingService() const { return m_paginatingService; }
    std::shared_ptr<PageNumberProviding> const& pageNumberProvider() const { return m_pageNumberProvider; }
    std::shared_ptr<ContentSizeCategoryManaging> const& contentSizeCategoryManager() const { return m_contentSizeCategoryManager; }
    std::shared_ptr<CurrentLocationPersisting> const& currentLocationPersistence() const { return m_currentLocationPersistence; }
    std::shared_ptr<CurrentLocationController> const& locationController() const { return m_locationController; }
    std::shared_ptr<PageMovementController> const& pageMovementController() const { return m_pageMovementController; }
    std::shared_ptr<CurrentLocationProvider> currentLocationProvider() const;
    OsDate currentLocationChangeDate() const { return m_currentLocationChangeDate; }
    bool isOpening() const { return m_isOpening; }
    void setIsOpening(bool value) { m_isOpening = value; }
    bool openingToLocation() const { return m_openingToLocation; }
    void setOpeningToLocation(bool value) { m_openingToLocation = value; }
    OsPublisher<double> currentReadingProgressPublisher() const { return m_currentReadingProgressSubject->eraseToAnyPublisher(); }

    std::optional<float> currentReadingProgress() const;
    bool isCurrentLocationBookmarked() const;
    void setCurrentLocationBookmarked(bool);
    std::optional<std::pair<Location, std::string>> bookmarkableState() const;
    bool canMove(LocationMovement const&) const;
    bool isDestinationBeyondCurrentSpread(LocationMovement const&) const;
    void moveTo(AnnotationLocation const&);
    std::optional<Location> location(PLAnnotation const&) const;
    std::string chapterName(PLAnnotation const&) const;
    void open(std::shared_ptr<RDLocation> const& location);
    void saveCurrentLocation(bool avoidSync);
    // The completion runs on the main queue, with the manager's error.
    void changeCurrentThemeID(std::string const& identifier, std::function<void(OsStatus)> completion);

    // ReadingAnalyticsSessionDataProviding
    std::optional<double> readingProgress() const override;
    OsPublisher<double> readingProgressPublisher() const override { return currentReadingProgressPublisher(); }
    int64_t bookmarkCount() const override;
    int64_t noteCount() const override;
    int64_t highlightOnlyCount() const override;

    // The rules by which a published position is taken; public so the
    // container and tests can drive them.
    void adoptPersistedLocation(std::shared_ptr<PersistedLocationEntity> const&);

    std::string className() const override { return "BookReaderInteractor"; }

private:
    explicit BookReaderInteractor(Dependencies);
    void subscribe(std::shared_ptr<BookReaderLayoutController> const&);
    std::shared_ptr<BookEntity> bookEntity() const;
    std::string sessionID() const;
    bool isSample() const;
    void paginationCompleteChanged(bool complete);
    void locationChanged(Location const&);
    void visibleRangeChangedForStatistics(std::string const& newStart);
    void visibleRangeChangedForSaving(std::string const& newStart);

    std::weak_ptr<BookReaderInteractorDelegate> m_delegate;
    std::weak_ptr<BookReaderAssetPropertyObserving> m_readerAssetPropertyObserver;
    std::weak_ptr<BookReaderReadingStatisticsSupporting> m_readerReadingStatisticsSupport;
    std::shared_ptr<BookReaderDataManager> m_dataManager;
    std::shared_ptr<BookProviding> m_bookProviderService;
    std::shared_ptr<Paginating> m_paginatingService;
    std::shared_ptr<PageNumberProviding> m_pageNumberProvider;
    std::shared_ptr<ContentSizeCategoryManaging> m_contentSizeCategoryManager;
    std::shared_ptr<CurrentLocationPersisting> m_currentLocationPersistence;
    std::shared_ptr<ReadingSettingsManaging> m_readingSettingsManager;
    std::vector<OsAnyCancellable> m_cancellables;
    std::shared_ptr<CurrentLocationController> m_locationController;
    std::shared_ptr<PageMovementController> m_pageMovementController;
    OsDate m_currentLocationChangeDate { OsDate::distantPast() };
    bool m_isOpening { false };
    bool m_openingToLocation { false };
    std::shared_ptr<OsPassthroughSubject<double>> m_currentReadingProgressSubject { OsPassthroughSubject<double>::create() };
    OsLog m_log { "com.kestrane.Folira", "Folira/BookReaderInteractor" };
    OsLog m_locationLog { "com.kestrane.Folira", "Folira/CurrentLocationController" };
};

// The record page location of a book page number (counted from 1); none
// below 1 or past the last page.
std::shared_ptr<RDPageLocation> PaginatingServicePageLocationForPageNumber(BookPaginationEntity const&, int64_t pageNumber);
// The engine location of a record location.
Location LocationFromRecordLocation(RDLocation const&);
