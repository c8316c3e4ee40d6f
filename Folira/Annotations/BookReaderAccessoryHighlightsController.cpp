#include "BookReaderAccessoryHighlightsController.h"

#include "AccessoryAdornmentSupport.h"
#include "AnnotationProviding.h"
#include "AnnotationThemeStyle.h"
#include "BookAnnotationEntity.h"
#include "BookContentLayoutController.h"
#include "BookPaginationEntity.h"
#include "BookReaderHighlightEditorController.h"
#include "ColorAnalyzer.h"
#include "DocumentAnnotationsEntity.h"
#include "DocumentPaginationEntity.h"
#include "HighlightPaginationEntity.h"
#include "HighlightPaginationEntityReference.h"
#include "OsDispatch.h"
#include "OsEvent.h"
#include "OsFont.h"
#include "OsLayer.h"
#include "OsManagedObjectContext.h"
#include "OsView.h"
#include "OsWebView.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "PLHighlight.h"
#include "PLHighlightRenderingController.h"
#include "PagePaginationEntity.h"
#include "Paginating.h"
#include "RDEpubCFILocation.h"
#include "ReadingSettingsProviding.h"

#include <sstream>

using namespace AccessoryAdornmentSupport;

namespace BookReaderAccessoryHighlightsControllerDetail {

std::string highlightRectsText(std::vector<OsRect> const& rects)
{
    std::ostringstream text;
    text << "[";
    for (size_t i = 0; i < rects.size(); ++i)
        text << (i ? ", " : "") << rects[i];
    text << "]";
    return text.str();
}

}

using namespace BookReaderAccessoryHighlightsControllerDetail;

std::string const& BookReaderAccessoryHighlightsController::noteHighlightUUID()
{
    static std::string const key = std::string("BookReaderAccessoryHighlightsController") + ".NoteHighlightUUID";
    return key;
}

std::string const& BookReaderAccessoryHighlightsController::interactiveHighlightUUID()
{
    static std::string const key = std::string("BookReaderAccessoryHighlightsController") + ".InteractiveHighlightUUID";
    return key;
}

OsLog const& BookReaderAccessoryHighlightsController::logger()
{
    static OsLog const log("com.kestrane.Folira", "BookReaderAccessoryHighlightsController");
    return log;
}

std::shared_ptr<BookReaderAccessoryHighlightsController> BookReaderAccessoryHighlightsController::create(int64_t documentOrdinal,
    std::shared_ptr<Paginating> const& paginatingService, std::shared_ptr<ReadingSettingsProviding> const& readingSettingsProvider,
    std::shared_ptr<AnnotationProviding> const& annotationProviderService, std::shared_ptr<PLAnnotationProvider> const& annotationProvider,
    std::shared_ptr<BookContentLayoutController> const& contentLayoutController, BookContentAdornmentState adornmentState,
    std::weak_ptr<ArbitraryViewControllerPresenting> arbitraryViewPresenter, std::weak_ptr<BookContentAccessoryAdornmentEventHandling> eventHandler)
{
    auto controller = std::shared_ptr<BookReaderAccessoryHighlightsController>(new BookReaderAccessoryHighlightsController);
    controller->m_annotationProvider = annotationProvider;
    controller->m_paginatingService = paginatingService;
    controller->m_readingSettingsProvider = readingSettingsProvider;
    controller->m_annotationProviderService = annotationProviderService;
    controller->m_contentLayoutController = contentLayoutController;
    controller->m_documentOrdinal = documentOrdinal;
    controller->m_highlightRenderingController = PLHighlightRenderingController::create();
    controller->m_highlightRenderingController->setCanUseFilters(true);
    controller->m_highlightEditorController = BookReaderHighlightEditorController::create(annotationProvider, annotationProviderService,
        std::move(arbitraryViewPresenter), std::move(eventHandler), logger());
    controller->m_adornmentState = std::move(adornmentState);
    logger().debug("Created for ordinal:{}", documentOrdinal);

    std::weak_ptr<BookReaderAccessoryHighlightsController> weak = controller;
    AccessoryAdornmentSupport::followThemeAndDocumentChanges(readingSettingsProvider.get(), paginatingService.get(), contentLayoutController.get(),
        documentOrdinal,
        [weak](BookThemeEntity const& theme) {
            if (auto self = weak.lock())
                self->applyTheme(theme);
        },
        [weak] {
            if (auto self = weak.lock())
                self->updateHighlights();
        },
        controller->m_cancellables);
    controller->updateHighlights();
    return controller;
}

