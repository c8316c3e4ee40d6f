#pragma once

#include "BookContentAccessoryController.h"
#include "BookThemeEntity.h"
#include "HighlightAnnotationEntity.h"
#include "OsAnyCancellable.h"
#include "OsGeometry.h"
#include "OsLog.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnnotationProviding;
class ArbitraryViewControllerPresenting;
class BookReaderHighlightEditorController;
class DocumentPaginationEntity;
class OsView;
class Paginating;
class PLAnnotationProvider;
class PLHighlight;
class PLHighlightRenderingController;
class ReadingSettingsProviding;

// Draws the user's highlights of one shown document over its text through
// the book-core renderer, in the reading theme's page style, together with
// the content's transient selections; answers hit tests and taps on them,
// keeps the provisional highlight that follows a finger and the temporary
// one of a note being written, and finds the stored highlights a new range
// overlaps. A burst of pagination, highlight and bounds changes gives one
// redraw. Main thread only.
class BookReaderAccessoryHighlightsController : public OsObject, public BookContentHighlightAdornmentControlling {
public:
    struct InteractiveHighlight {
        std::shared_ptr<HighlightAnnotationEntity> annotation;
        OsPoint startPoint;
    };

    static std::shared_ptr<BookReaderAccessoryHighlightsController> create(int64_t documentOrdinal, std::shared_ptr<Paginating> const& paginatingService,
        std::shared_ptr<ReadingSettingsProviding> const& readingSettingsProvider, std::shared_ptr<AnnotationProviding> const& annotationProviderService,
        std::shared_ptr<PLAnnotationProvider> const& annotationProvider, std::shared_ptr<BookContentLayoutController> const& contentLayoutController,
        BookContentAdornmentState adornmentState, std::weak_ptr<ArbitraryViewControllerPresenting> arbitraryViewPresenter,
        std::weak_ptr<BookContentAccessoryAdornmentEventHandling> eventHandler);
    ~BookReaderAccessoryHighlightsController() override;

    static std::string const& noteHighlightUUID();
    static std::string const& interactiveHighlightUUID();
    static OsLog const& logger();

    // BookContentAccessoryAdornmentControlling.
    BookContentAdornmentState const& adornmentState() const override { return m_adornmentState; }
    void setAdornmentState(BookContentAdornmentState) override;
    bool handleTapInContainerView(UIRelativePoint const&, std::shared_ptr<OsViewController> const&, bool isWithinContent) override;

    // BookContentHighlightsControlling.
    void showHighlightMenu(std::string const& annotationUUID, std::shared_ptr<OsWebView> const&, std::shared_ptr<OsViewController> const&) override;
    void showNoteEditorWith(std::string const& cfi, std::string const& selectedText, std::string const& representativeText,
        std::vector<OsRect> const& rects) override;
    void showNoteEditor(std::string const& annotationUUID) override;
    std::optional<std::string> annotationUUIDIntersecting(OsTouch const&) const override;
    std::optional<std::string> annotationUUIDIntersecting(OsPoint) const override;
    BookContentAccessoryAdornmentOverlap consolidateAnnotations(std::string const& selectionCFI) override;
    bool isShowingInteractiveHighlight() const override { return m_interactiveHighlight.has_value(); }
    void updateInteractiveHighlight(std::string const& cfi, std::vector<OsRect> const& rects, OsPoint point) override;
    void removeInteractiveHighlight() override;
    std::shared_ptr<HighlightPaginationEntity> highlightPaginationEntity(std::string const& annotationUUID) const override;

    // The new note's identifier, or none (the engine's protocol answers nothing).
    std::optional<std::string> showNoteEditorForNewNote(std::string const& cfi, std::string const& selectedText,
        std::string const& representativeText, std::vector<OsRect> const& rects);
    // The edit menu in a given view.
    void showEditMenu(std::string const& annotationUUID, std::shared_ptr<OsView> const& view);

    void updateHighlights();
    void clearAllAdornments();
    void addHighlightLines(std::vector<OsRect> const& rects, PLHighlight& highlight);
    void attachHighlightLayers(OsView& view);

    int64_t documentOrdinal() const { return m_documentOrdinal; }
    std::shared_ptr<PLHighlightRenderingController> const& highlightRenderingController() const { return m_highlightRenderingController; }
    std::shared_ptr<BookReaderHighlightEditorController> const& highlightEditorController() const { return m_highlightEditorController; }
    std::vector<std::shared_ptr<HighlightPaginationEntity>> const& currentHighlights() const { return m_currentHighlights; }
    std::optional<BookThemeEntity> const& currentTheme() const { return m_currentTheme; }
    std::optional<InteractiveHighlight> const& interactiveHighlight() const { return m_interactiveHighlight; }
    std::optional<double> currentUnderlinePercent() const { return m_currentUnderlinePercent; }

    std::string className() const override { return "BookReaderAccessoryHighlightsController"; }

private:
    BookReaderAccessoryHighlightsController() = default;
    void applyTheme(BookThemeEntity const&);
    std::shared_ptr<DocumentPaginationEntity> documentPaginationEntity() const;
    std::shared_ptr<PLHighlight> drawnHighlight(std::shared_ptr<HighlightAnnotationEntity> const&, DocumentPaginationEntity const&) const;
    std::shared_ptr<PLHighlight> highlightForReference(std::shared_ptr<HighlightPaginationEntity> const&, DocumentPaginationEntity const&);
    double underlinePercent();

    BookContentAdornmentState m_adornmentState;
    int64_t m_documentOrdinal { 0 };
    std::shared_ptr<PLHighlightRenderingController> m_highlightRenderingController;
    std::shared_ptr<BookReaderHighlightEditorController> m_highlightEditorController;
    std::weak_ptr<PLAnnotationProvider> m_annotationProvider;
    std::weak_ptr<Paginating> m_paginatingService;
    std::weak_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::weak_ptr<AnnotationProviding> m_annotationProviderService;
    std::weak_ptr<BookContentLayoutController> m_contentLayoutController;
    std::optional<BookThemeEntity> m_currentTheme;
    std::optional<double> m_currentUnderlinePercent;
    std::vector<std::shared_ptr<HighlightPaginationEntity>> m_currentHighlights;
    std::optional<InteractiveHighlight> m_interactiveHighlight;
    std::vector<OsAnyCancellable> m_cancellables;
};
