#include "BookReaderAccessoryNotesController.h"

#include "AccessoryAdornmentSupport.h"
#include "AnnotationProviding.h"
#include "AnnotationThemeStyle.h"
#include "BookAnnotationEntity.h"
#include "BookContentLayoutController.h"
#include "BookPaginationEntity.h"
#include "BookReaderHighlightEditorController.h"
#include "BookReaderLayoutController.h"
#include "DocumentAnnotationsEntity.h"
#include "DocumentPaginationEntity.h"
#include "HighlightAnnotationEntity.h"
#include "HighlightPaginationEntity.h"
#include "HighlightPaginationEntityReference.h"
#include "OsBundle.h"
#include "OsDispatch.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContext.h"
#include "OsScreen.h"
#include "OsSortDescriptor.h"
#include "OsView.h"
#include "PLAnnotation.h"
#include "PLAnnotationMarker.h"
#include "PLAnnotationProvider.h"
#include "PagePaginationEntity.h"
#include "Paginating.h"
#include "ReadingSettingsProviding.h"

#include <algorithm>
#include <sstream>

using namespace AccessoryAdornmentSupport;

std::shared_ptr<NoteButton> NoteButton::create(OsRect frame)
{
    auto button = std::shared_ptr<NoteButton>(new NoteButton(frame));
    button->setContentEdgeInsets({ 0, 0, 0, 0 });
    button->setAccessibilityLabel(OsBundle::mainBundle()->localizedString("Note", "", ""));
    return button;
}

void NoteButton::updateTheme(std::optional<BookThemeEntity> const& theme)
{
    if (!theme || !m_annotation)
        return;
    auto marker = PLAnnotationMarker::create(int64_t(m_annotation->style()) + 1, OsScreen::mainScreen()->scale(), 4, false);
    if (!marker)
        return;
    marker->setPageTheme(annotationThemeStyle(*theme));
    setImage(marker->image());
    sizeToFit();
    setAccessibilityValue(accessibilityDescriptionOf(m_annotation->style()));
}

std::shared_ptr<BookReaderAccessoryNotesController> BookReaderAccessoryNotesController::create(int64_t documentOrdinal,
    std::shared_ptr<Paginating> const& paginatingService, std::shared_ptr<ReadingSettingsProviding> const& readingSettingsProvider,
    std::shared_ptr<AnnotationProviding> const& annotationProviderService, std::shared_ptr<PLAnnotationProvider> const& annotationProvider,
    std::shared_ptr<BookReaderLayoutProviding> const& readerLayoutController, std::shared_ptr<BookContentLayoutController> const& contentLayoutController,
    BookContentAdornmentState adornmentState, std::weak_ptr<ArbitraryViewControllerPresenting> arbitraryViewPresenter,
    std::weak_ptr<BookContentAccessoryAdornmentEventHandling> eventHandler)
{
    auto controller = std::shared_ptr<BookReaderAccessoryNotesController>(new BookReaderAccessoryNotesController);
    controller->m_annotationProvider = annotationProvider;
    controller->m_paginatingService = paginatingService;
    controller->m_readingSettingsProvider = readingSettingsProvider;
    controller->m_annotationProviderService = annotationProviderService;
    controller->m_readerLayoutController = readerLayoutController;
    controller->m_contentLayoutController = contentLayoutController;
    controller->m_documentOrdinal = documentOrdinal;
    controller->m_highlightEditorController = BookReaderHighlightEditorController::create(annotationProvider, annotationProviderService,
        std::move(arbitraryViewPresenter), std::move(eventHandler), controller->m_logger);
    controller->m_adornmentState = std::move(adornmentState);
    controller->m_logger.debug("Created for ordinal: {}", documentOrdinal);

    std::weak_ptr<BookReaderAccessoryNotesController> weak = controller;
    AccessoryAdornmentSupport::followThemeAndDocumentChanges(readingSettingsProvider.get(), paginatingService.get(), contentLayoutController.get(),
        documentOrdinal,
        [weak](BookThemeEntity const& theme) {
            if (auto self = weak.lock())
                self->applyTheme(theme);
        },
        [weak] {
            if (auto self = weak.lock())
                self->updateNotes();
        },
        controller->m_cancellables);
    controller->updateNotes();
    return controller;
}

BookReaderAccessoryNotesController::~BookReaderAccessoryNotesController()
{
    for (auto const& cancellable : m_cancellables)
        cancellable.cancel();
    clearAllAdornments();
    m_logger.debug("Dealloc for ordinal: {}", m_documentOrdinal);
}

