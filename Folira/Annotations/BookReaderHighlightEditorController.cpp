#include "BookReaderHighlightEditorController.h"

#include "AnnotationProviderService.h"
#include "AnnotationProviding.h"
#include "AnnotationStyleNumbers.h"
#include "BookContentAccessoryController.h"
#include "BookContentRouter.h"
#include "ColorAnalyzer.h"
#include "HighlightPaginationEntity.h"
#include "OsBundle.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContext.h"
#include "OsMenu.h"
#include "OsSortDescriptor.h"
#include "OsView.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "QXJTheme.h"
#include "RDEpubCFILocation.h"

namespace BookReaderHighlightEditorControllerDetail {

std::string editorText(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "", "");
}

constexpr char const* nonAnnotationMessage = "Error: highlightEditorController passing a non PLAnnotation class";

}

using namespace BookReaderHighlightEditorControllerDetail;

std::shared_ptr<HighlightMenuIdentifier> HighlightMenuIdentifier::create(std::shared_ptr<HighlightPaginationEntity> highlight,
    std::shared_ptr<OsView> view, OsRect rect)
{
    auto identifier = std::shared_ptr<HighlightMenuIdentifier>(new HighlightMenuIdentifier);
    identifier->m_highlight = std::move(highlight);
    identifier->m_view = view;
    identifier->m_rect = rect;
    return identifier;
}

std::shared_ptr<HighlightMenuElementLiaison> HighlightMenuElementLiaison::create(std::shared_ptr<AnnotationProviding> service)
{
    auto liaison = std::shared_ptr<HighlightMenuElementLiaison>(new HighlightMenuElementLiaison);
    liaison->m_annotationProviderService = std::move(service);
    return liaison;
}

void HighlightMenuElementLiaison::createHighlightForSelectionWithCurrentTheme(std::function<void(std::optional<std::string>)> completion)
{
    if (completion)
        completion(std::nullopt);
}

void HighlightMenuElementLiaison::setStyleOfExistingHighlight(std::string const& annotationUUID, AnnotationStyle style)
{
    if (!m_annotationProviderService)
        return;
    m_annotationProviderService->changeAnnotationStyle(annotationUUID, style);
    m_annotationProviderService->updateDefaultHighlight(style);
}

std::shared_ptr<BookReaderHighlightEditorController> BookReaderHighlightEditorController::create(std::weak_ptr<PLAnnotationProvider> annotationProvider,
    std::shared_ptr<AnnotationProviding> const& annotationProviderService, std::weak_ptr<ArbitraryViewControllerPresenting> arbitraryViewPresenter,
    std::weak_ptr<BookContentAccessoryAdornmentEventHandling> eventHandler, OsLog log)
{
    auto controller = std::shared_ptr<BookReaderHighlightEditorController>(new BookReaderHighlightEditorController);
    controller->m_annotationProvider = std::move(annotationProvider);
    controller->m_annotationProviderService = annotationProviderService;
    controller->m_arbitraryViewPresenter = std::move(arbitraryViewPresenter);
    controller->m_eventHandler = std::move(eventHandler);
    controller->m_log = std::move(log);
    controller->m_highlightMenuElementLiaison = HighlightMenuElementLiaison::create(annotationProviderService);
    return controller;
}

void BookReaderHighlightEditorController::presentHighlightMenu(std::shared_ptr<HighlightPaginationEntity> const& highlight,
    std::shared_ptr<OsView> const& view, OsRect rect)
{
    if (!view)
        return;
    // One highlight menu per view at a time.
    for (auto const& interaction : view->interactions()) {
        if (std::dynamic_pointer_cast<OsEditMenuInteraction>(interaction))
            return;
    }
    auto interaction = OsEditMenuInteraction::create(sharedAs<BookReaderHighlightEditorController>());
    view->addInteraction(interaction);
    auto identifier = HighlightMenuIdentifier::create(highlight, view, rect);
    auto configuration = OsEditMenuConfiguration::configurationWithIdentifier(identifier, OsPoint { rect.midX(), rect.origin.y });
    interaction->presentEditMenuWithConfiguration(configuration);
}

