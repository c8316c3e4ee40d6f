#include "BookActionMenuDataSource.h"

#include "AnnotationStyle.h"
#include "BookContentLayoutController.h"
#include "BookContentLayoutProviding.h"
#include "BookEntityType.h"
#include "BookPaginationEntity.h"
#include "BookThemeEntity.h"
#include "DocumentPaginationEntity.h"
#include "HighlightAnnotationEntity.h"
#include "HighlightPaginationEntityReference.h"
#include "Location.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsOperationQueue.h"
#include "OsView.h"
#include "OsViewController.h"
#include "PagePaginationEntity.h"
#include "Paginating.h"
#include "PaginatingService.h"
#include "ReadingSettingsProviding.h"
#include "REBookReaderHostEnvironmentProviding.h"

#include <cmath>

namespace BookActionMenuDataSourceDetail {
OsLog const& dataSourceLog()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "Folira/BookActionMediator");
    return *log;
}
}

using BookActionMenuDataSourceDetail::dataSourceLog;

// ---- page rendering ------------------------------------------------------------

PageSnapshotDataGenerator::PageSnapshotDataGenerator(std::weak_ptr<BookContentLayoutController> controller, std::weak_ptr<Paginating> pagination)
    : m_contentLayoutController(std::move(controller))
    , m_paginationService(std::move(pagination))
{
}

void PageSnapshotDataGenerator::snapshotWithPageNumber(int64_t pageNumber, OsSize, std::function<void(std::optional<OsImage>)> completion)
{
    auto pagination = m_paginationService.lock();
    auto location = pagination ? pagination->locationForBookPageNumber(pageNumber) : std::nullopt;
    auto controller = m_contentLayoutController.lock();
    if (!location || !controller) {
        dataSourceLog().debug("Preparing snapshot for pageNumber {} but broken location", pageNumber);
        completion(std::nullopt);
        return;
    }
    dataSourceLog().debug("Preparing snapshot for pageNumber {} location: {}", pageNumber, location->pageLocation().description());
    controller->createSnapshotImage(location->pageLocation(), [completion](OsResult<OsImage> result) {
        if (result) {
            completion(*result);
            return;
        }
        dataSourceLog().error("Failed snapshotting: {}", result.error().description());
        completion(std::nullopt);
    });
}

BEPageSnapshotStore::BEPageSnapshotStore(std::string identifier, std::weak_ptr<PageSnapshotDataGenerator> dataSource)
    : m_identifier(std::move(identifier))
    , m_dataSource(std::move(dataSource))
{
}

std::shared_ptr<OsOperation> BEPageSnapshotStore::snapshotForAsset(std::string const& assetID, int64_t page, std::string const& snapshotTheme, OsSize size,
    std::function<void(std::optional<OsImage>)> completion)
{
    Key key { assetID, page, snapshotTheme, int64_t(std::lround(size.width)), int64_t(std::lround(size.height)) };
    if (auto found = m_images.find(key); found != m_images.end()) {
        completion(found->second);
        return nullptr;
    }
    // The operation stands for this request: cancelling it drops its answer.
    auto operation = OsBlockOperation::create([] { });
    auto pending = m_pending[key];
    bool render = !pending;
    if (!pending) {
        pending = std::make_shared<Pending>();
        m_pending[key] = pending;
    }
    pending->waiters.emplace_back(operation, std::move(completion));
    if (!render)
        return operation;
    auto generator = m_dataSource.lock();
    std::weak_ptr<BEPageSnapshotStore> weak = weak_from_this();
    auto finish = [weak, key, pending](std::optional<OsImage> image) {
        if (auto self = weak.lock()) {
            if (image && !image->isEmpty())
                self->m_images[key] = *image;
            self->m_pending.erase(key);
        }
        for (auto& [operation, waiter] : pending->waiters) {
            if (!operation->isCancelled())
                waiter(image);
        }
    };
    if (!generator) {
        finish(std::nullopt);
        return operation;
    }
    generator->snapshotWithPageNumber(page, size, finish);
    return operation;
}

// ---- data source ----------------------------------------------------------------

std::shared_ptr<BookActionMenuDataSource> BookActionMenuDataSource::create(std::shared_ptr<BookEntityType> bookEntity,
    std::shared_ptr<REBookReaderHostEnvironmentProviding> environmentProvider, std::shared_ptr<BookContentLayoutController> contentLayoutController,
    std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider, std::shared_ptr<Paginating> paginationProvider,
    std::shared_ptr<PageNumberProviding> pageNumberProvider)
{
    auto source = std::shared_ptr<BookActionMenuDataSource>(new BookActionMenuDataSource());
    source->m_bookEntity = std::move(bookEntity);
    source->m_pageNumberProvider = pageNumberProvider;
    source->m_paginationService = paginationProvider;
    source->m_environmentProvider = environmentProvider;
    source->m_contentLayoutController = contentLayoutController;
    source->m_readingSettingsProvider = readingSettingsProvider;
    return source;
}

namespace BookActionMenuDataSourceDetail {
std::shared_ptr<BookContentLayoutProviding> layoutProvider(std::weak_ptr<BookContentLayoutController> const& controller)
{
    auto locked = controller.lock();
    return locked ? locked->contentLayoutProvider() : nullptr;
}
}

using BookActionMenuDataSourceDetail::layoutProvider;

bool BookActionMenuDataSource::isVerticalContentProgression() const
{
    auto pagination = m_paginationService.lock();
    auto layout = pagination ? pagination->contentLayout() : nullptr;
    return layout && layout->layout() == BEBookLayoutMode::verticalScroll;
}