BookReaderAccessoryHighlightsController::~BookReaderAccessoryHighlightsController()
{
    for (auto const& cancellable : m_cancellables)
        cancellable.cancel();
    clearAllAdornments();
    logger().debug("Dealloc for ordinal:{}", m_documentOrdinal);
}

void BookReaderAccessoryHighlightsController::setAdornmentState(BookContentAdornmentState state)
{
    if (state == m_adornmentState)
        return;
    m_adornmentState = std::move(state);
    updateHighlights();
}

void BookReaderAccessoryHighlightsController::applyTheme(BookThemeEntity const& theme)
{
    m_currentTheme = theme;
    m_currentUnderlinePercent.reset();
    m_highlightEditorController->setCurrentTheme(theme);
    m_highlightEditorController->applyCurrentThemeToNoteEditor();
    m_highlightRenderingController->setPageTheme(annotationThemeStyle(theme));
    m_highlightRenderingController->setAnnotationBlendMode(annotationBlendMode(theme));
    updateHighlights();
}

std::shared_ptr<DocumentPaginationEntity> BookReaderAccessoryHighlightsController::documentPaginationEntity() const
{
    auto service = m_paginatingService.lock();
    auto book = service ? service->bookPaginationEntity() : nullptr;
    return book ? book->documentFor(m_documentOrdinal) : nullptr;
}

std::shared_ptr<PLHighlight> BookReaderAccessoryHighlightsController::drawnHighlight(std::shared_ptr<HighlightAnnotationEntity> const& annotation,
    DocumentPaginationEntity const& document) const
{
    auto highlight = PLHighlight::create();
    highlight->setAnnotation(std::make_shared<RenderedHighlightAnnotation>(annotation));
    highlight->setIsVertical(document.isVerticalDocument());
    highlight->setCornerRadius(4);
    return highlight;
}

std::shared_ptr<PLHighlight> BookReaderAccessoryHighlightsController::highlightForReference(std::shared_ptr<HighlightPaginationEntity> const& entity,
    DocumentPaginationEntity const& document)
{
    auto const& uuid = entity->annotationUUID();
    // A highlight over several pages is drawn once and gains each page's lines.
    if (auto existing = m_highlightRenderingController->highlightWithData(uuid))
        return existing;
    auto service = m_annotationProviderService.lock();
    auto model = service ? service->bookAnnotationEntity() : nullptr;
    auto annotations = model ? model->documentAnnotationsEntityFor(m_documentOrdinal) : nullptr;
    if (!annotations)
        return nullptr;
    auto highlights = annotations->highlights();
    auto found = highlights.find(uuid);
    if (found == highlights.end() || !found->second)
        return nullptr;
    auto highlight = drawnHighlight(found->second, document);
    m_highlightRenderingController->addHighlight(highlight, uuid);
    m_currentHighlights.push_back(entity);
    return highlight;
}

