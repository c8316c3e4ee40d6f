#include "PaginatingService.h"

#include "OsViewBoundsObservation.h"
#include "OsTextLayout.h"

#include "AnnotationProviding.h"
#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJSOptions.h"
#include "BEWKWebView.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactory.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BookAnnotationEntity.h"
#include "BookContentLayoutProviding.h"
#include "BookEPUBLocalizedString.h"
#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "BookProviding.h"
#include "CFI.h"
#include "ChapterEntity.h"
#include "ChapterPaginationEntity.h"
#include "DocumentAnchor.h"
#include "DocumentAnnotationsEntity.h"
#include "DocumentEntity.h"
#include "DocumentPaginationEntity.h"
#include "DocumentRectList.h"
#include "HistoryEntity.h"
#include "OsDispatch.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "OsWebView.h"
#include "PaginationCache.h"
#include "PaginationLogger.h"
#include "PaginationQueue.h"
#include "PaginationWebViewSupport.h"
#include "PhysicalPageEntity.h"
#include "StylesheetProvider.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

OsLog const& psLog() { return PaginationLogger(); }

std::string psOrdinalList(std::vector<int64_t> const& ordinals)
{
    std::ostringstream text;
    text << "[";
    for (size_t i = 0; i < ordinals.size(); ++i)
        text << (i ? ", " : "") << ordinals[i];
    text << "]";
    return text.str();
}

std::string psSize(OsSize size)
{
    std::ostringstream text;
    text << "(" << size.width << ", " << size.height << ")";
    return text.str();
}

// Ascending distance from the centre; of two at the same distance the one
// after the centre first.
std::vector<int64_t> psCenterSorted(std::vector<int64_t> values, int64_t center)
{
    std::stable_sort(values.begin(), values.end(), [center](int64_t a, int64_t b) {
        auto da = a > center ? a - center : center - a;
        auto db = b > center ? b - center : center - b;
        if (da != db)
            return da < db;
        return a > b;
    });
    return values;
}

std::vector<std::string> psSplitHash(std::string const& text)
{
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (c == '#') {
            if (!current.empty())
                pieces.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        pieces.push_back(current);
    return pieces;
}

} // namespace

// --- creation and state ------------------------------------------------------

std::shared_ptr<PaginatingService> PaginatingService::create(std::shared_ptr<BookProviding> bookProvider,
    std::shared_ptr<AnnotationProviding> const& annotationProviderService, std::shared_ptr<BookContentLayoutProviding> contentLayout,
    std::shared_ptr<StylesheetProvider> stylesheetProvider, std::shared_ptr<NavigationHistoryProviding> historyProvider,
    std::shared_ptr<PaginationCacheProviding> paginationCache, std::shared_ptr<OsUserDefaults> defaults)
{
    auto service = std::shared_ptr<PaginatingService>(new PaginatingService());
    if (!defaults)
        defaults = OsUserDefaults::standardUserDefaults();
    service->m_isPaginationComplete = OsCurrentValueSubject<bool>::create(false);
    service->m_highlightsChangedSubject = OsPassthroughSubject<AnnotationChange<HighlightAnnotationEntity>>::create();
    service->m_bookmarksChangedSubject = OsPassthroughSubject<OsVoid>::create();
    service->m_paginationQueue = std::make_unique<PaginationQueue>();
    service->m_onlyPaginateLiveContent = defaults->boolForKey("YQT.OnlyPaginateLiveContent");
    service->m_bookProvider = std::move(bookProvider);
    service->m_annotationProviderService = annotationProviderService;
    service->m_contentLayout = std::move(contentLayout);
    service->m_stylesheetProvider = std::move(stylesheetProvider);
    service->m_historyProvider = std::move(historyProvider);
    service->m_paginationCache = paginationCache
        ? std::move(paginationCache)
        : std::shared_ptr<PaginationCacheProviding>(PaginationCacheProvider::create(PaginationCacheProvider::StorageType::objectra, defaults));
    service->m_bookPaginationEntity = service->generateBookPaginationEntity();
    service->updatePaginationCompleteState();
    return service;
}

PaginatingService::~PaginatingService()
{
    m_paginationQueue->cancelAllOperations();
    if (m_webView)
        m_webView->removeFromSuperview();
    if (m_failedFontsObservationToken)
        m_failedFontsObservationToken->cancel();
    if (m_backgroundHostViewFrameObservation)
        m_backgroundHostViewFrameObservation->invalidate();
}

std::shared_ptr<BookEntity> PaginatingService::bookEntity() const { return m_bookProvider->bookEntity(); }

std::weak_ptr<PaginatingService> PaginatingService::weakSelf() { return weakAs<PaginatingService>(); }

OsPublisher<std::shared_ptr<BookPaginationEntity>> PaginatingService::bookPaginationEntityPublisher()
{
    if (!m_bookPaginationEntitySubject)
        m_bookPaginationEntitySubject = OsCurrentValueSubject<std::shared_ptr<BookPaginationEntity>>::create(m_bookPaginationEntity);
    return m_bookPaginationEntitySubject->eraseToAnyPublisher();
}

void PaginatingService::update(std::shared_ptr<BookContentLayoutProviding> contentLayout)
{
    if (!contentLayout)
        return;
    if (contentLayout->key() == m_contentLayout->key()) {
        psLog().notice("{} incoming contentLayout matches current -- nothing to do", OsPublic("update(contentLayout:)"));
        return;
    }
    m_paginationQueue->cancelOperationsNotFor(*contentLayout);
    adoptContentLayout(std::move(contentLayout));
}

void PaginatingService::forceRepaginate()
{
    psLog().info("Forcing re-pagination with ({})", OsPrivate(m_contentLayout->key()));
    m_paginationQueue->cancelAllOperations();
    adoptContentLayout(m_contentLayout);
}

void PaginatingService::adoptContentLayout(std::shared_ptr<BookContentLayoutProviding> layout)
{
    m_contentLayout = std::move(layout);
    m_isPaginationComplete->send(false);
    layoutPaginationWebView();
    psLog().info("Paginating Service, adopted #contentConfig: {}", OsPrivate(m_contentLayout->key()));
    m_bookPaginationEntity = generateBookPaginationEntity();
    if (!m_bookPaginationEntitySubject)
        m_bookPaginationEntitySubject = OsCurrentValueSubject<std::shared_ptr<BookPaginationEntity>>::create(m_bookPaginationEntity);
    else
        m_bookPaginationEntitySubject->send(m_bookPaginationEntity);
    if (auto family = m_contentLayout->fontFamily(); family && m_failedFonts.contains(*family))
        invalidateCacheResults(m_contentLayout->key());
    updatePaginationCompleteState();
}

std::shared_ptr<BookPaginationEntity> PaginatingService::generateBookPaginationEntity()
{
    auto book = bookEntity();
    auto const& layout = *m_contentLayout;
    auto key = layout.key();
    auto entity = provisionalPaginationEntity(layout.columnCount(),
        DocumentPaginationDirectionFor(layout.layout(), book->pageProgressionDirection()), DocumentPaginationModeFor(layout.layout()), key,
        *book, layout.contentSize(), std::ceil(layout.pageLength() + layout.gutterWidth()));
    if (auto family = layout.fontFamily()) {
        if (m_failedFonts.contains(*family))
            invalidateCacheResults(key);
        else
            std::erase(m_invalidKeys, key);
    }
    m_paginationCache->paginationData(key, [&](PaginationCacheLookupResult result) {
        if (auto const* error = std::get_if<PaginationCacheError>(&result)) {
            psLog().info("#paginationCache generateBookPaginationEntity: Failed to prefetch cache data for {} - {}", OsPrivate(book->assetID()),
                OsPublic(descriptionOf(*error)));
            return;
        }
        psLog().info("#paginationCache generateBookPaginationEntity: Prefetched cache data for {}", OsPrivate(book->assetID()));
        for (auto const& [ordinal, cached] : std::get<PaginationCacheData>(result)) {
            if (auto document = entity->documentFor(ordinal); document && cached)
                document->copyPaginationData(*cached);
        }
    });
    entity->updatePaginationState();
    return entity;
}

void PaginatingService::updatePaginationCompleteState()
{
    if (!m_bookPaginationEntity->paginationComplete()) {
        psLog().info("Pagination currently not complete.");
        return;
    }
    if (isPaginationComplete())
        return;
    psLog().info("Pagination completed.  Updating is pagination complete.");
    m_isPaginationComplete->send(true);
    BookPaginationEntity::Chapters chapters;
    auto const& bookChapters = bookEntity()->chapters();
    for (auto chapter = bookChapters.rbegin(); chapter != bookChapters.rend(); ++chapter)
        if (auto placed = chapterPaginationEntity(**chapter))
            chapters.push_back(placed);
    m_bookPaginationEntity->setChapters(std::move(chapters));
}