std::optional<std::shared_ptr<OsMenu>> BookReaderHighlightEditorController::editMenuInteractionMenuForConfiguration(OsEditMenuInteraction&,
    OsEditMenuConfiguration& configuration, std::vector<std::shared_ptr<OsMenuElement>> const&)
{
    auto const* held = std::any_cast<std::shared_ptr<HighlightMenuIdentifier>>(&configuration.identifier());
    auto identifier = held ? *held : nullptr;
    auto eventHandler = m_eventHandler.lock();
    auto service = m_annotationProviderService.lock();
    if (!identifier || !identifier->highlight() || !eventHandler || !service)
        return std::shared_ptr<OsMenu>();
    auto highlight = identifier->highlight();
    std::weak_ptr<BookContentAccessoryAdornmentEventHandling> weakHandler = eventHandler;
    auto handlerAction = [&](std::string const& key, std::string const& image, std::function<void(BookContentAccessoryAdornmentEventHandling&)> run) {
        return OsAction::create(editorText(key), image, {}, [weakHandler, run](OsAction&) {
            if (auto handler = weakHandler.lock())
                run(*handler);
        });
    };
    std::vector<std::shared_ptr<OsMenuElement>> children;
    if (eventHandler->canCopy(*highlight))
        children.push_back(handlerAction("Copy", "doc.on.doc", [highlight](auto& handler) { handler.copy(*highlight); }));
    std::shared_ptr<OsMenuElement> chooser;
    if (auto concrete = std::dynamic_pointer_cast<AnnotationProviderService>(service))
        chooser = concrete->createHighlightMenuElement(highlight->annotationUUID(), identifier->view(), identifier->rect(), m_highlightMenuElementLiaison);
    if (chooser)
        children.push_back(chooser);
    auto remove = handlerAction("Remove", "trash", [highlight](auto& handler) { handler.remove(*highlight); });
    remove->setAttributes(OsMenuElementAttributeDestructive);
    children.push_back(remove);
    std::weak_ptr<BookReaderHighlightEditorController> weakSelf = sharedAs<BookReaderHighlightEditorController>();
    auto uuid = highlight->annotationUUID();
    children.push_back(OsAction::create(editorText("Add Note"), "note.text", {}, [weakSelf, uuid](OsAction&) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto record = self->fetchAnnotation(uuid))
            self->presentNoteEditor(record, nullptr);
    }));
    if (eventHandler->canLookup(*highlight))
        children.push_back(handlerAction("Look Up", "magnifyingglass.circle", [highlight](auto& handler) { handler.lookUp(*highlight); }));
    if (eventHandler->canTranslate(*highlight))
        children.push_back(handlerAction("Translate", "translate", [highlight](auto& handler) { handler.translate(*highlight); }));
    children.push_back(handlerAction("Search", "doc.text.magnifyingglass", [highlight](auto& handler) { handler.search(*highlight); }));
    if (eventHandler->canShareHighlight())
        children.push_back(handlerAction("Share", "square.and.arrow.up", [highlight](auto& handler) { handler.share(*highlight); }));
    auto menu = OsMenu::create({}, {}, {}, 0, std::move(children));
    menu->setPreferredElementSize(OsMenuElementSize::Large);
    return menu;
}

void BookReaderHighlightEditorController::editMenuInteractionWillDismissMenuForConfiguration(OsEditMenuInteraction& interaction,
    OsEditMenuConfiguration&, OsEditMenuInteractionAnimating&)
{
    if (auto view = interaction.view())
        view->removeInteraction(interaction.sharedAs<OsEditMenuInteraction>());
}