void BookReaderAccessoryHighlightsController::updateHighlights()
{
    auto start = OsClock::now();
    auto contentView = m_adornmentState.contentView.lock();
    auto document = documentPaginationEntity();
    if (!contentView || !document) {
        logger().error("Unable to update highlights: missing containerView and/or documentPaginationEntity");
    } else {
        logger().debug("Removing all highlights for ordinal: {}", m_documentOrdinal);
        m_highlightRenderingController->removeAll();
        m_currentHighlights.clear();
        logger().debug("Processing {} page(s) in ordinal: {}", m_adornmentState.pageLocations.size(), m_documentOrdinal);
        for (auto const& location : m_adornmentState.pageLocations) {
            auto page = document->pageForPageOffset(location.pageOffset);
            if (!page) {
                logger().error("Unable to update highlights for {}: cannot find PagePaginationEntity", location.description());
                continue;
            }
            logger().debug("Processing page: {}", page->description());
            for (auto const& reference : page->highlightPaginationEntityReferences()) {
                logger().debug("Processing highlight reference: {}", reference->debugDescription());
                auto view = m_adornmentState.contentView.lock();
                auto entity = reference->highlightPaginationEntity();
                if (!view || !entity)
                    continue;
                auto highlight = highlightForReference(entity, *document);
                if (!highlight)
                    continue;
                auto layout = m_contentLayoutController.lock();
                std::vector<OsRect> rects;
                for (auto const& rect : reference->rects()) {
                    if (auto converted = rectInView(layout.get(), rect, *view))
                        rects.push_back(*converted);
                }
                addHighlightLines(rects, *highlight);
                m_highlightRenderingController->updatedHighlight(highlight, true);
            }
        }
        for (auto const& selection : m_adornmentState.selectionHighlights) {
            auto selectionDocument = documentPaginationEntity();
            if (!selectionDocument || !selection.selectionRects())
                continue;
            auto annotation = HighlightAnnotationEntity::create(selection.identifier(), m_documentOrdinal, selection.cfiLocation(), OsDate::now(),
                AnnotationStyle::blue, false);
            auto highlight = drawnHighlight(annotation, *selectionDocument);
            addHighlightLines(*selection.selectionRects(), *highlight);
            m_highlightRenderingController->addHighlight(highlight, selection.identifier());
        }
        attachHighlightLayers(*contentView);
    }
    logger().debug("#accessoryperf updateHighlights for ordinal {} took {}ms", m_documentOrdinal, elapsedMilliseconds(start));
}

void BookReaderAccessoryHighlightsController::clearAllAdornments()
{
    logger().debug("Request to clearAllAdornments for ordinal:{}", m_documentOrdinal);
    m_highlightRenderingController->removeAll();
    m_currentHighlights.clear();
}

double BookReaderAccessoryHighlightsController::underlinePercent()
{
    if (m_currentUnderlinePercent)
        return *m_currentUnderlinePercent;
    std::optional<OsFont> font;
    if (m_currentTheme && !m_currentTheme->fontFamily.empty())
        font = OsFont::fontWithName(m_currentTheme->fontFamily, 0);
    // A family that is not installed falls back as the empty name does.
    if (!font)
        font = OsFont::systemFontOfSize(0);
    double ascent = font->ascender();
    double descent = -font->descender();
    double total = ascent + descent;
    m_currentUnderlinePercent = total > 0 ? ascent / total : 0.8;
    return *m_currentUnderlinePercent;
}

void BookReaderAccessoryHighlightsController::addHighlightLines(std::vector<OsRect> const& rects, PLHighlight& highlight)
{
    auto document = documentPaginationEntity();
    if (!document)
        return;
    bool lightenBlend = m_currentTheme ? ColorAnalyzer().isDarkColor(m_currentTheme->backgroundColor) : false;
    std::string uuid = highlight.annotation() ? highlight.annotation()->annotationUuid() : std::string();
    logger().debug("Adding highlight rects:{} for annotation:{}", highlightRectsText(rects), uuid);
    auto lines = highlight.lines();
    for (auto const& rect : rects) {
        auto line = PLHighlightLine::create();
        line->setIncludesCapSpace(true);
        line->setLightenBlend(lightenBlend);
        line->setFullLineRect(rect);
        line->setCurrentLineRect(rect);
        if (document->isVerticalDocument()) {
            line->setUnderlineDirection(2);
            line->setUnderlinePosition(rect.minY() + rect.height() * underlinePercent());
        } else {
            line->setUnderlineDirection(0);
            line->setUnderlinePosition(rect.maxY());
        }
        lines.push_back(line);
    }
    highlight.setLines(std::move(lines));
}