std::shared_ptr<BookPaginationEntity> PaginatingService::provisionalPaginationEntity(int64_t columnCount,
    DocumentPaginationDirection direction, DocumentPaginationMode mode, std::string const& configurationKey, BookEntityType const& book,
    OsSize contentSize, double pageWidthIncludingGutter)
{
    auto documents = book.documents();
    std::stable_sort(documents.begin(), documents.end(), [](auto const& a, auto const& b) { return a->ordinal() < b->ordinal(); });
    std::map<std::string, std::shared_ptr<DocumentPaginationEntity>> byHref;
    int64_t offset = 0;
    for (auto const& document : documents) {
        int64_t pages = columnCount <= 1 || document->ordinal() == documents.front()->ordinal() ? 1 : columnCount;
        DocumentPaginationEntity::Properties properties;
        properties.ordinal = document->ordinal();
        properties.pageSize = contentSize;
        properties.pageWidthIncludingGutter = pageWidthIncludingGutter;
        properties.paginationComplete = false;
        properties.pageCount = pages;
        properties.startingPageOffset = offset;
        properties.paginationDirection = direction;
        properties.contentSize = contentSize;
        properties.paginationMode = mode;
        DocumentRelativeRect rect { DocumentEntityID(document->ordinal()), OsRect { { 0, 0 }, contentSize } };
        for (int64_t i = 0; i < pages; ++i)
            properties.pages.push_back(PagePaginationEntity::create(i, rect));
        properties.latestModifiedAnnotationDate = OsDate::distantPast();
        properties.latestModifiedHistoryDate = OsDate::distantPast();
        properties.isVerticalDocument = false;
        properties.configurationKey = configurationKey;
        byHref[document->href()] = DocumentPaginationEntity::create(std::move(properties));
        offset += pages;
    }
    BookPaginationEntity::Documents entities;
    for (auto& [href, entity] : byHref)
        entities.push_back(entity);
    std::stable_sort(entities.begin(), entities.end(), [](auto const& a, auto const& b) { return a->ordinal() < b->ordinal(); });
    int64_t total = 0;
    for (auto const& entity : entities)
        total += entity->pageCount();
    auto navigation = book.pageProgressionDirection() == PageProgressDirection::rightToLeft ? BookNavigationDirection::rightToLeft
                                                                                          : BookNavigationDirection::leftToRight;
    return BookPaginationEntity::create(false, total, std::max<int64_t>(1, columnCount), std::move(entities), {}, navigation,
        book.hasPhysicalPages(), configurationKey);
}

// --- the run -----------------------------------------------------------------

void PaginatingService::startIfNeeded()
{
    if (m_started)
        return;
    m_started = true;
    startPagination();
}

void PaginatingService::forceRepagination(std::string const& assetID)
{
    m_paginationCache->dropStaleDataForAssetID(assetID);
    if (m_started)
        startPagination();
}

void PaginatingService::startPagination()
{
    std::vector<int64_t> ordinals;
    if (!m_onlyPaginateLiveContent) {
        auto book = bookEntity();
        for (auto const& document : book->documents())
            ordinals.push_back(document->ordinal());
        ordinals = psCenterSorted(std::move(ordinals), book->firstDocumentOrdinal());
    }
    auto weak = weakSelf();
    paginate(ordinals, [weak] {
        if (auto self = weak.lock())
            self->observeAnnotationChanges();
    });
}

void PaginatingService::paginate(std::vector<int64_t> const& documentOrdinals, std::function<void()> completion)
{
    if (documentOrdinals.empty()) {
        psLog().info("No additional ordinals to paginate in current config. We're done");
        if (completion)
            completion();
        return;
    }
    auto weak = weakSelf();
    auto run = [weak, documentOrdinals, completion](std::shared_ptr<OsWebView> webView) {
        auto self = weak.lock();
        if (!self)
            return;
        auto book = self->bookEntity();
        if (auto toc = book->tocHref(); toc && !toc->empty())
            self->paginateTableOfContents(*toc, webView);
        psLog().info("Adding {} operations for key: {}", documentOrdinals.size(), OsPrivate(self->m_contentLayout->key()));
        auto group = OsDispatchGroup::create();
        std::set<int64_t> wanted(documentOrdinals.begin(), documentOrdinals.end());
        auto layout = self->m_contentLayout;
        for (auto const& document : book->documents()) {
            if (!wanted.contains(document->ordinal()))
                continue;
            wanted.erase(document->ordinal());
            group->enter();
            self->paginate(document, webView, layout, false, int64_t(OsOperationQueuePriority::Normal), false,
                [group](DocumentConfigurationState) { group->leave(); });
        }
        group->notify(OsDispatchQueue::main(), [weak, documentOrdinals, completion] {
            auto self = weak.lock();
            if (!self) {
                psLog().error("We did not have `self` inside our `paginationCompletion`.");
                psLog().error("No signals will be fired that we're done so pagination will never be 'done' and things will be messed up");
                return;
            }
            self->paginationCompletion(documentOrdinals, completion);
        });
    };
    // A run whose every document is already current (a reopen from the
    // cache) needs no web view: none is made, and a document that turns out
    // to need one after all gets it when it is scheduled.
    auto book = bookEntity();
    bool needsWebView = book->tocHref() && !book->tocHref()->empty();
    std::set<int64_t> wanted(documentOrdinals.begin(), documentOrdinals.end());
    for (auto const& document : book->documents()) {
        if (needsWebView)
            break;
        if (!wanted.contains(document->ordinal()))
            continue;
        auto entity = m_bookPaginationEntity->documentFor(document->ordinal());
        needsWebView = !entity || !entity->paginationComplete() || entity->paginationFailed() || hasUncachedData(*entity);
    }
    if (!needsWebView && !m_webView) {
        run(nullptr);
        return;
    }
    withFontRegistrationWebView(run);
}

void PaginatingService::paginationCompletion(std::vector<int64_t> const& ordinals, std::function<void()> const& completion)
{
    m_bookPaginationEntity->updatePaginationState();
    updatePaginationCompleteState();
    auto linear = int64_t(bookEntity()->documents().size());
    auto paginated = int64_t(m_bookPaginationEntity->documents().size());
    if (linear != paginated)
        psLog().error("Mismatch paginated document count to ordinal count! paginatedDocuments {} != linearDocumentOrdinals {}", paginated,
            linear);
    psLog().info("Pagination Completed ordinals:{} for: {}", OsPublic(psOrdinalList(ordinals)),
        OsPrivate(m_bookPaginationEntity->configurationKey()));
    if (completion)
        completion();
}

void PaginatingService::registerBackgroundHostView(std::shared_ptr<OsView> const& hostView)
{
    m_backgroundHostView = hostView;
    // The hidden view stays centred in its host as the host changes size.
    if (m_backgroundHostViewFrameObservation)
        m_backgroundHostViewFrameObservation->invalidate();
    m_backgroundHostViewFrameObservation.reset();
    if (hostView) {
        m_backgroundHostViewFrameObservation = OsViewBoundsObservation::observe(hostView, [weak = weakSelf()](OsView&, OsRect) {
            if (auto self = weak.lock())
                self->layoutPaginationWebView();
        });
    }
    if (hostView && m_webView) {
        // An off-screen copy of the book: the screen reader must not find it.
        m_webView->setAccessibilityElementsHidden(true);
        hostView->addSubview(m_webView);
        hostView->sendSubviewToBack(m_webView);
        layoutPaginationWebView();
    }
}

void PaginatingService::layoutPaginationWebView()
{
    auto host = m_backgroundHostView.lock();
    if (!host || !m_webView)
        return;
    OsSize size = m_contentLayout->contentSize();
    OsRect bounds = host->bounds();
    m_webView->setFrame(OsRect { { bounds.origin.x + (bounds.size.width - size.width) / 2, bounds.origin.y + (bounds.size.height - size.height) / 2 },
        size });
}

void PaginatingService::cancelAllOperations() { m_paginationQueue->cancelAllOperations(); }

void PaginatingService::cancelOperationsForWebView(OsWebView& webView) { m_paginationQueue->cancelOperationsForWebView(webView); }

std::string PaginatingService::currentQueueDescription() const { return m_paginationQueue->queueDescription(); }

// --- the font-registration web view ------------------------------------------