std::shared_ptr<PLAnnotation> BookReaderHighlightEditorController::fetchAnnotation(std::string const& uuid) const
{
    auto provider = m_annotationProvider.lock();
    if (!provider)
        return nullptr;
    auto context = provider->uiManagedObjectContext();
    if (!context)
        return nullptr;
    OsFetchRequest request("PLAnnotation");
    request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(uuid));
    request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
    OsResult<std::vector<std::shared_ptr<OsManagedObject>>> fetched = std::vector<std::shared_ptr<OsManagedObject>> {};
    context->performAndWait([&] { fetched = context->executeFetchRequest(request); });
    if (!fetched) {
        m_log.error("Error: {} fetching annotation:{}", fetched.error().localizedDescription(), uuid);
        m_log.error(unableToFindAnnotationMessage);
        return nullptr;
    }
    if (fetched->size() > 1)
        m_log.error("More than one global annotation provided while fetching annotation:{}", uuid);
    if (fetched->empty()) {
        m_log.error(unableToFindAnnotationMessage);
        return nullptr;
    }
    return std::dynamic_pointer_cast<PLAnnotation>(fetched->front());
}

void BookReaderHighlightEditorController::showNoteEditor(std::string const& annotationUUID)
{
    if (auto record = fetchAnnotation(annotationUUID))
        presentNoteEditor(record, nullptr);
    else
        m_log.error("Unable to present note editor - no annotation");
}

void BookReaderHighlightEditorController::presentNoteEditor(std::shared_ptr<PLAnnotation> const& annotation, std::function<void()> didDismiss)
{
    auto note = annotation ? annotation->annotationNote() : std::nullopt;
    bool editsOnLaunch = !note || note->empty();
    m_didDismissNoteEditor = std::move(didDismiss);
    auto editor = PLNoteFullscreenEditorController::create();
    editor->setAnnotation(annotation);
    editor->setDelegate(sharedAs<BookReaderHighlightEditorController>());
    editor->setEditsOnLaunch(editsOnLaunch);
    m_noteEditor = editor;
    applyCurrentThemeToNoteEditor();
    if (auto presenter = m_arbitraryViewPresenter.lock())
        presenter->present(editor, nullptr);
}

void BookReaderHighlightEditorController::applyCurrentThemeToNoteEditor()
{
    if (!m_currentTheme || !m_noteEditor)
        return;
    auto const& theme = *m_currentTheme;
    ColorAnalyzer analyzer;
    auto themeClass = analyzer.getTheme(theme.backgroundColor, theme.title);
    bool classic = themeClass == Themes::white || themeClass == Themes::gray || themeClass == Themes::sepia || themeClass == Themes::night;
    bool dims = classic ? (themeClass == Themes::gray || themeClass == Themes::night) : theme.hasDarkBackground;
    m_noteEditor->setShouldDim(dims);
    std::optional<OsFont> font;
    if (!theme.fontFamily.empty())
        font = OsFont::fontWithName(theme.fontFamily, 16);
    m_noteEditor->setHighlightedTextFont(font.value_or(OsFont::systemFontOfSize(12)));
    bool night = classic ? themeClass == Themes::night : theme.hasDarkBackground;
    m_noteEditor->setTheme(QXJTheme::themeWithIdentifier(night ? kQXJThemeIdentifierNightPageTheme : kQXJThemeIdentifierWhitePageTheme));
}

void BookReaderHighlightEditorController::saveUIContext(std::string const& annotationUUID)
{
    auto provider = m_annotationProvider.lock();
    auto context = provider ? provider->uiManagedObjectContext() : nullptr;
    if (!context)
        return;
    OsStatus saved;
    context->performAndWait([&] { saved = context->save(); });
    if (!saved)
        m_log.error("Error: {} saving annotation:{}", saved.error().localizedDescription(), annotationUUID);
}