void BookReaderAccessoryHighlightsController::attachHighlightLayers(OsView& view)
{
    auto layers = m_highlightRenderingController->highlightLayers();
    if (layers.empty()) {
        logger().debug("No highlight layers in documentOrdinal:{}", m_documentOrdinal);
        return;
    }
    logger().info("Adding {} highlight layers in documentOrdinal:{}", layers.size(), m_documentOrdinal);
    for (auto const& layer : layers)
        view.layer()->addSublayer(layer);
}

// Hit tests, taps and notes.

std::optional<std::string> BookReaderAccessoryHighlightsController::annotationUUIDIntersecting(OsPoint point) const
{
    auto contentView = m_adornmentState.contentView.lock();
    if (!contentView)
        return std::nullopt;
    for (auto const& layer : m_highlightRenderingController->highlightLayers()) {
        // The highlight layers hang directly in the content view's layer.
        auto origin = layer->frame().origin;
        OsPoint inLayer { point.x - origin.x, point.y - origin.y };
        if (m_highlightRenderingController->layerContainsHighlightAtPoint(*layer, inLayer))
            return m_highlightRenderingController->annotationUuidForHighlightLayer(*layer);
    }
    return std::nullopt;
}

std::optional<std::string> BookReaderAccessoryHighlightsController::annotationUUIDIntersecting(OsTouch const& touch) const
{
    auto contentView = m_adornmentState.contentView.lock();
    if (!contentView)
        return std::nullopt;
    return annotationUUIDIntersecting(touch.locationInView(contentView.get()));
}

bool BookReaderAccessoryHighlightsController::handleTapInContainerView(UIRelativePoint const& point, std::shared_ptr<OsViewController> const&,
    bool isWithinContent)
{
    if (!isWithinContent)
        return false;
    auto document = documentPaginationEntity();
    if (!document) {
        logger().error("Cannot continue; documentPaginationEntity is nil");
        return false;
    }
    auto layout = m_contentLayoutController.lock();
    auto documentPoint = layout ? layout->convertToDocument(point) : std::nullopt;
    if (!documentPoint) {
        logger().error("Unable to convert tap point: {} to a document point", point.description());
        return false;
    }
    std::shared_ptr<HighlightPaginationEntity> hit;
    std::vector<DocumentRelativeRect> hitRects;
    if (document->paginationMode() == DocumentPaginationMode::paginated) {
        auto page = document->pageContaining(*documentPoint);
        if (!page) {
            logger().error("Unable to find page for tap point: {}", point.description());
        } else {
            for (auto const& reference : page->highlightPaginationEntityReferences()) {
                auto const& rects = reference->rects();
                if (std::any_of(rects.begin(), rects.end(), [&](auto const& rect) { return rect.contains(*documentPoint); })) {
                    logger().info("Found highlight reference: {} at tap point: {}", reference->debugDescription(), documentPoint->description());
                    hit = reference->highlightPaginationEntity();
                    hitRects = rects;
                    break;
                }
            }
            if (!hit)
                logger().info("No highlight reference at tap point: {}", documentPoint->description());
        }
    } else {
        for (auto const& entity : document->highlightEntities()) {
            auto const& rects = entity->rects();
            if (std::any_of(rects.begin(), rects.end(), [&](auto const& rect) { return rect.contains(*documentPoint); })) {
                logger().info("Found highlight: {} at tap point: {}", entity->debugDescription(), documentPoint->description());
                hit = entity;
                hitRects = rects;
                break;
            }
        }
        if (!hit)
            logger().info("No highlight at tap point: {}", documentPoint->description());
    }
    if (!hit) {
        logger().info("No highlight at tap point: {}, document point: {}, nothing to do", point.description(), documentPoint->description());
        return false;
    }
    logger().debug("Found highlight: {}, rects: {} at tap point: {}, document point: {}", hit->annotationUUID(), hitRects.size(),
        point.description(), documentPoint->description());
    std::optional<UIRelativeRect> bounding;
    for (auto const& rect : hitRects) {
        auto converted = layout->convertToUI(rect);
        if (!converted)
            continue;
        if (!bounding) {
            bounding = converted;
        } else if (bounding->base == converted->base) {
            bounding->value = bounding->value.unionWith(converted->value);
        } else if (converted->base && bounding->base) {
            bounding->value = bounding->value.unionWith(converted->base->convertRectToView(converted->value, bounding->base.get()));
        }
    }
    if (!bounding || !bounding->base) {
        logger().error("Unable to determine bounding rect for highlight: {}, rects: {}", hit->annotationUUID(), hitRects.size());
        return false;
    }
    logger().debug("Found bounding rect: {}", bounding->description());
    m_highlightEditorController->presentHighlightMenu(hit, bounding->base, bounding->value);
    return true;
}