void PaginatingService::withFontRegistrationWebView(std::function<void(std::shared_ptr<OsWebView>)> then)
{
    if (m_webView) {
        if (auto const& set = m_stylesheetProvider->stylesheetSet())
            set->applyToWebView(*m_webView);
        then(m_webView);
        return;
    }
    m_webViewWaiters.push_back(std::move(then));
    if (m_creatingWebView)
        return;
    m_creatingWebView = true;
    psLog().info("PaginatingService creating #fontReg webView");
    auto book = bookEntity();
    auto const& layout = *m_contentLayout;
    auto pagination = paginationJSOptions(layout, book->collectionType(), book->pageProgressionDirection());
    auto cfi = makeCFIUtilityJSOptions(book->assetID(), book->spineIndexInPackage(), nullptr);
    auto cleanup = cleanupJSOptions(layout, book->collectionType());
    auto made = BEWebViewFactory::viewConfiguredForPagination(OsRect { { 0, 0 }, layout.contentSize() }, book->protocolCacheItem(),
        pagination, cleanup, cfi, m_stylesheetProvider->stylesheetSet(), nullptr);
    auto weak = weakSelf();
    auto finish = [weak](std::shared_ptr<OsWebView> view) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_creatingWebView = false;
        auto waiters = std::move(self->m_webViewWaiters);
        self->m_webViewWaiters.clear();
        for (auto const& waiter : waiters)
            waiter(view);
    };
    if (!made) {
        // Without a display there is no web view: every document of the run
        // finishes unpaginated rather than waiting for ever.
        psLog().error("PaginatingService created webView:{} #fontRegSuccess:{}", OsPublic("none"), OsPublic(made.error().description()));
        m_creatingWebView = false;
        auto waiters = std::move(m_webViewWaiters);
        m_webViewWaiters.clear();
        for (auto const& waiter : waiters)
            waiter(nullptr);
        return;
    }
    std::shared_ptr<OsWebView> view = *made;
    be_configureFontWithStyleManager(*view, m_stylesheetProvider->styleManager(), [weak, view, finish](BEWKFontRegistrationResult result) {
        psLog().info("PaginatingService created webView:{} #fontRegSuccess:{}", OsPrivate(view->identifier()), result);
        if (auto handler = be_navigationHandler(*view)) {
            handler->setMaxReloadAttempts(1);
            handler->setLoadTimeout(4);
        }
        if (auto self = weak.lock()) {
            self->setWebView(view);
            if (auto host = self->m_backgroundHostView.lock()) {
                view->setAccessibilityElementsHidden(true);
                host->addSubview(view);
                host->sendSubviewToBack(view);
                self->layoutPaginationWebView();
            }
        }
        finish(view);
    });
}

void PaginatingService::setWebView(std::shared_ptr<OsWebView> webView)
{
    if (m_failedFontsObservationToken)
        m_failedFontsObservationToken->cancel();
    m_failedFontsObservationToken.reset();
    m_webView = std::move(webView);
    if (!m_webView)
        return;
    auto weak = weakSelf();
    std::weak_ptr<OsWebView> weakView = m_webView;
    auto subject = be_state(*m_webView).fontFamiliesHavingFailedRegistration;
    if (!subject)
        return;
    m_failedFontsObservationToken = subject->eraseToAnyPublisher().sink([weak, weakView](std::vector<std::string> const& families) {
        auto self = weak.lock();
        auto view = weakView.lock();
        if (self && view)
            self->fontFamiliesFailedToRegister(families, *view);
    });
}

// --- options -----------------------------------------------------------------

std::shared_ptr<BEWebViewFactoryPaginationOptions> PaginatingService::makePaginationJSOptions(BookContentLayoutProviding const& layout,
    BookType bookType, PageProgressDirection direction, bool developerExtras, bool obeyPageBreaks)
{
    auto options = BEWebViewFactoryPaginationOptions::create();
    options->setDeveloperExtrasEnabled(developerExtras);
    options->setContentLayoutSize(layout.contentSize());
    options->setGapBetweenPages(layout.gutterWidth());
    options->setViewportWidth(layout.contentSize().width);
    if (bookType == BookType::reflowable)
        options->setPageLength(layout.pageLength());
    options->setIsHorizontalScroll(layout.layout() == BEBookLayoutMode::horizontalScroll);
    switch (layout.layout()) {
    case BEBookLayoutMode::reserved:
    case BEBookLayoutMode::paged:
        options->setMode(direction == PageProgressDirection::rightToLeft ? BEWebViewFactoryPaginationOptions::RightToLeft
                                                                         : BEWebViewFactoryPaginationOptions::LeftToRight);
        break;
    default:
        // Scrolling modes, and any mode this build does not know, scroll.
        options->setMode(BEWebViewFactoryPaginationOptions::Unpaginated);
        break;
    }
    options->setUsePaginationLineGrid(false);
    options->setRespectPageBreaks(obeyPageBreaks);
    return options;
}

std::shared_ptr<BEContentCleanupJSOptions> PaginatingService::makeCleanupJSOptions(BookContentLayoutProviding const& layout,
    BookType bookType, std::optional<std::string> language)
{
    auto options = BEContentCleanupJSOptions::create();
    options->setJustification(0);
    options->setFontSize(layout.fontSize());
    options->setFontFamily(layout.fontFamily());
    options->setFontWeight(layout.isFontBolded() ? 2 : 1);
    options->setMode(bookType == BookType::reflowable ? 2 : 3);
    options->setRespectImageSizeClass(std::string());
    options->setRespectImageSizeClassIsPrefix(false);
    options->setLanguage(std::move(language));
    options->setReadingMode(uint64_t(layout.layout()));
    return options;
}

std::shared_ptr<BECFIUtilitiesJSOptions> PaginatingService::makeCFIUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
    DocumentEntityType const* document)
{
    auto options = BECFIUtilitiesJSOptions::create();
    options->setManifestId(document ? document->manifestId() : std::string());
    options->setAssetId(assetID);
    options->setChapterIndex(document && document->ordinal() > 0 ? uint64_t(document->ordinal()) : 0);
    options->setSpineIndex(spineIndexInPackage);
    return options;
}

std::shared_ptr<BEWebViewFactoryPaginationOptions> PaginatingService::paginationJSOptions(BookContentLayoutProviding const& layout,
    BookType bookType, PageProgressDirection direction)
{
    auto book = bookEntity();
    return makePaginationJSOptions(layout, bookType, direction, book->shouldAllowRemoteInspection(), book->obeyPageBreaks());
}

std::shared_ptr<BEContentCleanupJSOptions> PaginatingService::cleanupJSOptions(BookContentLayoutProviding const& layout, BookType bookType)
{
    auto const& language = bookEntity()->bookLanguage();
    return makeCleanupJSOptions(layout, bookType, language.empty() ? std::nullopt : std::optional<std::string>(language));
}

std::shared_ptr<BECFIUtilitiesJSOptions> PaginatingService::cfiUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
    std::shared_ptr<DocumentEntityType> const& document)
{
    return makeCFIUtilityJSOptions(assetID, spineIndexInPackage, document.get());
}

// --- font failures and key validity -----------------------------------------

PaginatingService::FontResult PaginatingService::fontResult(std::set<std::string> const& newSet, std::set<std::string> const& previous)
{
    FontResult result;
    std::set_difference(newSet.begin(), newSet.end(), previous.begin(), previous.end(), std::inserter(result.added, result.added.end()));
    std::set_difference(previous.begin(), previous.end(), newSet.begin(), newSet.end(), std::inserter(result.removed, result.removed.end()));
    if (result.added.empty() && result.removed.empty())
        result.kind = FontResultKind::noop;
    else if (result.removed.empty())
        result.kind = FontResultKind::added;
    else if (result.added.empty())
        result.kind = FontResultKind::removed;
    else
        result.kind = FontResultKind::addedAndRemoved;
    return result;
}

void PaginatingService::fontFamiliesFailedToRegister(std::vector<std::string> const& families, OsWebView& webView)
{
    std::set<std::string> newSet(families.begin(), families.end());
    auto& recorded = m_fontsFailedPerWebView[webView.identifier()];
    auto change = fontResult(newSet, recorded);
    if (change.kind == FontResultKind::noop)
        return;
    recorded = newSet;
    std::set<std::string> aggregate;
    for (auto const& [identifier, set] : m_fontsFailedPerWebView)
        aggregate.insert(set.begin(), set.end());
    auto old = m_failedFonts;
    m_failedFonts = aggregate;
    std::set<std::string> newlyFailed, cleared;
    std::set_difference(m_failedFonts.begin(), m_failedFonts.end(), old.begin(), old.end(), std::inserter(newlyFailed, newlyFailed.end()));
    std::set_difference(old.begin(), old.end(), m_failedFonts.begin(), m_failedFonts.end(), std::inserter(cleared, cleared.end()));
    if (auto family = m_contentLayout->fontFamily()) {
        if (newlyFailed.contains(*family))
            invalidateCacheResults(m_contentLayout->key());
        else if (cleared.contains(*family))
            std::erase(m_invalidKeys, m_contentLayout->key());
    }
}

void PaginatingService::invalidateCacheResults(std::string const& key)
{
    if (std::find(m_invalidKeys.begin(), m_invalidKeys.end(), key) != m_invalidKeys.end()) {
        psLog().debug("Key '({})' already marked invalid", OsPrivate(key));
        return;
    }
    m_invalidKeys.push_back(key);
    m_paginationCache->dropStaleDataForKey(key);
}

void PaginatingService::invalidateCacheResultsForCurrentKey() { invalidateCacheResults(m_contentLayout->key()); }

void PaginatingService::markValidCacheResults(std::string const& key) { std::erase(m_invalidKeys, key); }

void PaginatingService::markValidCacheResultsForCurrentKey() { markValidCacheResults(m_contentLayout->key()); }

// --- one document ------------------------------------------------------------

