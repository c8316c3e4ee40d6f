#pragma once

#include "AnnotationProvidingHighlightMenuElementDelegate.h"
#include "BookThemeEntity.h"
#include "OsEditMenuInteraction.h"
#include "OsGeometry.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsUUID.h"
#include "PLNoteFullscreenEditorController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class AnnotationProviding;
class ArbitraryViewControllerPresenting;
class BookContentAccessoryAdornmentEventHandling;
class HighlightPaginationEntity;
class OsView;
class PLAnnotation;
class PLAnnotationProvider;

// One presentation of a highlight's edit menu: equal only to itself.
class HighlightMenuIdentifier : public OsObject {
public:
    static std::shared_ptr<HighlightMenuIdentifier> create(std::shared_ptr<HighlightPaginationEntity> highlight, std::shared_ptr<OsView> view,
        OsRect rect);
    std::shared_ptr<HighlightPaginationEntity> const& highlight() const { return m_highlight; }
    std::shared_ptr<OsView> view() const { return m_view.lock(); }
    OsRect rect() const { return m_rect; }
    OsUUID const& uuid() const { return m_uuid; }
    bool operator==(HighlightMenuIdentifier const& other) const { return m_uuid == other.m_uuid; }
    size_t hash() const { return std::hash<std::string> {}(m_uuid.uuidString()); }
    std::string className() const override { return "HighlightMenuIdentifier"; }

private:
    HighlightMenuIdentifier() = default;
    std::shared_ptr<HighlightPaginationEntity> m_highlight;
    // The menu's view owns the interaction that holds this identifier.
    std::weak_ptr<OsView> m_view;
    OsRect m_rect;
    OsUUID m_uuid { OsUUID::random() };
};

// Receives the colour chooser's choices for an existing highlight and
// passes them to the annotation service: the new style, which also becomes
// the default for new highlights.
class HighlightMenuElementLiaison : public OsObject, public AnnotationProvidingHighlightMenuElementDelegate {
public:
    static std::shared_ptr<HighlightMenuElementLiaison> create(std::shared_ptr<AnnotationProviding> service);
    std::shared_ptr<AnnotationProviding> const& annotationProviderService() const { return m_annotationProviderService; }
    void createHighlightForSelection(AnnotationStyle) override { }
    void createHighlightForSelectionWithCurrentTheme(std::function<void(std::optional<std::string>)> completion) override;
    void setStyleOfExistingHighlight(std::string const& annotationUUID, AnnotationStyle) override;
    std::string className() const override { return "HighlightMenuElementLiaison"; }

private:
    HighlightMenuElementLiaison() = default;
    std::shared_ptr<AnnotationProviding> m_annotationProviderService;
};

// The highlight menu and the note editor of one shown document: presents
// the edit menu over a tapped highlight and builds its actions, fetches the
// record behind a highlight, presents and themes the note editor and
// answers the editors' reports (restyle, delete, note text, hide). Main
// thread only.
class BookReaderHighlightEditorController : public OsObject,
                                            public PLHighlightColorEditorControllerDelegate,
                                            public OsEditMenuInteractionDelegate {
public:
    static std::shared_ptr<BookReaderHighlightEditorController> create(std::weak_ptr<PLAnnotationProvider> annotationProvider,
        std::shared_ptr<AnnotationProviding> const& annotationProviderService, std::weak_ptr<ArbitraryViewControllerPresenting> arbitraryViewPresenter,
        std::weak_ptr<BookContentAccessoryAdornmentEventHandling> eventHandler, OsLog log);

    std::optional<BookThemeEntity> const& currentTheme() const { return m_currentTheme; }
    void setCurrentTheme(std::optional<BookThemeEntity> theme) { m_currentTheme = std::move(theme); }
    std::shared_ptr<PLNoteFullscreenEditorController> const& noteEditor() const { return m_noteEditor; }
    std::shared_ptr<HighlightMenuElementLiaison> const& highlightMenuElementLiaison() const { return m_highlightMenuElementLiaison; }

    void presentHighlightMenu(std::shared_ptr<HighlightPaginationEntity> const& highlight, std::shared_ptr<OsView> const& view, OsRect rect);
    std::shared_ptr<PLAnnotation> fetchAnnotation(std::string const& uuid) const;
    void showNoteEditor(std::string const& annotationUUID);
    void presentNoteEditor(std::shared_ptr<PLAnnotation> const& annotation, std::function<void()> didDismiss);
    void applyCurrentThemeToNoteEditor();

    // The editors' reports.
    void editorControllerSetThemeForAnnotation(PLNoteFullscreenEditorController&, std::shared_ptr<PLAnnotationTheme> const&,
        std::shared_ptr<OsObject> const& annotation) override;
    void editorControllerDeleteAnnotation(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation) override;
    void editorControllerShowEditMenuForAnnotation(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation) override;
    void editorControllerEditNote(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation) override;
    void editorControllerEditedAnnotationToText(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation,
        std::string const& text) override;
    void willShowAnnotationEditor(PLNoteFullscreenEditorController&) override { }
    void didHideAnnotationEditor(PLNoteFullscreenEditorController&) override;

    // The edit menu.
    std::optional<std::shared_ptr<OsMenu>> editMenuInteractionMenuForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration&,
        std::vector<std::shared_ptr<OsMenuElement>> const& suggestedActions) override;
    void editMenuInteractionWillDismissMenuForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration&, OsEditMenuInteractionAnimating&) override;

    std::string className() const override { return "BookReaderHighlightEditorController"; }

    static constexpr char const* unableToFindAnnotationMessage
        = "Error: Unable to find selected annotation for highlight.  Unable to present color editor.";

private:
    BookReaderHighlightEditorController() = default;
    void saveUIContext(std::string const& annotationUUID);

    std::weak_ptr<PLAnnotationProvider> m_annotationProvider;
    std::weak_ptr<AnnotationProviding> m_annotationProviderService;
    std::weak_ptr<ArbitraryViewControllerPresenting> m_arbitraryViewPresenter;
    std::weak_ptr<BookContentAccessoryAdornmentEventHandling> m_eventHandler;
    std::optional<BookThemeEntity> m_currentTheme;
    std::shared_ptr<PLNoteFullscreenEditorController> m_noteEditor;
    OsLog m_log { "com.kestrane.Folira", "BookReaderHighlightEditorController" };
    std::function<void()> m_didDismissNoteEditor;
    std::shared_ptr<HighlightMenuElementLiaison> m_highlightMenuElementLiaison;
};