void BookReaderAccessoryHighlightsController::showHighlightMenu(std::string const& annotationUUID, std::shared_ptr<OsWebView> const& view,
    std::shared_ptr<OsViewController> const&)
{
    showEditMenu(annotationUUID, view);
}

void BookReaderAccessoryHighlightsController::showEditMenu(std::string const& annotationUUID, std::shared_ptr<OsView> const& view)
{
    auto found = std::find_if(m_currentHighlights.begin(), m_currentHighlights.end(),
        [&](auto const& entry) { return entry && entry->annotationUUID() == annotationUUID; });
    if (found == m_currentHighlights.end())
        return;
    auto contentView = m_adornmentState.contentView.lock();
    if (!contentView)
        return;
    auto layout = m_contentLayoutController.lock();
    OsRect bounds = OsRectNull;
    for (auto const& rect : (*found)->rects()) {
        if (auto converted = rectInView(layout.get(), rect, *contentView))
            bounds = bounds.unionWith(*converted);
    }
    m_highlightEditorController->presentHighlightMenu(*found, view, bounds);
}

void BookReaderAccessoryHighlightsController::showNoteEditorWith(std::string const& cfi, std::string const& selectedText,
    std::string const& representativeText, std::vector<OsRect> const& rects)
{
    showNoteEditorForNewNote(cfi, selectedText, representativeText, rects);
}

std::optional<std::string> BookReaderAccessoryHighlightsController::showNoteEditorForNewNote(std::string const& cfi, std::string const& selectedText,
    std::string const& representativeText, std::vector<OsRect> const& rects)
{
    auto service = m_annotationProviderService.lock();
    auto provider = m_annotationProvider.lock();
    auto contentView = m_adornmentState.contentView.lock();
    auto document = documentPaginationEntity();
    if (!service || !provider || !contentView || !document)
        return std::nullopt;
    auto style = service->currentHighlightStyle();
    auto annotation = HighlightAnnotationEntity::create(noteHighlightUUID(), m_documentOrdinal, cfi, OsDate::now(), style, false);
    auto highlight = drawnHighlight(annotation, *document);
    addHighlightLines(rects, *highlight);
    m_highlightRenderingController->addHighlight(highlight, noteHighlightUUID());
    attachHighlightLayers(*contentView);
    auto model = service->bookAnnotationEntity();
    auto context = provider->uiManagedObjectContext();
    std::shared_ptr<PLAnnotation> record;
    if (context) {
        context->performAndWait([&] {
            record = PLAnnotation::insertObject(context, m_documentOrdinal, cfi, int64_t(style) + 1, selectedText, representativeText,
                model ? model->assetID() : std::string());
        });
    }
    if (!record) {
        logger().error("Unable to create PLAnnotation for new note");
        return std::nullopt;
    }
    std::weak_ptr<BookReaderAccessoryHighlightsController> weak = sharedAs<BookReaderAccessoryHighlightsController>();
    m_highlightEditorController->presentNoteEditor(record, [weak, contentView] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_highlightRenderingController->removeHighlightForData(noteHighlightUUID());
        self->attachHighlightLayers(*contentView);
    });
    auto uuid = record->annotationUuid();
    if (uuid.empty())
        return std::nullopt;
    return uuid;
}