void PaginatingService::paginate(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView> webView,
    std::shared_ptr<BookContentLayoutProviding> layout, bool forDisplay, int64_t queuePriority, bool ignoreCache,
    std::function<void(DocumentConfigurationState)> completion)
{
    if (!document) {
        if (completion)
            completion(DocumentConfigurationState::notConfigured);
        return;
    }
    auto effective = layout ? layout : m_contentLayout;
    auto key = effective->key();
    bool invalid = std::find(m_invalidKeys.begin(), m_invalidKeys.end(), key) != m_invalidKeys.end();
    if (!ignoreCache && !invalid) {
        auto weak = weakSelf();
        m_paginationCache->paginationData(key,
            [weak, document, webView, layout, forDisplay, queuePriority, completion](PaginationCacheLookupResult result) {
                auto self = weak.lock();
                if (!self) {
                    psLog().error("Failed to capture `self` in completion of `paginationCache.paginationData(forKey:`");
                    if (completion)
                        completion(DocumentConfigurationState::notConfigured);
                    return;
                }
                self->continueWithCache(result, document, webView, layout, forDisplay, queuePriority, completion);
            });
        return;
    }
    if (invalid)
        psLog().info("Ignoring #staleCache results for ordinal:{} key:{} ", OsPublic(document->ordinal()), OsPublic(effective->logKey()));
    schedulePagination(document, webView, layout, forDisplay, queuePriority, std::move(completion));
}

void PaginatingService::continueWithCache(PaginationCacheLookupResult const& result, std::shared_ptr<DocumentEntityType> const& document,
    std::shared_ptr<OsWebView> const& webView, std::shared_ptr<BookContentLayoutProviding> const& layout, bool forDisplay,
    int64_t queuePriority, std::function<void(DocumentConfigurationState)> completion)
{
    auto const* data = std::get_if<PaginationCacheData>(&result);
    auto cached = data ? data->find(document->ordinal()) : PaginationCacheData::const_iterator();
    if (!data || data->empty() || cached == data->end() || !cached->second) {
        schedulePagination(document, webView, layout, forDisplay, queuePriority, std::move(completion));
        return;
    }
    auto entity = m_bookPaginationEntity->documentFor(document->ordinal());
    if (!entity) {
        schedulePagination(document, webView, layout, forDisplay, queuePriority, std::move(completion));
        return;
    }
    auto const& cachedDocument = *cached->second;
    if (entity.get() != &cachedDocument)
        entity->copyPaginationData(cachedDocument);
    m_bookmarksChangedSubject->send();
    m_highlightsChangedSubject->send(AnnotationChange<HighlightAnnotationEntity>::updates(document->ordinal()));
    if ((cachedDocument.contentSize().width != 0 || cachedDocument.contentSize().height != 0) && webView)
        be_state(*webView).estimatedContentSizeValue = cachedDocument.contentSize();
    auto key = (layout ? layout : m_contentLayout)->key();
    if (hasUncachedData(cachedDocument)) {
        psLog().debug("Found cache for {} -- paginating because: ignoreCache:{}, hasUncachedData:{} pagination #contentConfig: {}",
            document->ordinal(), false, true, OsPrivate(key));
        schedulePagination(document, webView, layout, forDisplay, queuePriority, std::move(completion));
        return;
    }
    psLog().debug("Found cached data for {} -- skipping pagination #contentConfig: {}", document->ordinal(), OsPrivate(key));
    entity->finishPagination(true);
    m_bookPaginationEntity->updatePaginationState();
    updatePaginationCompleteState();
    if (completion)
        completion(DocumentConfigurationState::notConfigured);
}

bool PaginatingService::hasUncachedData(DocumentPaginationEntity const& cached) const
{
    if (auto provider = m_annotationProviderService.lock()) {
        if (auto book = provider->bookAnnotationEntity()) {
            if (auto annotations = book->documentAnnotationsEntityFor(cached.ordinal())) {
                if (cached.latestModifiedAnnotationDate() < annotations->latestModifiedAnnotationDate())
                    return true;
            }
        }
    }
    return cached.latestModifiedHistoryDate() < latestModifiedHistoryDate(cached.ordinal());
}

OsDate PaginatingService::latestModifiedHistoryDate(int64_t ordinal) const
{
    OsDate date = OsDate::distantPast();
    if (!m_historyProvider)
        return date;
    for (auto const& entry : m_historyProvider->historyList()) {
        if (auto const* cfi = entry.cfi(); cfi && cfiSpineIndex(*cfi) == ordinal)
            date = entry.dateCreated;
    }
    return date;
}

void PaginatingService::schedulePagination(std::shared_ptr<DocumentEntityType> const& document, std::shared_ptr<OsWebView> const& webView,
    std::shared_ptr<BookContentLayoutProviding> layout, bool forDisplay, int64_t queuePriority,
    std::function<void(DocumentConfigurationState)> completion)
{
    auto effective = layout ? layout : m_contentLayout;
    auto key = effective->key();
    auto entity = m_bookPaginationEntity->documentFor(document->ordinal());
    if (entity && entity->configurationKey() != key)
        psLog().error("Mismatch in existing #staleCache pagination documet for ordinal {}", OsPublic(document->ordinal()));
    if (key != m_contentLayout->key()) {
        psLog().info("Skipping pagination request for ordinal: {} because of stale #contentConfig: {}", document->ordinal(), OsPrivate(key));
        if (completion)
            completion(DocumentConfigurationState::notConfigured);
        return;
    }
    if (!entity) {
        psLog().error("Failed to get corresponding pagination document for document ({} -- skipping pagination", document->ordinal());
        if (completion)
            completion(DocumentConfigurationState::notConfigured);
        return;
    }
    if (!webView) {
        // A run that started without a web view: the hidden one is made now.
        auto weak = weakSelf();
        withFontRegistrationWebView([weak, document, layout, forDisplay, queuePriority, completion](std::shared_ptr<OsWebView> view) {
            auto self = weak.lock();
            if (!self || !view) {
                // No web view can be had (no display): the document ends
                // unpaginated rather than waiting for ever.
                if (self)
                    if (auto entity = self->m_bookPaginationEntity->documentFor(document->ordinal()))
                        entity->finishPagination(false);
                if (completion)
                    completion(DocumentConfigurationState::notConfigured);
                return;
            }
            self->schedulePagination(document, view, layout, forDisplay, queuePriority, completion);
        });
        return;
    }
    auto operation = makePaginationOperation(webView, *effective, document, forDisplay, false, queuePriority);
    psLog().debug("Paginate: {} using webView:{} #contentConfig:{} op:{}", document->ordinal(), OsPrivate(webView->identifier()),
        OsPrivate(operation->configurationKey()), OsPublic(operation->operationID().uuidString()));
    if (entity->paginationComplete())
        psLog().info("Updating already paginated document ({})", document->ordinal());
    entity->clearPaginationFailure();
    auto weak = weakSelf();
    // The completion runs after the queue has let the operation go, so it
    // holds the operation itself (the block is dropped once it has run).
    operation->setCompletionBlock([weak, finished = operation, entity, webView, effective, key, completion] {
        OsDispatchQueue::main()->async([weak, finished, entity, webView, effective, key, completion] {
            auto self = weak.lock();
            if (!self) {
                // The requester (a content loader's view, a run's group)
                // still waits for its answer.
                if (completion)
                    completion(DocumentConfigurationState::notConfigured);
                return;
            }
            if (!finished) {
                entity->finishPagination(false);
                if (completion)
                    completion(DocumentConfigurationState::configured);
                return;
            }
            self->handleOperationResult(finished, entity, webView, effective, entity, key, completion);
        });
    });
    ++m_operationsStarted;
    m_paginationQueue->addOperation(operation);
}

std::shared_ptr<PaginationOperation> PaginatingService::makePaginationOperation(std::shared_ptr<OsWebView> const& webView,
    BookContentLayoutProviding const& layout, std::shared_ptr<DocumentEntityType> const& document, bool forDisplay, bool skipDocumentLoad,
    int64_t queuePriority)
{
    auto book = bookEntity();
    auto options = paginationJSOptions(layout, book->collectionType(), book->pageProgressionDirection());
    PaginationOperation::Parameters parameters;
    parameters.bookEntity = book;
    parameters.webView = webView;
    parameters.styleManager = m_stylesheetProvider->styleManager();
    parameters.layoutSize = layout.contentSize();
    parameters.document = document;
    parameters.configuration = PaginationLayoutConfiguration::make(layout, *options, *book);
    parameters.contentInfo = PaginationOperation::defaultContentInfo;
    parameters.cfiUtilityOptions = makeCFIUtilityJSOptions(book->assetID(), book->spineIndexInPackage(), document.get());
    parameters.forDisplay = forDisplay;
    parameters.skipDocumentLoad = skipDocumentLoad;
    std::map<std::string, std::string> histories;
    if (m_historyProvider) {
        for (auto const& entry : m_historyProvider->historyList())
            if (auto const* cfi = entry.cfi(); cfi && cfiSpineIndex(*cfi) == document->ordinal())
                histories[entry.uuid.uuidString()] = *cfi;
    }
    parameters.histories = std::move(histories);
    parameters.shouldGetChapterCFIs = true;
    return PaginationOperation::create(std::move(parameters), m_annotationProviderService.lock(), m_bookProvider,
        OsOperationQueuePriority(std::clamp<int64_t>(queuePriority, -8, 8)));
}

