#pragma once

#include "OsFont.h"
#include "OsViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OsLabel;
class PLNoteFullscreenEditorController;
class QXJTheme;

// A highlight colour chosen in an editor: the style number (1 green ... 6
// underline) and whether it underlines.
class PLAnnotationTheme : public OsObject {
public:
    static std::shared_ptr<PLAnnotationTheme> create(int64_t annotationStyle, bool isUnderline)
    {
        auto theme = std::shared_ptr<PLAnnotationTheme>(new PLAnnotationTheme);
        theme->m_annotationStyle = annotationStyle;
        theme->m_isUnderline = isUnderline;
        return theme;
    }
    int64_t annotationStyle() const { return m_annotationStyle; }
    bool isUnderline() const { return m_isUnderline; }
    std::string className() const override { return "PLAnnotationTheme"; }

private:
    PLAnnotationTheme() = default;
    int64_t m_annotationStyle { 3 };
    bool m_isUnderline { false };
};

// What the book-core annotation editors report to their owner. The
// annotation is whatever the editor was given (normally a PLAnnotation).
class PLAnnotationEditorDelegate {
public:
    virtual ~PLAnnotationEditorDelegate() = default;
    virtual void editorControllerDeleteAnnotation(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation) = 0;
    virtual void editorControllerShowEditMenuForAnnotation(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation) = 0;
    virtual void editorControllerEditNote(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation) = 0;
    virtual void editorControllerEditedAnnotationToText(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation,
        std::string const& text) = 0;
    virtual void willShowAnnotationEditor(PLNoteFullscreenEditorController&) = 0;
    virtual void didHideAnnotationEditor(PLNoteFullscreenEditorController&) = 0;
};

class PLHighlightColorEditorControllerDelegate : public PLAnnotationEditorDelegate {
public:
    virtual void editorControllerSetThemeForAnnotation(PLNoteFullscreenEditorController&, std::shared_ptr<PLAnnotationTheme> const&,
        std::shared_ptr<OsObject> const& annotation) = 0;
};

// The full-screen note editor: the highlighted text above the note, which
// the user writes or edits; a colour row restyles the highlight. It reports
// every change to its delegate and tells it when it has hidden.
class PLNoteFullscreenEditorController : public OsViewController {
public:
    static std::shared_ptr<PLNoteFullscreenEditorController> create();

    std::shared_ptr<OsObject> annotation() const { return m_annotation; }
    void setAnnotation(std::shared_ptr<OsObject> annotation);
    std::shared_ptr<PLHighlightColorEditorControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PLHighlightColorEditorControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    bool editsOnLaunch() const { return m_editsOnLaunch; }
    void setEditsOnLaunch(bool value) { m_editsOnLaunch = value; }
    bool shouldDim() const { return m_shouldDim; }
    void setShouldDim(bool);
    std::optional<OsFont> const& highlightedTextFont() const { return m_highlightedTextFont; }
    void setHighlightedTextFont(OsFont);
    std::shared_ptr<QXJTheme> theme() const { return m_theme; }
    void setTheme(std::shared_ptr<QXJTheme>);
    // Whether the note is being edited (the keyboard is up).
    bool isEditing() const { return m_isEditing; }
    std::string const& noteText() const { return m_noteText; }

    // What the user does in the editor.
    void setNoteText(std::string text);
    void chooseAnnotationTheme(std::shared_ptr<PLAnnotationTheme> const&);
    void deleteAnnotation();
    void showEditMenu();
    // Closes the editor; the delegate hears that it hid once it is gone.
    void hide();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    std::string className() const override { return "PLNoteFullscreenEditorController"; }

private:
    PLNoteFullscreenEditorController() = default;
    void refresh();

    std::shared_ptr<OsObject> m_annotation;
    std::weak_ptr<PLHighlightColorEditorControllerDelegate> m_delegate;
    bool m_editsOnLaunch { false };
    bool m_shouldDim { false };
    bool m_isEditing { false };
    bool m_hidden { false };
    std::optional<OsFont> m_highlightedTextFont;
    std::shared_ptr<QXJTheme> m_theme;
    std::string m_noteText;
    std::string m_highlightedText;
    std::shared_ptr<OsLabel> m_highlightedTextLabel;
    std::shared_ptr<OsLabel> m_noteLabel;
};
