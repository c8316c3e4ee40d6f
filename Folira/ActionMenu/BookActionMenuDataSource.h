#pragma once

#include "ActionMenuDataSource.h"
#include "OsObject.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class BookContentLayoutController;
class BookEntityType;
class Location;
class PageNumberProviding;
class Paginating;
class ReadingSettingsProviding;
class REBookReaderHostEnvironmentProviding;

// Renders single pages for the scrubbing strip through the content layout
// controller.
class PageSnapshotDataGenerator {
public:
    PageSnapshotDataGenerator(std::weak_ptr<BookContentLayoutController>, std::weak_ptr<Paginating>);
    void snapshotWithPageNumber(int64_t pageNumber, OsSize size, std::function<void(std::optional<OsImage>)> completion);

private:
    std::weak_ptr<BookContentLayoutController> m_contentLayoutController;
    std::weak_ptr<Paginating> m_paginationService;
};

// The book's page pictures by asset, page, theme and size, rendered once on
// demand; requests for a picture being rendered wait for that rendering.
class BEPageSnapshotStore : public std::enable_shared_from_this<BEPageSnapshotStore> {
public:
    BEPageSnapshotStore(std::string identifier, std::weak_ptr<PageSnapshotDataGenerator> dataSource);
    // The operation of a scheduled rendering (cancelling it drops the
    // completion of that request), or none when a stored picture answered.
    std::shared_ptr<OsOperation> snapshotForAsset(std::string const& assetID, int64_t page, std::string const& snapshotTheme, OsSize size,
        std::function<void(std::optional<OsImage>)> completion);
    std::string const& identifier() const { return m_identifier; }

private:
    using Key = std::tuple<std::string, int64_t, std::string, int64_t, int64_t>;
    struct Pending {
        std::vector<std::pair<std::shared_ptr<OsOperation>, std::function<void(std::optional<OsImage>)>>> waiters;
    };
    std::string m_identifier;
    std::weak_ptr<PageSnapshotDataGenerator> m_dataSource;
    std::map<Key, OsImage> m_images;
    std::map<Key, std::shared_ptr<Pending>> m_pending;
};

// What the action menu, the scrubber and the strip ask of the open book,
// answered from its pagination, layout and theme at the time of asking.
// Main thread.
class BookActionMenuDataSource : public OsObject, public ActionMenuDataSource {
public:
    static std::shared_ptr<BookActionMenuDataSource> create(std::shared_ptr<BookEntityType> bookEntity,
        std::shared_ptr<REBookReaderHostEnvironmentProviding> environmentProvider, std::shared_ptr<BookContentLayoutController> contentLayoutController,
        std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, std::shared_ptr<Paginating> paginationProvider,
        std::shared_ptr<PageNumberProviding> pageNumberProvider);

    double bookHorizontalMargins() const override { return 1.0; }
    bool isVerticalContentProgression() const override;
    bool isRightToLeft() const override;
    bool isSpread() const override;
    double gutterWidth() const override;
    double contentInsetTop() const override;
    OsEdgeInsets safeAreaInsets() const override;
    OsSize contentSize() const override;
    std::optional<std::string> pagesRemainingInChapterStringAfterPage(int64_t pageNumber) const override;
    int64_t cacheImageSnappedScrubberPageNumber(int64_t pageNumber) const override { return pageNumber; }
    double cacheImageSnappedScrubberProgress(double progress) const override { return progress; }
    void snapshotImageForPage(int64_t pageNumber, std::function<void(std::shared_ptr<OsOperation>)> onOperationCreation,
        std::function<void(std::optional<OsImage>)> completion) override;
    std::shared_ptr<OsView> snapshotView() const override;
    std::optional<std::string> chapterNameForPage(int64_t pageNumber) const override;
    std::optional<OsColor> annotationColorForPage(int64_t pageNumber) const override;
    int64_t pageNumberForProgress(double progress) const override;
    std::shared_ptr<OsViewController> viewControllerForPage(int64_t pageNumber) const override;

private:
    BookActionMenuDataSource() = default;
    BEPageSnapshotStore& snapshotCache();

    std::shared_ptr<BookEntityType> m_bookEntity;
    std::weak_ptr<PageNumberProviding> m_pageNumberProvider;
    std::weak_ptr<Paginating> m_paginationService;
    std::weak_ptr<REBookReaderHostEnvironmentProviding> m_environmentProvider;
    std::weak_ptr<BookContentLayoutController> m_contentLayoutController;
    std::weak_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<PageSnapshotDataGenerator> m_snapshotGenerator;
    std::shared_ptr<BEPageSnapshotStore> m_snapshotCache;
};