void BookReaderHighlightEditorController::editorControllerSetThemeForAnnotation(PLNoteFullscreenEditorController&,
    std::shared_ptr<PLAnnotationTheme> const& theme, std::shared_ptr<OsObject> const& annotation)
{
    auto record = std::dynamic_pointer_cast<PLAnnotation>(annotation);
    if (!record || !theme) {
        m_log.error(nonAnnotationMessage);
        return;
    }
    record->setAnnotationStyle(theme->annotationStyle());
    record->setAnnotationIsUnderline(theme->isUnderline());
    auto provider = m_annotationProvider.lock();
    auto context = provider ? provider->uiManagedObjectContext() : nullptr;
    bool savedOrSkipped = true;
    if (context) {
        OsStatus saved;
        context->performAndWait([&] { saved = context->save(); });
        if (!saved) {
            savedOrSkipped = false;
            m_log.error("Error: {} saving annotation:{}", saved.error().localizedDescription(), record->annotationUuid());
        }
    }
    // The default follows only a colour that was kept.
    if (!savedOrSkipped)
        return;
    if (auto service = m_annotationProviderService.lock())
        service->updateDefaultHighlight(normalizedStyle(*record));
}

void BookReaderHighlightEditorController::editorControllerDeleteAnnotation(PLNoteFullscreenEditorController&,
    std::shared_ptr<OsObject> const& annotation)
{
    auto record = std::dynamic_pointer_cast<PLAnnotation>(annotation);
    if (!record)
        return;
    if (auto service = m_annotationProviderService.lock())
        service->deleteAnnotationsWithUUIDs({ record->annotationUuid() });
}

void BookReaderHighlightEditorController::editorControllerShowEditMenuForAnnotation(PLNoteFullscreenEditorController&,
    std::shared_ptr<OsObject> const& annotation)
{
    auto record = std::dynamic_pointer_cast<PLAnnotation>(annotation);
    auto cfi = record ? record->annotationLocation() : std::nullopt;
    std::shared_ptr<RDEpubCFILocation> location;
    if (cfi) {
        if (auto parsed = RDEpubCFILocation::createWithCFIString(*cfi))
            location = *parsed;
    }
    if (!location) {
        m_log.error("Failed to show edit menu, nil CFI for annotation");
        return;
    }
    if (auto handler = m_eventHandler.lock())
        handler->showEditMenuForLocation(location->cfiString());
}

void BookReaderHighlightEditorController::editorControllerEditNote(PLNoteFullscreenEditorController&, std::shared_ptr<OsObject> const& annotation)
{
    presentNoteEditor(std::dynamic_pointer_cast<PLAnnotation>(annotation), nullptr);
}

void BookReaderHighlightEditorController::editorControllerEditedAnnotationToText(PLNoteFullscreenEditorController&,
    std::shared_ptr<OsObject> const& annotation, std::string const& text)
{
    auto record = std::dynamic_pointer_cast<PLAnnotation>(annotation);
    if (!record) {
        m_log.error(nonAnnotationMessage);
        return;
    }
    record->setAnnotationNote(text);
    auto context = record->managedObjectContext();
    if (!context)
        return;
    // A note of a record not saved yet is kept with it until its editor hides.
    if (record->isInserted())
        return;
    OsStatus saved;
    context->performAndWait([&] { saved = context->save(); });
    if (!saved)
        m_log.error("Error saving note changes {}", saved.error().localizedDescription());
}

void BookReaderHighlightEditorController::didHideAnnotationEditor(PLNoteFullscreenEditorController& editor)
{
    if (auto record = std::dynamic_pointer_cast<PLAnnotation>(editor.annotation())) {
        auto note = record->annotationNote();
        bool empty = !note || note->empty();
        if (record->isInserted() && empty) {
            // A note that was never written leaves nothing behind: the
            // unsaved record goes from its own context, so no later save of
            // that context stores it.
            if (auto context = record->managedObjectContext())
                context->performAndWait([&] { context->deleteObject(record); });
            if (auto service = m_annotationProviderService.lock())
                service->deleteAnnotationsWithUUIDs({ record->annotationUuid() });
        } else {
            saveUIContext(record->annotationUuid());
        }
    }
    if (m_noteEditor.get() == &editor)
        m_noteEditor.reset();
    if (auto callback = std::exchange(m_didDismissNoteEditor, nullptr))
        callback();
}