void PaginatingService::paginateTableOfContents(std::string const& href, std::shared_ptr<OsWebView> const& webView)
{
    if (!webView)
        return;
    auto book = bookEntity();
    auto document = DocumentEntity::create(href, -1, true, "toc", 0, "application/xhtml+xml");
    auto options = paginationJSOptions(*m_contentLayout, book->collectionType(), book->pageProgressionDirection());
    PaginationOperation::Parameters parameters;
    parameters.bookEntity = book;
    parameters.webView = webView;
    parameters.styleManager = m_stylesheetProvider->styleManager();
    parameters.layoutSize = m_contentLayout->contentSize();
    parameters.document = document;
    parameters.configuration = PaginationLayoutConfiguration::make(*m_contentLayout, *options, *book);
    parameters.cfiUtilityOptions = makeCFIUtilityJSOptions(book->assetID(), book->spineIndexInPackage(), document.get());
    parameters.shouldGetChapterCFIs = false;
    auto operation = PaginationOperation::create(std::move(parameters), m_annotationProviderService.lock(), m_bookProvider);
    psLog().debug("Paginate TOC using webView:{} op:{}  #contentConfig:{}", OsPrivate(webView->identifier()), OsPublic(operation->description()),
        OsPrivate(operation->configurationKey()));
    auto weak = weakSelf();
    operation->setCompletionBlock([weak, finished = operation] {
        OsDispatchQueue::main()->async([weak, finished] {
            auto result = finished ? finished->result() : std::nullopt;
            if (!result) {
                psLog().error("Failed to get result from toc pagination operation {}", OsPublic(finished ? finished->description() : "nil"));
                return;
            }
            if (auto self = weak.lock())
                self->m_bookPaginationEntity->updateTOC(result->isVerticalDocument, result->tocIdCssRules);
        });
    });
    ++m_operationsStarted;
    m_paginationQueue->addOperation(operation);
}

// --- results -----------------------------------------------------------------

void PaginatingService::handleOperationResult(std::shared_ptr<PaginationOperation> const& operation,
    std::shared_ptr<DocumentPaginationEntity> const& document, std::shared_ptr<OsWebView> const& webView,
    std::shared_ptr<BookContentLayoutProviding> const& layout, std::shared_ptr<DocumentPaginationEntity> const& cachedDocument,
    std::string const& cachedKey, std::function<void(DocumentConfigurationState)> const& completion)
{
    auto result = operation->result();
    int64_t ordinal = operation->parameters().document->ordinal();
    if (!result) {
        if (operation->isCancelled())
            psLog().info("Operation canceled for ordinal: {} op:{} operationKey:{}", ordinal, OsPublic(operation->description()),
                OsPrivate(operation->configurationKey()));
        else
            psLog().error("Failed to get result ordinal: {} op:{}  operationKey:{}", ordinal, OsPublic(operation->description()),
                OsPrivate(operation->configurationKey()));
        document->finishPagination(false);
        m_bookPaginationEntity->updatePaginationState();
        if (completion)
            completion(DocumentConfigurationState::configured);
        return;
    }
    auto webKey = be_state(*webView).configurationKey;
    if (result->configurationKey != m_bookPaginationEntity->configurationKey() || !webKey || *webKey != result->configurationKey) {
        psLog().error("Got a stale result! resultKey:{} currentKey:{} operationKey:{}", OsPrivate(result->configurationKey),
            OsPrivate(m_bookPaginationEntity->configurationKey()), OsPrivate(operation->configurationKey()));
        if (completion)
            completion(DocumentConfigurationState::configured);
        return;
    }
    auto weak = weakSelf();
    processResult(document, operation->parameters().configuration, layout->key(), operation->parameters(), false, *result,
        layout->contentSize(), [weak, operation, cachedDocument, cachedKey, completion] {
            auto self = weak.lock();
            if (!self) {
                if (completion)
                    completion(DocumentConfigurationState::configured);
                return;
            }
            self->finishOperationResult(operation, cachedDocument, cachedKey, completion);
        });
}

void PaginatingService::finishOperationResult(std::shared_ptr<PaginationOperation> const& operation,
    std::shared_ptr<DocumentPaginationEntity> const& cachedDocument, std::string const& cachedKey,
    std::function<void(DocumentConfigurationState)> const& completion)
{
    int64_t ordinal = operation->parameters().document->ordinal();
    m_bookPaginationEntity->updatePaginationState();
    updatePaginationCompleteState();
    m_bookmarksChangedSubject->send();
    m_highlightsChangedSubject->send(AnnotationChange<HighlightAnnotationEntity>::updates(ordinal));
    if (cachedDocument && cachedDocument->paginationComplete()) {
        auto now = m_bookPaginationEntity->documentFor(ordinal);
        if (now && now->paginationComplete()) {
            if (cachedDocument->pageCount() == now->pageCount())
                psLog().info("Pagination Page Count Confirmation: ordinal:{} cachedPageCount: {}, resultDocument.pageCount: {}", now->ordinal(),
                    cachedDocument->pageCount(), now->pageCount());
            else if (m_contentLayout->key() == cachedKey)
                psLog().error("Pagination Page Count Mismatch: #staleCache ordinal:{} cachedPageCount: {}, resultDocument.pageCount: {}",
                    now->ordinal(), cachedDocument->pageCount(), now->pageCount());
        }
    }
    if (completion)
        completion(DocumentConfigurationState::configured);
}

DocumentRelativeRect PaginatingService::pageRect(DocumentEntityID document, int64_t i, PaginationLayoutConfiguration const& configuration,
    OsSize pageSize, OsSize contentSize, int64_t n) const
{
    if (configuration.layoutMode != sanitized(m_contentLayout->layout()))
        psLog().error("Creating page rect with configuration that is not the current configuration");
    double W = pageSize.width, H = pageSize.height;
    double gutter = configuration.webViewPaginationMode != 0 ? configuration.gutterWidth : 0;
    double S = std::ceil(gutter + configuration.pageLength);
    auto direction = DocumentPaginationDirectionFor(m_contentLayout->layout(), bookEntity()->pageProgressionDirection());
    switch (direction) {
    case DocumentPaginationDirection::leftToRight:
        return { document, OsRect { { double(i) * S, 0 }, { W, H } } };
    case DocumentPaginationDirection::rightToLeft:
        if (configuration.webViewPaginationMode != 0)
            return { document, OsRect { { double(n - 1 - i) * S, 0 }, { W, H } } };
        else {
            double overflow = double(n) * W - contentSize.width;
            if (overflow < 0)
                psLog().error("#ContentSize: {} is larger than calculated size: {} pageSize: {} pageCount:{}", OsPublic(psSize(contentSize)),
                    double(n) * W, OsPublic(psSize(pageSize)), n);
            if (i == n - 1)
                return { document, OsRect { { 0, 0 }, { W - overflow, H } } };
            return { document, OsRect { { double(n - 1 - i) * S - overflow, 0 }, { W, H } } };
        }
    case DocumentPaginationDirection::vertical: {
        double height = H;
        if (i == n - 1 && configuration.webViewPaginationMode == 0) {
            double overflow = double(n) * H - contentSize.height;
            if (overflow < 0)
                psLog().error("#ContentSize: {} is larger than calculated size: {} pageSize: {} pageCount:{}", OsPublic(psSize(contentSize)),
                    double(n) * H, OsPublic(psSize(pageSize)), n);
            height = H - overflow;
        }
        return { document, OsRect { { 0, double(i) * S }, { W, height } } };
    }
    }
    return { document, OsRect { { double(i) * S, 0 }, { W, H } } };
}

DocumentRelativeRect PaginatingService::documentRect(DocumentEntityID id, OsRect contentRect, OsWebView& webView, int64_t pageCount) const
{
    // Content coordinates are the document's, except that a right-to-left
    // paged document lays its pages out leftwards from the first: the
    // document's origin is the left edge of its last page.
    OsRect rect = contentRect;
    if (webView.paginationMode() == OsWebPaginationMode::RightToLeft && pageCount > 0) {
        double stride = std::ceil(webView.pageLength() + webView.gapBetweenPages());
        rect.origin.x += double(pageCount - 1) * stride;
    }
    return { id, rect };
}