void BookReaderAccessoryNotesController::setAdornmentState(BookContentAdornmentState state)
{
    if (state == m_adornmentState)
        return;
    m_adornmentState = std::move(state);
    updateNotes();
}

void BookReaderAccessoryNotesController::applyTheme(BookThemeEntity const& theme)
{
    m_currentTheme = theme;
    updateNotes();
    m_highlightEditorController->setCurrentTheme(theme);
    m_highlightEditorController->applyCurrentThemeToNoteEditor();
}

void BookReaderAccessoryNotesController::clearAllAdornments()
{
    m_logger.debug("Clear all adornments for {}", m_documentOrdinal);
    for (auto const& [uuid, note] : m_notes) {
        if (note.button)
            note.button->removeFromSuperview();
    }
    m_noteOrder.clear();
    m_notes.clear();
}

std::vector<BookReaderAccessoryNotesController::NoteHighlight> BookReaderAccessoryNotesController::noteHighlights(
    std::vector<std::shared_ptr<PagePaginationEntity>> pages, int64_t startingPageOffset)
{
    std::stable_sort(pages.begin(), pages.end(), [](auto const& a, auto const& b) { return a->pageOffset() < b->pageOffset(); });
    std::vector<NoteHighlight> result;
    std::map<std::string, size_t> seen;
    for (auto const& page : pages) {
        bool even = (startingPageOffset + page->pageOffset() + 1) % 2 == 0;
        for (auto const& reference : page->highlightPaginationEntityReferences()) {
            auto entity = reference->highlightPaginationEntity();
            if (!entity)
                continue;
            auto const& key = entity->uniqueIdentifier();
            if (seen.contains(key))
                continue;
            seen[key] = result.size();
            result.push_back({ key, reference->boundingRect(), even });
        }
    }
    return result;
}

void BookReaderAccessoryNotesController::updateNotes()
{
    auto start = OsClock::now();
    auto state = m_adornmentState;
    auto peripheral = state.peripheralView.lock();
    auto readerLayout = m_readerLayoutController.lock();
    auto contentLayoutController = m_contentLayoutController.lock();
    auto contentLayout = contentLayoutController ? contentLayoutController->contentLayoutProvider() : nullptr;
    auto service = m_annotationProviderService.lock();
    auto model = service ? service->bookAnnotationEntity() : nullptr;
    auto annotations = model ? model->documentAnnotationsEntityFor(m_documentOrdinal) : nullptr;
    auto paginating = m_paginatingService.lock();
    auto book = paginating ? paginating->bookPaginationEntity() : nullptr;
    auto document = book ? book->documentFor(m_documentOrdinal) : nullptr;
    if (!peripheral || !readerLayout || !contentLayout || !annotations || !document) {
        m_logger.error("Missing dependencies to draw notes");
        m_logger.debug("#accessoryperf updateNotes for ordinal {} took {}ms", m_documentOrdinal, elapsedMilliseconds(start));
        return;
    }
    clearAllAdornments();
    auto highlights = noteHighlights(state.adornedPages(*book), document->startingPageOffset());
    std::ostringstream locations;
    for (auto const& location : state.pageLocations)
        locations << location.description() << " ";
    m_logger.debug("Processing {} page(s) ({}) in ordinal: {}", state.pageLocations.size(), locations.str(), m_documentOrdinal);
    if (!highlights.empty()) {
        m_logger.info("Adding {} note glyphs in documentOrdinal:{}", highlights.size(), m_documentOrdinal);
        for (auto const& noteHighlight : highlights) {
            auto entries = annotations->highlights();
            auto found = entries.find(noteHighlight.annotationID);
            if (found == entries.end() || !found->second) {
                m_logger.error("Missing annotation entity for paginated highlight: {}, to draw note glyph", noteHighlight.annotationID);
                continue;
            }
            if (!found->second->hasNoteText())
                continue;
            auto layout = m_contentLayoutController.lock();
            auto inUI = layout ? layout->convertToUI(noteHighlight.boundingRect) : std::nullopt;
            auto contentView = state.contentView.lock();
            if (!inUI) {
                m_logger.error("Unable to convert boundingRect to content for paginated highlight: {}, to draw note glyph", noteHighlight.annotationID);
                continue;
            }
            // Rectangles are placed in the content view's coordinates.
            OsRect rect = contentView ? converted(*inUI, *contentView) : inUI->value;
            addGlyph(*peripheral, found->second, *document, *readerLayout, *contentLayout, noteHighlight.isEvenPage, rect);
        }
    }
    m_logger.debug("Updated notes for ordinal: {}", m_documentOrdinal);
    for (auto const& uuid : m_noteOrder) {
        if (auto note = m_notes.find(uuid); note != m_notes.end() && note->second.button)
            m_logger.debug("\t{}: {}", uuid, OsStringFromRect(note->second.button->frame()));
    }
    m_logger.debug("#accessoryperf updateNotes for ordinal {} took {}ms", m_documentOrdinal, elapsedMilliseconds(start));
}

