#pragma once

#include "BookContentAccessoryController.h"
#include "BookThemeEntity.h"
#include "NoteGlyphGeometry.h"
#include "OsAnyCancellable.h"
#include "OsButton.h"
#include "OsLog.h"
#include "OsObject.h"
#include "RelativeValue.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnnotationProviding;
class ArbitraryViewControllerPresenting;
class BookReaderHighlightEditorController;
class BookReaderLayoutProviding;
class HighlightAnnotationEntity;
class Paginating;
class PagePaginationEntity;
class PLAnnotation;
class PLAnnotationProvider;
class ReadingSettingsProviding;

// A note glyph: a button showing the highlight's colour marker.
class NoteButton : public OsButton {
public:
    static std::shared_ptr<NoteButton> create(OsRect frame = OsRectZero);
    std::shared_ptr<HighlightAnnotationEntity> const& annotation() const { return m_annotation; }
    void setAnnotation(std::shared_ptr<HighlightAnnotationEntity> annotation) { m_annotation = std::move(annotation); }
    // Redraws the marker for the theme's page.
    void updateTheme(std::optional<BookThemeEntity> const&);
    std::string className() const override { return "NoteButton"; }

private:
    explicit NoteButton(OsRect frame) : OsButton(frame) { }
    std::shared_ptr<HighlightAnnotationEntity> m_annotation;
};

// The note glyphs of one shown document: beside every highlight of the
// shown pages that carries a note, a marker in the margin, in reading order
// and stacked without overlap; a tap on one opens its note. Main thread only.
class BookReaderAccessoryNotesController : public OsObject, public BookContentAccessoryAdornmentControlling {
public:
    using Note = NoteGlyphNote;
    struct NoteHighlight {
        std::string annotationID;
        DocumentRelativeRect boundingRect;
        bool isEvenPage { false };
    };

    static std::shared_ptr<BookReaderAccessoryNotesController> create(int64_t documentOrdinal, std::shared_ptr<Paginating> const& paginatingService,
        std::shared_ptr<ReadingSettingsProviding> const& readingSettingsProvider, std::shared_ptr<AnnotationProviding> const& annotationProviderService,
        std::shared_ptr<PLAnnotationProvider> const& annotationProvider, std::shared_ptr<BookReaderLayoutProviding> const& readerLayoutController,
        std::shared_ptr<BookContentLayoutController> const& contentLayoutController, BookContentAdornmentState adornmentState,
        std::weak_ptr<ArbitraryViewControllerPresenting> arbitraryViewPresenter, std::weak_ptr<BookContentAccessoryAdornmentEventHandling> eventHandler);
    ~BookReaderAccessoryNotesController() override;

    BookContentAdornmentState const& adornmentState() const override { return m_adornmentState; }
    void setAdornmentState(BookContentAdornmentState) override;
    bool handleTapInContainerView(UIRelativePoint const&, std::shared_ptr<OsViewController> const&, bool isWithinContent) override;

    void updateNotes();
    void clearAllAdornments();
    std::shared_ptr<PLAnnotation> fetchExistingAnnotation(std::string const& uuid) const;
    // The note highlights of pages: one per highlight, on its lowest page.
    static std::vector<NoteHighlight> noteHighlights(std::vector<std::shared_ptr<PagePaginationEntity>> pages, int64_t startingPageOffset);

    std::vector<std::string> const& noteOrder() const { return m_noteOrder; }
    std::map<std::string, Note> const& notes() const { return m_notes; }
    std::shared_ptr<BookReaderHighlightEditorController> const& highlightEditorController() const { return m_highlightEditorController; }
    std::optional<BookThemeEntity> const& currentTheme() const { return m_currentTheme; }
    int64_t documentOrdinal() const { return m_documentOrdinal; }

    std::string className() const override { return "BookReaderAccessoryNotesController"; }

private:
    BookReaderAccessoryNotesController() = default;
    void applyTheme(BookThemeEntity const&);
    void addGlyph(OsView& container, std::shared_ptr<HighlightAnnotationEntity> const&, DocumentPaginationEntity const&,
        BookReaderLayoutProviding const&, BookContentLayoutProviding const&, bool isEvenPage, OsRect rect);
    void stackGlyphs(OsView& container, DocumentPaginationEntity const&);

    BookContentAdornmentState m_adornmentState;
    OsLog m_logger { "com.kestrane.Folira", "BookReaderAccessoryNotesController" };
    int64_t m_documentOrdinal { 0 };
    std::shared_ptr<BookReaderHighlightEditorController> m_highlightEditorController;
    std::weak_ptr<PLAnnotationProvider> m_annotationProvider;
    std::weak_ptr<Paginating> m_paginatingService;
    std::weak_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::weak_ptr<AnnotationProviding> m_annotationProviderService;
    std::weak_ptr<BookReaderLayoutProviding> m_readerLayoutController;
    std::weak_ptr<BookContentLayoutController> m_contentLayoutController;
    std::optional<BookThemeEntity> m_currentTheme;
    std::vector<std::string> m_noteOrder;
    std::map<std::string, Note> m_notes;
    std::vector<OsAnyCancellable> m_cancellables;
};