void PaginatingService::processResult(std::shared_ptr<DocumentPaginationEntity> const& document,
    PaginationLayoutConfiguration const& configuration, std::string const& configurationKey, PaginationOperation::Parameters const& parameters,
    bool isReevaluation, PaginationOperation::Result const& result, OsSize pageSize, std::function<void()> then)
{
    auto& web = *parameters.webView;
    auto book = bookEntity();
    OsSize scroll = web.contentSize();
    OsSize js = result.contentSize;
    OsSize contentSize;
    if (!isReevaluation) {
        contentSize = { std::max(scroll.width, js.width), std::max(scroll.height, js.height) };
    } else {
        contentSize = scroll;
        if (scroll.height < js.height || scroll.width < js.width)
            psLog().error("#reevaluatePaginationData scrollView < JS. JSresultSize:{} scrollViewContent:{}", OsPublic(psSize(js)),
                OsPublic(psSize(scroll)));
    }
    int64_t finalPageCount = book->isFixedLayout() ? 1 : calcFinalPageCount(configuration, contentSize, result.pageCount);
    if (finalPageCount != result.pageCount)
        psLog().error("#pageCountMismatch. finalPageCount:{} webViewContentSize:{} result.pageCount:{} result.contentSize:{}", finalPageCount,
            OsPublic(psSize(scroll)), result.pageCount, OsPublic(psSize(js)));
    psLog().debug("Capturing #pageCount:{} for ordinal:{}", finalPageCount, document->ordinal());

    OsDate annotationDate = OsDate::distantPast();
    if (auto provider = m_annotationProviderService.lock())
        if (auto annotations = provider->bookAnnotationEntity())
            if (auto entry = annotations->documentAnnotationsEntityFor(document->ordinal()))
                annotationDate = entry->latestModifiedAnnotationDate();

    DocumentPaginationEntity::Properties properties;
    properties.ordinal = document->ordinal();
    properties.pageSize = document->pageSize();
    properties.pageWidthIncludingGutter = document->pageWidthIncludingGutter();
    properties.paginationComplete = document->paginationComplete();
    properties.pageCount = finalPageCount;
    properties.startingPageOffset = document->startingPageOffset();
    properties.paginationDirection = document->paginationDirection();
    properties.contentSize = contentSize;
    properties.paginationMode = document->paginationMode();
    properties.latestModifiedAnnotationDate = annotationDate;
    properties.latestModifiedHistoryDate = latestModifiedHistoryDate(document->ordinal());
    properties.isVerticalDocument = result.isVerticalDocument;
    properties.configurationKey = configurationKey;
    auto newEntity = DocumentPaginationEntity::create(std::move(properties));
    if (isReevaluation && (document->contentSize().width != contentSize.width || document->contentSize().height != contentSize.height))
        psLog().debug("Updated content size of {} from {} to {}", document->ordinal(), OsPublic(psSize(document->contentSize())),
            OsPrivate(newEntity->debugDescription()));
    be_state(web).estimatedContentSizeValue = contentSize;

    placeAnnotations(*newEntity, result, web, finalPageCount);
    placeLandmarks(*newEntity, result, web, finalPageCount);

    switch (book->collectionType()) {
    case BookType::reflowable:
        for (int64_t i = 0; i < finalPageCount; ++i)
            newEntity->appendPage(PagePaginationEntity::create(i,
                pageRect(newEntity->id(), i, configuration, pageSize, newEntity->contentSize(), newEntity->pageCount())));
        break;
    case BookType::fixedLayout:
        newEntity->appendPage(PagePaginationEntity::create(0, { newEntity->id(), OsRect { { 0, 0 }, pageSize } }));
        break;
    default:
        break;
    }
    // Element page offsets and page references, for the whole document, off
    // the main thread: nobody else sees the new entity yet.
    auto weak = weakSelf();
    OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([weak, newEntity, document, isReevaluation, parameters, then] {
        newEntity->updateDerivedValues();
        OsDispatchQueue::main()->async([weak, newEntity, document, isReevaluation, parameters, then] {
            auto self = weak.lock();
            if (!self) {
                // The requester still hears the end of its request.
                if (then)
                    then();
                return;
            }
            bool didChange = newEntity->contentSize().width != document->contentSize().width
                || newEntity->contentSize().height != document->contentSize().height || newEntity->pageCount() != document->pageCount();
            self->tagPhysicalPageNames(*newEntity);
            auto counts = newEntity->textNodeCharacterCounts();
            document->copyPaginationData(*newEntity);
            document->setTextNodeCharacterCounts(counts);
            self->finishDocumentPagination(*document, isReevaluation, didChange, parameters);
            if (then)
                then();
        });
    });
}

void PaginatingService::finishDocumentPagination(DocumentPaginationEntity& document, bool isReevaluation, bool didChange,
    PaginationOperation::Parameters const& parameters)
{
    auto const& key = parameters.configuration.key;
    bool save = std::find(m_invalidKeys.begin(), m_invalidKeys.end(), key) == m_invalidKeys.end();
    if (!isReevaluation)
        document.finishPagination(true);
    if (isReevaluation) {
        if (didChange) {
            psLog().debug("#reevaluatePaginationData ordinal {} did actually change. New Size: {}", document.ordinal(),
                OsPublic(psSize(document.contentSize())));
            document.notifyDataUpdated();
        } else {
            psLog().debug("#reevaluatePaginationData ordinal {} did NOT actually change: size {}", document.ordinal(),
                OsPublic(psSize(document.contentSize())));
            save = false;
        }
    }
    psLog().debug("Completed pagination of {}", OsPrivate(document.description()));
    if (save)
        m_paginationCache->recordResult(std::static_pointer_cast<DocumentPaginationEntity>(document.shared_from_this()), key);
}

void PaginatingService::placeAnnotations(DocumentPaginationEntity& entity, PaginationOperation::Result const& result, OsWebView& web,
    int64_t pageCount) const
{
    auto provider = m_annotationProviderService.lock();
    std::shared_ptr<DocumentAnnotationsEntity> annotations;
    if (provider)
        if (auto book = provider->bookAnnotationEntity())
            annotations = book->documentAnnotationsEntityFor(entity.ordinal());
    if (!result.annotationUpgradeResults.empty() && provider) {
        // Page scripts run in the book's page and could say anything: only
        // upgrades of this document's own annotations to locations that
        // parse as CFIs of this document are handed on.
        std::map<std::string, std::string> accepted;
        for (auto const& [key, location] : result.annotationUpgradeResults) {
            bool known = annotations && (annotations->bookmarks().contains(key) || annotations->highlights().contains(key)
                                            || annotations->serializedUpgradeAnnotations().contains(key));
            if (known && cfiSpineIndex(location) == entity.ordinal())
                accepted[key] = location;
        }
        if (!accepted.empty())
            provider->upgradeAnnotationCFILocations(accepted);
    }
    if (!annotations)
        return;
    for (auto const& [id, bookmark] : annotations->bookmarks()) {
        auto found = result.annotationFrames.find(id);
        if (found == result.annotationFrames.end() || found->second.empty()) {
            psLog().error("Bookmark without any rects! id: {}", OsPrivate(id));
            continue;
        }
        entity.addBookmark(BookmarkPaginationEntity::create(id, { documentRect(entity.id(), found->second.front(), web, pageCount) }, {}), false);
    }
    for (auto const& [id, highlight] : annotations->highlights()) {
        auto found = result.annotationFrames.find(id);
        if (found == result.annotationFrames.end()) {
            psLog().error("Highlight without any rects! id: {}", OsPrivate(id));
            continue;
        }
        std::vector<DocumentRelativeRect> rects;
        for (auto const& rect : found->second)
            rects.push_back(documentRect(entity.id(), rect, web, pageCount));
        DocumentRectList list(rects, entity.isVerticalDocument());
        list.removeTinyRects();
        list.sort();
        list.removeEnclosingRects();
        list.mergeAdjacentRects();
        auto cleaned = list.rects();
        if (cleaned.empty()) {
            psLog().error("Highlight without any valid rects! id: {}", OsPrivate(id));
            continue;
        }
        entity.addHighlight(HighlightPaginationEntity::create(id, std::move(cleaned), {}), false);
    }
}

void PaginatingService::placeLandmarks(DocumentPaginationEntity& entity, PaginationOperation::Result const& result, OsWebView& web,
    int64_t pageCount) const
{
    for (auto const& [name, rect] : result.anchorFrames)
        entity.addAnchor(AnchorPaginationEntity::create(name, documentRect(entity.id(), rect, web, pageCount)));
    for (auto const& [name, rect] : result.mediaFrames)
        entity.addMediaElement(MediaElementPaginationEntity::create(name, documentRect(entity.id(), rect, web, pageCount)));
    for (auto const& [name, rect] : result.expandableContentFrames)
        entity.addExpandableContent(ExpandableContentPaginationEntity::create(name, documentRect(entity.id(), rect, web, pageCount)));
    for (auto const& [name, rect] : result.historyFrames)
        entity.addHistory(HistoryPaginationEntity::create(name, documentRect(entity.id(), rect, web, pageCount)), std::nullopt, false);
    entity.setTextNodeCharacterCounts(result.textNodeCharacterCounts);
    if (result.chapterNavigationInfo)
        m_bookPaginationEntity->updateChapterNavigationInfo(*result.chapterNavigationInfo);
}

// --- chapters and physical pages ---------------------------------------------