void BookReaderAccessoryNotesController::addGlyph(OsView& container, std::shared_ptr<HighlightAnnotationEntity> const& annotation,
    DocumentPaginationEntity const& document, BookReaderLayoutProviding const& readerLayout, BookContentLayoutProviding const& contentLayout,
    bool isEvenPage, OsRect rect)
{
    auto const& uuid = annotation->uniqueID();
    if (auto existing = m_notes.find(uuid); existing != m_notes.end()) {
        if (auto button = std::dynamic_pointer_cast<NoteButton>(existing->second.button)) {
            m_logger.debug("Adding existing note button for uuid: {}", uuid);
            auto frame = button->frame();
            button->updateTheme(m_currentTheme);
            button->setFrame(frame);
            container.addSubview(button);
            stackGlyphs(container, document);
            return;
        }
    }
    m_logger.debug("Creating note button for uuid: {}", uuid);
    auto button = NoteButton::create();
    button->setAnnotation(annotation);
    button->updateTheme(m_currentTheme);
    button->setFrame(NoteGlyphGeometry::noteGlyphFrame(document, readerLayout, contentLayout, isEvenPage, rect, container.bounds(),
        m_adornmentState.peripheralLength));
    container.addSubview(button);
    m_notes[uuid] = Note { button, rect };
    m_noteOrder.push_back(uuid);
    std::stable_sort(m_noteOrder.begin(), m_noteOrder.end(),
        [&](std::string const& a, std::string const& b) { return NoteGlyphGeometry::entryPrecedesInReadingOrder(a, b, m_notes, document); });
    stackGlyphs(container, document);
}

void BookReaderAccessoryNotesController::stackGlyphs(OsView& container, DocumentPaginationEntity const& document)
{
    std::shared_ptr<OsButton> previous;
    for (size_t i = 0; i < m_noteOrder.size(); ++i)
        NoteGlyphGeometry::stackNoteGlyph(i, m_noteOrder[i], m_notes, previous, document, m_noteOrder, container.frame());
}

bool BookReaderAccessoryNotesController::handleTapInContainerView(UIRelativePoint const& point, std::shared_ptr<OsViewController> const&, bool)
{
    auto peripheral = m_adornmentState.peripheralView.lock();
    if (!peripheral)
        return false;
    auto inPeripheral = converted(point, *peripheral);
    std::optional<std::string> hit;
    for (auto const& uuid : m_noteOrder) {
        auto note = m_notes.find(uuid);
        if (note != m_notes.end() && note->second.button && note->second.button->frame().contains(inPeripheral)) {
            hit = uuid;
            break;
        }
    }
    if (!hit)
        return false;
    auto record = fetchExistingAnnotation(*hit);
    if (!record)
        return false;
    m_logger.info("Presenting note ({}) from accessory", *hit);
    m_notes.at(*hit).button->sendActionsForControlEvents(OsControlEventTouchUpInside);
    m_highlightEditorController->presentNoteEditor(record, nullptr);
    return true;
}

std::shared_ptr<PLAnnotation> BookReaderAccessoryNotesController::fetchExistingAnnotation(std::string const& uuid) const
{
    auto provider = m_annotationProvider.lock();
    if (!provider) {
        m_logger.error("Missing annotation provider to fetch existing annotation");
        return nullptr;
    }
    auto context = provider->uiManagedObjectContext();
    if (!context)
        return nullptr;
    OsFetchRequest request("PLAnnotation");
    request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(uuid));
    request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
    OsResult<std::vector<std::shared_ptr<OsManagedObject>>> fetched = std::vector<std::shared_ptr<OsManagedObject>> {};
    context->performAndWait([&] { fetched = context->executeFetchRequest(request); });
    if (!fetched) {
        m_logger.error("Error: {} fetching annotation: {}", fetched.error().localizedDescription(), uuid);
        return nullptr;
    }
    if (fetched->empty()) {
        m_logger.error("Did not find matching annotation for uuid: {}", uuid);
        return nullptr;
    }
    if (fetched->size() > 1)
        m_logger.error("Fetched multiple ({}) annotations for uuid: {}", fetched->size(), uuid);
    return std::dynamic_pointer_cast<PLAnnotation>(fetched->front());
}
