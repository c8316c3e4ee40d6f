#include "PLNoteFullscreenEditorController.h"

#include "OsLabel.h"
#include "OsView.h"
#include "PLAnnotation.h"
#include "QXJTheme.h"

std::shared_ptr<PLNoteFullscreenEditorController> PLNoteFullscreenEditorController::create()
{
    auto editor = std::shared_ptr<PLNoteFullscreenEditorController>(new PLNoteFullscreenEditorController);
    editor->setModalPresentationStyle(OsModalPresentationStyle::FullScreen);
    return editor;
}

void PLNoteFullscreenEditorController::setAnnotation(std::shared_ptr<OsObject> annotation)
{
    m_annotation = std::move(annotation);
    m_noteText.clear();
    m_highlightedText.clear();
    if (auto record = std::dynamic_pointer_cast<PLAnnotation>(m_annotation)) {
        m_noteText = record->annotationNote().value_or("");
        m_highlightedText = record->annotationSelectedText().value_or("");
    }
    refresh();
}

void PLNoteFullscreenEditorController::setShouldDim(bool dim)
{
    m_shouldDim = dim;
    refresh();
}

void PLNoteFullscreenEditorController::setHighlightedTextFont(OsFont font)
{
    m_highlightedTextFont = std::move(font);
    refresh();
}

void PLNoteFullscreenEditorController::setTheme(std::shared_ptr<QXJTheme> theme)
{
    m_theme = std::move(theme);
    refresh();
}

void PLNoteFullscreenEditorController::setNoteText(std::string text)
{
    m_noteText = std::move(text);
    refresh();
    if (auto delegate = m_delegate.lock())
        delegate->editorControllerEditedAnnotationToText(*this, m_annotation, m_noteText);
}

void PLNoteFullscreenEditorController::chooseAnnotationTheme(std::shared_ptr<PLAnnotationTheme> const& theme)
{
    if (auto delegate = m_delegate.lock(); delegate && theme)
        delegate->editorControllerSetThemeForAnnotation(*this, theme, m_annotation);
}

void PLNoteFullscreenEditorController::deleteAnnotation()
{
    if (auto delegate = m_delegate.lock())
        delegate->editorControllerDeleteAnnotation(*this, m_annotation);
    hide();
}

void PLNoteFullscreenEditorController::showEditMenu()
{
    if (auto delegate = m_delegate.lock())
        delegate->editorControllerShowEditMenuForAnnotation(*this, m_annotation);
}

void PLNoteFullscreenEditorController::hide()
{
    if (m_hidden)
        return;
    auto self = sharedAs<PLNoteFullscreenEditorController>();
    auto finish = [self] {
        if (self->m_hidden)
            return;
        self->m_hidden = true;
        self->m_isEditing = false;
        if (auto delegate = self->m_delegate.lock())
            delegate->didHideAnnotationEditor(*self);
    };
    if (presentingViewController() && !isBeingDismissed())
        dismissViewController(true, finish);
    else
        finish();
}

void PLNoteFullscreenEditorController::loadView()
{
    auto view = OsView::create({ 0, 0, 600, 800 });
    m_highlightedTextLabel = OsLabel::create({}, { 24, 24, 552, 120 });
    m_highlightedTextLabel->setNumberOfLines(0);
    m_noteLabel = OsLabel::create({}, { 24, 160, 552, 600 });
    m_noteLabel->setNumberOfLines(0);
    view->addSubview(m_highlightedTextLabel);
    view->addSubview(m_noteLabel);
    setView(view);
    refresh();
}

void PLNoteFullscreenEditorController::viewWillAppear(bool)
{
    m_hidden = false;
    m_isEditing = m_editsOnLaunch;
    if (auto delegate = m_delegate.lock())
        delegate->willShowAnnotationEditor(*this);
}

void PLNoteFullscreenEditorController::viewDidDisappear(bool)
{
    // Dismissed by someone else (the reader closing): still reported once.
    if (!m_hidden) {
        m_hidden = true;
        m_isEditing = false;
        if (auto delegate = m_delegate.lock())
            delegate->didHideAnnotationEditor(*this);
    }
}

void PLNoteFullscreenEditorController::refresh()
{
    if (!m_highlightedTextLabel)
        return;
    auto theme = m_theme ? m_theme : QXJTheme::themeWithIdentifier(kQXJThemeIdentifierWhitePageTheme);
    auto background = theme->backgroundColor();
    if (m_shouldDim && !theme->isNight())
        background = OsColor::colorWithWhite(0.85);
    viewIfLoaded()->setBackgroundColor(background);
    m_highlightedTextLabel->setText(m_highlightedText);
    m_highlightedTextLabel->setFont(m_highlightedTextFont);
    m_highlightedTextLabel->setTextColor(theme->textColor());
    m_noteLabel->setText(m_noteText);
    m_noteLabel->setTextColor(theme->textColor());
}