std::shared_ptr<ChapterPaginationEntity> PaginatingService::chapterPaginationEntity(ChapterEntity const& chapter) const
{
    auto anchor = DocumentAnchor::create(chapter.href());
    std::string documentHref = anchor ? anchor->documentHref() : chapter.href();
    auto book = bookEntity();
    std::shared_ptr<DocumentEntityType> found;
    for (auto const& document : book->documents()) {
        if (document->href() == documentHref) {
            found = document;
            break;
        }
    }
    if (!found) {
        psLog().error("Unable to find document entity for chapter entity {} (href: {})", OsPrivate(chapter.description()), OsPrivate(documentHref));
        return nullptr;
    }
    auto document = m_bookPaginationEntity->documentFor(found->ordinal());
    if (!document) {
        psLog().error("Unable to find document for document entity {} (ordinal: {})", OsPrivate(found->href()), found->ordinal());
        return nullptr;
    }
    std::optional<PageLocation> first;
    if (!document->paginationComplete()) {
        first = PageLocation(document->ordinal(), 0);
    } else if (anchor && anchor->anchorName()) {
        auto const& anchors = document->anchorEntitiesByName();
        auto placed = anchors.find(*anchor->anchorName());
        std::optional<int64_t> offset;
        if (placed != anchors.end() && placed->second && !placed->second->pageOffsets().empty())
            offset = *placed->second->pageOffsets().begin();
        if (!offset) {
            psLog().info("Failed to find {} in document:{}", OsPrivate(*anchor->anchorName()), OsPrivate(document->description()));
            psLog().info("Unable to find location for chapter {} in document {}", OsPrivate(chapter.description()), OsPrivate(document->description()));
            return nullptr;
        }
        first = PageLocation(document->ordinal(), *offset);
    } else {
        first = document->firstLocation();
        if (!first) {
            psLog().info("Unable to find location for chapter {} in document {}", OsPrivate(chapter.description()), OsPrivate(document->description()));
            return nullptr;
        }
    }
    return ChapterPaginationEntity::create(chapter.name(), *first, chapter.indentationLevel(), chapter.absoluteOrder());
}

void PaginatingService::tagPhysicalPageNames(DocumentPaginationEntity& entity) const
{
    auto book = bookEntity();
    if (book->collectionType() != BookType::reflowable)
        return;
    auto const& pages = entity.pages();
    if (auto document = book->documentFor(entity.ordinal())) {
        for (auto const& physical : book->physicalPages()) {
            auto pieces = psSplitHash(physical->href());
            if (pieces.size() != 2 || pieces[0] != document->href())
                continue;
            auto anchor = entity.anchorEntitiesByName().find(pieces[1]);
            if (anchor == entity.anchorEntitiesByName().end() || !anchor->second)
                continue;
            for (auto offset : anchor->second->pageOffsets()) {
                if (offset < 0 || offset >= int64_t(pages.size()))
                    continue;
                pages[size_t(offset)]->addPhysicalPageName(physical->name());
                psLog().debug("physical page '{}' tag added at location ({},{})", OsPrivate(physical->name()), entity.ordinal(), offset);
            }
        }
    }
    std::optional<std::string> carried;
    for (auto const& page : pages) {
        if (page->firstPhysicalPageName())
            carried = page->lastPhysicalPageName() ? page->lastPhysicalPageName() : page->firstPhysicalPageName();
        else if (carried)
            page->addPhysicalPageName(*carried);
    }
}

std::optional<std::string> PaginatingService::pagesRemainingInChapterString(uint64_t remaining)
{
    if (remaining == UINT64_MAX)
        return std::nullopt;
    if (remaining == 0)
        return bookEPUBLocalizedString("Last page in chapter", "Last page in chapter string - normal");
    if (remaining == 1)
        return bookEPUBLocalizedString("1 page left in chapter", "Singular pages left in chapter remaining count - normal");
    auto format = bookEPUBLocalizedString("%@ pages left in chapter", "Plural pages left in chapter with remaining page count - normal");
    // The count as a whole number of the user's locale ("1,234", "1.234").
    OsNumberFormat number;
    number.maximumFractionDigits = 0;
    auto count = OsFormatNumber(double(remaining), number);
    if (count.empty())
        count = std::to_string(remaining);
    auto at = format.find("%@");
    if (at != std::string::npos)
        format.replace(at, 2, count);
    return format;
}

// --- queries -----------------------------------------------------------------

PaginatingServiceResult<Location> PaginatingService::location(std::string const& href) const
{
    auto anchor = DocumentAnchor::create(href);
    if (!anchor)
        return PaginatingServiceError::unknownHref(href);
    std::shared_ptr<DocumentEntityType> found;
    for (auto const& document : bookEntity()->documents()) {
        if (document->href() == anchor->documentHref()) {
            found = document;
            break;
        }
    }
    if (!found) {
        psLog().error("Document entity for href '{}' not found", OsPrivate(anchor->documentHref()));
        return PaginatingServiceError::unknownHref(href);
    }
    auto document = m_bookPaginationEntity->documentFor(found->ordinal());
    if (!document) {
        psLog().error("No document pagination entity found for ordinal {}", found->ordinal());
        return PaginatingServiceError::unknownDocumentOrdinal(found->ordinal());
    }
    int64_t offset = 0;
    if (auto const& name = anchor->anchorName()) {
        std::optional<int64_t> start;
        auto placed = document->anchorEntitiesByName().find(*name);
        if (placed != document->anchorEntitiesByName().end() && placed->second && !placed->second->pageOffsets().empty())
            start = *placed->second->pageOffsets().begin();
        if (start && *start < document->pageCount())
            offset = *start;
        else
            psLog().error("Fragment '{}' not found in document. Falling back to beginning of document", OsPrivate(*name));
    }
    return Location(PageLocation(document->ordinal(), offset));
}

PaginatingServiceResult<std::string> PaginatingService::chapterName(int64_t offset) const
{
    auto chapters = m_bookPaginationEntity->chaptersAtBookPageOffset(offset);
    if (!chapters.empty())
        return chapters.front()->name();
    if (isPaginationComplete())
        psLog().error("Chapter entity for book page offset {} not found", offset);
    return PaginatingServiceError::unknownPageOffset(offset);
}

PaginatingServiceResult<std::string> PaginatingService::chapterNameForPageNumber(int64_t pageNumber) const
{
    return chapterName(pageNumber - 1);
}

DocumentRelativeRect PaginatingService::adjustToDocumentCoordinateSpace(OsRect rect, OsWebView& webView,
    DocumentPaginationEntity const& document) const
{
    return adjustToDocumentCoordinateSpace(rect, webView.frame().size.width, document);
}

DocumentRelativeRect PaginatingService::adjustToDocumentCoordinateSpace(OsRect rect, double webViewWidth,
    DocumentPaginationEntity const& document) const
{
    double x = rect.origin.x, y = rect.origin.y;
    auto const& layout = *m_contentLayout;
    OsSize content = layout.contentSize();
    switch (layout.layout()) {
    case BEBookLayoutMode::verticalScroll: {
        double cw = content.width;
        // Whole widths at once: a loop would never end for a width of 0.
        if (cw > 0 && x > cw) {
            double folds = std::ceil(x / cw) - 1;
            y += folds * cw;
            x -= folds * cw;
        }
        break;
    }
    case BEBookLayoutMode::reserved:
    case BEBookLayoutMode::paged:
    case BEBookLayoutMode::horizontalScroll: {
        bool inverted = document.paginationDirection() == DocumentPaginationDirection::rightToLeft;
        if (inverted) {
            bool horizontal = layout.layout() == BEBookLayoutMode::horizontalScroll;
            double g = horizontal ? 0 : layout.gutterWidth();
            double s = horizontal ? layout.pageLength() : g + layout.pageLength();
            double spread = 2 * layout.pageLength() < webViewWidth ? 2 * s : s;
            double x1 = x - spread;
            if (x1 > 0)
                psLog().error("We have a positive coordinate in the inverted coordinate space.");
            x = g + (document.contentSize().width - std::fabs(x1));
            if (x < 0)
                psLog().error("We have a negative coordinate in the DocumentPaginationentity coordinate space.");
        }
        double ch = content.height;
        if (ch > 0 && y > ch) {
            double folds = std::ceil(y / ch) - 1;
            y -= folds * ch;
            x += inverted ? -folds * ch : folds * ch;
        }
        break;
    }
    default:
        psLog().error("Unhandled layout case.");
        break;
    }
    return { document.id(), OsRect { { x, y }, rect.size } };
}

// --- annotations and history -------------------------------------------------

std::shared_ptr<HighlightAnnotationEntity> PaginatingService::annotation(HighlightPaginationEntity const& highlight, int64_t ordinal) const
{
    auto provider = m_annotationProviderService.lock();
    auto book = provider ? provider->bookAnnotationEntity() : nullptr;
    auto entry = book ? book->documentAnnotationsEntityFor(ordinal) : nullptr;
    if (!entry)
        return nullptr;
    auto highlights = entry->highlights();
    auto found = highlights.find(highlight.uniqueIdentifier());
    return found == highlights.end() ? nullptr : found->second;
}