void BookReaderAccessoryHighlightsController::showNoteEditor(std::string const& annotationUUID)
{
    m_highlightEditorController->showNoteEditor(annotationUUID);
}

BookContentAccessoryAdornmentOverlap BookReaderAccessoryHighlightsController::consolidateAnnotations(std::string const& selectionCFI)
{
    auto parsed = RDEpubCFILocation::createWithCFIString(selectionCFI);
    if (!parsed || !*parsed) {
        logger().error("{} - Failed to convert cfi ({}) into RDEpubCFILocation. {}", "consolidateAnnotations(with:)", selectionCFI,
            parsed ? std::string() : parsed.error().localizedDescription());
        return {};
    }
    auto service = m_annotationProviderService.lock();
    auto model = service ? service->bookAnnotationEntity() : nullptr;
    auto annotations = model ? model->documentAnnotationsEntityFor(m_documentOrdinal) : nullptr;
    if (!annotations)
        return {};
    auto combined = *parsed;
    std::vector<std::shared_ptr<HighlightAnnotationEntity>> overlapping;
    for (auto const& [uuid, highlight] : annotations->highlights()) {
        if (!highlight)
            continue;
        auto location = RDEpubCFILocation::createWithCFIString(highlight->location());
        if (!location || !*location)
            continue;
        if (!combined->intersectWithRangeFromHeadOfToTailOf(**location, **location))
            continue;
        overlapping.push_back(highlight);
        // Two intersecting ranges always unite; the range so far stays otherwise.
        if (auto united = combined->unionWithCFI(**location))
            combined = united;
    }
    if (overlapping.empty())
        return {};
    return { BookContentAccessoryAdornmentOverlap::Overlap { combined->cfiString(), std::move(overlapping) } };
}

void BookReaderAccessoryHighlightsController::updateInteractiveHighlight(std::string const& cfi, std::vector<OsRect> const& rects, OsPoint point)
{
    auto contentView = m_adornmentState.contentView.lock();
    auto service = m_annotationProviderService.lock();
    auto document = documentPaginationEntity();
    auto model = service ? service->bookAnnotationEntity() : nullptr;
    auto annotations = model ? model->documentAnnotationsEntityFor(m_documentOrdinal) : nullptr;
    if (!contentView || !document || !annotations)
        return;
    if (!m_interactiveHighlight) {
        auto style = service->currentHighlightStyle();
        if (auto under = annotationUUIDIntersecting(point)) {
            auto highlights = annotations->highlights();
            if (auto found = highlights.find(*under); found != highlights.end() && found->second)
                style = found->second->style();
        }
        m_interactiveHighlight = InteractiveHighlight {
            HighlightAnnotationEntity::create(interactiveHighlightUUID(), m_documentOrdinal, cfi, OsDate::now(), style, false), point };
    }
    auto highlight = drawnHighlight(m_interactiveHighlight->annotation, *document);
    addHighlightLines(rects, *highlight);
    m_highlightRenderingController->removeHighlightForData(interactiveHighlightUUID());
    m_highlightRenderingController->addHighlight(highlight, interactiveHighlightUUID());
    attachHighlightLayers(*contentView);
}

void BookReaderAccessoryHighlightsController::removeInteractiveHighlight()
{
    if (!m_interactiveHighlight)
        return;
    m_highlightRenderingController->removeHighlightForData(interactiveHighlightUUID());
    m_interactiveHighlight.reset();
}

std::shared_ptr<HighlightPaginationEntity> BookReaderAccessoryHighlightsController::highlightPaginationEntity(std::string const& annotationUUID) const
{
    for (auto const& entry : m_currentHighlights) {
        if (entry && entry->annotationUUID() == annotationUUID)
            return entry;
    }
    return nullptr;
}