bool BookActionMenuDataSource::isRightToLeft() const
{
    auto pagination = m_paginationService.lock();
    auto entity = pagination ? pagination->bookPaginationEntity() : nullptr;
    return entity && entity->navigationDirection() == BookNavigationDirection::rightToLeft;
}

bool BookActionMenuDataSource::isSpread() const
{
    auto layout = layoutProvider(m_contentLayoutController);
    return layout && layout->columnCount() == 2;
}

double BookActionMenuDataSource::gutterWidth() const
{
    auto layout = layoutProvider(m_contentLayoutController);
    return layout ? layout->gutterWidth() : 0;
}

double BookActionMenuDataSource::contentInsetTop() const
{
    auto layout = layoutProvider(m_contentLayoutController);
    return layout ? layout->contentContainerTopInset() : 0;
}

OsEdgeInsets BookActionMenuDataSource::safeAreaInsets() const
{
    auto environment = m_environmentProvider.lock();
    return environment ? environment->safeAreaInsets() : OsEdgeInsets {};
}

OsSize BookActionMenuDataSource::contentSize() const
{
    auto layout = layoutProvider(m_contentLayoutController);
    return layout ? layout->contentSize() : OsSize {};
}

std::optional<std::string> BookActionMenuDataSource::pagesRemainingInChapterStringAfterPage(int64_t pageNumber) const
{
    auto layout = layoutProvider(m_contentLayoutController);
    int64_t columns = layout ? layout->columnCount() : 0;
    auto pagination = m_paginationService.lock();
    if (columns <= 0 || !pagination)
        return std::nullopt;
    int64_t offset = columns == 2 ? pageNumber : pageNumber - 1;
    auto remaining = pagination->pagesRemainingInChapter(offset);
    auto* count = std::get_if<uint64_t>(&remaining);
    if (!count)
        return std::nullopt;
    return PaginatingService::pagesRemainingInChapterString(*count / uint64_t(columns));
}

BEPageSnapshotStore& BookActionMenuDataSource::snapshotCache()
{
    if (!m_snapshotGenerator)
        m_snapshotGenerator = std::make_shared<PageSnapshotDataGenerator>(m_contentLayoutController, m_paginationService);
    if (!m_snapshotCache)
        m_snapshotCache = std::make_shared<BEPageSnapshotStore>(m_bookEntity ? m_bookEntity->assetID() : std::string(), m_snapshotGenerator);
    return *m_snapshotCache;
}

void BookActionMenuDataSource::snapshotImageForPage(int64_t pageNumber, std::function<void(std::shared_ptr<OsOperation>)> onOperationCreation,
    std::function<void(std::optional<OsImage>)> completion)
{
    std::string assetID = m_bookEntity ? m_bookEntity->assetID() : std::string();
    auto settings = m_readingSettingsProvider.lock();
    std::string theme = settings ? settings->currentTheme().snapshotTheme()->snapshotIdentifier() : std::string();
    OsSize size = contentSize();
    auto self = sharedAs<BookActionMenuDataSource>();
    // Always on a later turn, so that neither callback runs inside the caller.
    OsDispatchQueue::main()->async([self, assetID, theme, size, pageNumber, onOperationCreation, completion] {
        auto operation = self->snapshotCache().snapshotForAsset(assetID, pageNumber, theme, size, [completion](std::optional<OsImage> image) {
            if (completion)
                completion(std::move(image));
        });
        if (operation && onOperationCreation)
            onOperationCreation(operation);
    });
}

std::shared_ptr<OsView> BookActionMenuDataSource::snapshotView() const { return OsView::create(OsRectZero); }

std::optional<std::string> BookActionMenuDataSource::chapterNameForPage(int64_t pageNumber) const
{
    auto pagination = m_paginationService.lock();
    if (!pagination)
        return std::nullopt;
    auto name = pagination->chapterNameForPageNumber(pageNumber);
    if (auto* text = std::get_if<std::string>(&name))
        return *text;
    return std::nullopt;
}

std::optional<OsColor> BookActionMenuDataSource::annotationColorForPage(int64_t pageNumber) const
{
    auto pagination = m_paginationService.lock();
    if (!pagination)
        return std::nullopt;
    auto location = pagination->locationForBookPageNumber(pageNumber);
    auto entity = pagination->bookPaginationEntity();
    if (!location || !entity)
        return std::nullopt;
    auto document = entity->documentFor(location->documentOrdinal());
    if (!document)
        return std::nullopt;
    int64_t offset = location->pageOffset();
    auto const& pages = document->pages();
    if (offset < 0 || offset >= int64_t(pages.size()) || !pages[size_t(offset)])
        return std::nullopt;
    auto const& page = *pages[size_t(offset)];
    if (!page.bookmarkEntityReferences().empty())
        return OsColor::redColor();
    if (page.highlightPaginationEntityReferences().empty())
        return std::nullopt;
    auto first = page.highlightPaginationEntityReferences().front();
    auto highlight = first ? first->highlightPaginationEntity() : nullptr;
    if (!highlight)
        return std::nullopt;
    auto annotation = pagination->annotation(*highlight, location->documentOrdinal());
    if (!annotation)
        return std::nullopt;
    return colorOf(annotation->style());
}

int64_t BookActionMenuDataSource::pageNumberForProgress(double progress) const
{
    auto pagination = m_paginationService.lock();
    return (pagination ? pagination->pageOffsetForBookProgress(std::isfinite(progress) ? progress : 0.0) : 0) + 1;
}

std::shared_ptr<OsViewController> BookActionMenuDataSource::viewControllerForPage(int64_t) const { return OsViewController::create(); }