void PaginatingService::observeAnnotationChanges()
{
    // One pair of subscriptions for the life of the service: each change is
    // handled once however often the full run completes.
    if (m_observingAnnotations)
        return;
    auto provider = m_annotationProviderService.lock();
    if (!provider)
        return;
    m_observingAnnotations = true;
    auto weak = weakSelf();
    m_cancellables.push_back(provider->bookmarkChangePublisher().receiveOn(OsDispatchQueue::main()).sink(
        [weak](AnnotationChange<AnnotationEntity> const& change) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto const* removed = std::get_if<AnnotationChange<AnnotationEntity>::Delete>(&change.value))
                self->bookmarkRemoved(removed->uniqueID);
            else
                self->bookmarkAdded(change.documentOrdinal());
        }));
    m_cancellables.push_back(provider->highlightChangePublisher().receiveOn(OsDispatchQueue::main()).sink(
        [weak](AnnotationChange<HighlightAnnotationEntity> const& change) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto const* removed = std::get_if<AnnotationChange<HighlightAnnotationEntity>::Delete>(&change.value))
                self->highlightRemoved(removed->uniqueID, removed->documentOrdinal);
            else
                self->highlightAdded(change);
        }));
}

void PaginatingService::bookmarkAdded(int64_t ordinal)
{
    if (!m_webView)
        return;
    auto document = bookEntity()->documentFor(ordinal);
    auto entity = m_bookPaginationEntity->documentFor(ordinal);
    // A document whose own pagination is done is repaginated even while the
    // rest of the book is still running, so no change is lost.
    if (document && entity && entity->paginationComplete()) {
        psLog().info("Bookmark Added. Attempting repagination for document ordinal:{}.", ordinal);
        auto weak = weakSelf();
        schedulePagination(document, m_webView, m_contentLayout, false, int64_t(OsOperationQueuePriority::Normal),
            [weak, ordinal](DocumentConfigurationState) {
                psLog().info("Bookmark Added. Repaginated document ordinal:{}.", ordinal);
                if (auto self = weak.lock())
                    self->m_bookmarksChangedSubject->send();
            });
        return;
    }
    psLog().error("Bookmark not added. Pagination not complete or document missing at ordinal: {}", ordinal);
}

void PaginatingService::highlightAdded(AnnotationChange<HighlightAnnotationEntity> const& change)
{
    if (!m_webView)
        return;
    int64_t ordinal = change.documentOrdinal();
    auto document = bookEntity()->documentFor(ordinal);
    auto entity = m_bookPaginationEntity->documentFor(ordinal);
    if (document && entity && entity->paginationComplete()) {
        psLog().info("Highlight Added. Attempting repagination for document ordinal:{}.", ordinal);
        auto weak = weakSelf();
        schedulePagination(document, m_webView, m_contentLayout, false, int64_t(OsOperationQueuePriority::Normal),
            [weak, ordinal, change](DocumentConfigurationState) {
                psLog().info("Highlight Added. Repaginated document ordinal:{}.", ordinal);
                if (auto self = weak.lock())
                    self->m_highlightsChangedSubject->send(change);
            });
        return;
    }
    psLog().error("Highlight not added. Pagination not complete or document missing at ordinal: {}", ordinal);
}

void PaginatingService::bookmarkRemoved(std::string const& uniqueID)
{
    auto document = m_bookPaginationEntity->documentContainingBookmark(uniqueID);
    if (!document) {
        psLog().error("Unable to find a document containing bookmark: {}", OsPrivate(uniqueID));
        return;
    }
    psLog().info("Bookmark Removed.  Attempting removal of pagination bookmark: {}", OsPrivate(uniqueID));
    document->removeBookmark(uniqueID, true);
    m_paginationCache->recordResult(document, m_bookPaginationEntity->configurationKey());
    m_bookmarksChangedSubject->send();
}

void PaginatingService::highlightRemoved(std::string const& uniqueID, int64_t ordinal)
{
    auto document = m_bookPaginationEntity->documentContainingHighlight(uniqueID);
    if (!document || document->ordinal() != ordinal) {
        psLog().error("Unable to find a document containing highlight: {}", OsPrivate(uniqueID));
        return;
    }
    psLog().info("Highlight Removed.  Attempting removal of pagination highlight: {}", OsPrivate(uniqueID));
    document->removeHighlight(uniqueID, true);
    m_paginationCache->recordResult(document, m_bookPaginationEntity->configurationKey());
    m_highlightsChangedSubject->send(AnnotationChange<HighlightAnnotationEntity>::remove(uniqueID, ordinal));
}

void PaginatingService::insert(HistoryEntity const& history, Location const& location)
{
    auto document = m_bookPaginationEntity->documentFor(location.documentOrdinal());
    auto page = m_bookPaginationEntity->pagePaginationEntityFor(location);
    if (!document || !document->paginationComplete() || !page) {
        psLog().error("Unable to insert history entity ({}) at location, {}, as it does not exist)", OsPrivate(history.description()),
            OsPrivate(location.description()));
        return;
    }
    auto rect = DocumentRelativeRect { document->id(), OsRect { page->pageRect().value.origin, { 1, 1 } } };
    document->addHistory(HistoryPaginationEntity::create(history.uuid.uuidString(), rect), history.dateCreated, true);
    m_paginationCache->recordResult(document, m_bookPaginationEntity->configurationKey());
    psLog().debug("Inserted history {} at offset {}", OsPrivate(history.uuid.uuidString()), document->startingPageOffset() + location.pageOffset());
}

// --- re-evaluation -------------------------------------------------------------

void PaginatingService::reevaluatePaginationData(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView> webView,
    std::function<void(std::optional<PaginationError>)> completion)
{
    auto entity = document ? m_bookPaginationEntity->documentFor(document->ordinal()) : nullptr;
    if (!entity || !webView) {
        psLog().error("Failed to get corresponding pagination document for document ({} -- skipping pagination", document ? document->ordinal() : -1);
        if (completion)
            completion(PaginationError::failedToFindDocument);
        return;
    }
    OsSize size = webView->contentSize();
    OsSize cached = entity->contentSize();
    if (size.width == cached.width && size.height == cached.height) {
        psLog().info("#reevaluatePaginationData Asked to re-evaluate document ordinal {} when our contentSize {} & cached size are the same {}",
            document->ordinal(), OsPublic(psSize(size)), OsPublic(psSize(cached)));
        if (completion)
            completion(std::nullopt);
        return;
    }
    psLog().info("#reevaluatePaginationData Asked to re-evaluate document ordinal {} because our contentSize {} != cachedSize {}",
        document->ordinal(), OsPublic(psSize(size)), OsPublic(psSize(cached)));
    if (be_contentViewState(*webView) != BEWebViewContentViewState::ContentLoaded) {
        if (completion)
            completion(PaginationError::notReadyToLoad);
        return;
    }
    auto webKey = be_state(*webView).configurationKey;
    if (!webKey || *webKey != m_contentLayout->key())
        psLog().info("hmm");
    auto operation = makePaginationOperation(webView, *m_contentLayout, document, true, true, int64_t(OsOperationQueuePriority::VeryHigh));
    psLog().info("Made re-evaluation pagination operation: {} for webView:{}", OsPublic(operation->description()), OsPrivate(webView->identifier()));
    auto weak = weakSelf();
    operation->setCompletionBlock([weak, finished = operation, entity, webView, completion] {
        OsDispatchQueue::main()->async([weak, finished, entity, webView, completion] {
            auto self = weak.lock();
            if (!self || !finished) {
                // Answered all the same: the view's owner waits for it.
                if (completion)
                    completion(PaginationError::operationCancelled);
                return;
            }
            self->applyReevaluationResult(finished, entity, webView, completion);
        });
    });
    ++m_operationsStarted;
    m_paginationQueue->addOperation(operation);
}

void PaginatingService::applyReevaluationResult(std::shared_ptr<PaginationOperation> const& operation,
    std::shared_ptr<DocumentPaginationEntity> const& document, std::shared_ptr<OsWebView> const& webView,
    std::function<void(std::optional<PaginationError>)> const& completion)
{
    auto result = operation->result();
    int64_t ordinal = document->ordinal();
    auto webKey = be_state(*webView).configurationKey;
    if (!result) {
        if (operation->isCancelled())
            psLog().info("Operation canceled for ordinal: {} operation {} webViewKey:{}", ordinal, OsPublic(operation->description()),
                OsPrivate(webKey.value_or("nil")));
        else
            psLog().error("Failed to get result ordinal: {} operation {} webViewKey:{}", ordinal, OsPublic(operation->description()),
                OsPrivate(webKey.value_or("nil")));
        if (completion)
            completion(PaginationError::operationCancelled);
        return;
    }
    if (result->configurationKey != m_bookPaginationEntity->configurationKey() || !webKey || *webKey != result->configurationKey) {
        psLog().error("Got a stale result! resultKey:{} currentKey:{} webViewKey:{}", OsPrivate(result->configurationKey),
            OsPrivate(m_bookPaginationEntity->configurationKey()), OsPrivate(webKey.value_or("nil")));
        if (completion)
            completion(PaginationError::staleResult);
        return;
    }
    processResult(document, operation->parameters().configuration, m_contentLayout->key(), operation->parameters(), true, *result,
        m_contentLayout->contentSize(), [completion] {
            if (completion)
                completion(std::nullopt);
        });
}
