#include "ContentSheets.h"

#include "ActionMenuStateProviding.h"

namespace {
OsLog const& bookReaderViewLog()
{
    static OsLog log("com.kestrane.Folira", "Folira/BookReaderView");
    return log;
}
}

void logIsNotNilMisuse()
{
    bookReaderViewLog().error("`isNotNil` can only be _set_ to `false`");
}

BookReaderOverlayBindings::BookReaderOverlayBindings(OsDeclBinding<std::optional<BookReaderOverlay>> overlay,
    std::weak_ptr<ActionMenuStateProviding> actionMenuState)
    : m_overlay(std::move(overlay))
    , m_actionMenuState(std::move(actionMenuState))
{
}

OsDeclBinding<bool> BookReaderOverlayBindings::isReadingSettingsPresented() const
{
    auto overlay = m_overlay;
    auto menu = m_actionMenuState;
    return OsDeclBinding<bool>([overlay] { return overlay.value() && overlay.value()->isReadingSettings(); },
        [overlay, menu](bool presented) {
            if (presented) {
                overlay.set(BookReaderOverlay::readingSettings());
                return;
            }
            if (auto state = menu.lock())
                state->setIsHalfSheetPresentationOpen(false);
            overlay.set(std::nullopt);
        });
}

OsDeclBinding<std::optional<BookReaderOverlay::Sheet>> BookReaderOverlayBindings::presentedSheetType() const
{
    auto overlay = m_overlay;
    auto menu = m_actionMenuState;
    return OsDeclBinding<std::optional<BookReaderOverlay::Sheet>>(
        [overlay]() -> std::optional<BookReaderOverlay::Sheet> {
            auto value = overlay.value();
            return value ? value->presentedSheet() : std::nullopt;
        },
        [overlay, menu](std::optional<BookReaderOverlay::Sheet> sheet) {
            if (sheet) {
                overlay.set(BookReaderOverlay::sheet(*sheet));
                return;
            }
            if (auto state = menu.lock())
                state->setIsModalPresentationOpen(false);
            overlay.set(std::nullopt);
        });
}

OsDeclBinding<BookmarkNotesContentType> BookReaderOverlayBindings::bookmarkNotesContentTypeBinding() const
{
    auto overlay = m_overlay;
    return OsDeclBinding<BookmarkNotesContentType>(
        [overlay] {
            auto value = overlay.value();
            auto sheet = value ? value->presentedSheet() : std::nullopt;
            if (auto type = sheet ? sheet->bookmarkNotesContentType() : std::nullopt)
                return *type;
            bookReaderViewLog().error("`bookmarkNotesContentTypeBinding` read while overlay is {}", OsPrivate(descriptionOf(value)));
            return BookmarkNotesContentType::bookmarks;
        },
        [overlay](BookmarkNotesContentType type) {
            auto value = overlay.value();
            auto sheet = value ? value->presentedSheet() : std::nullopt;
            if (sheet && sheet->isBookmarkNotes()) {
                overlay.set(BookReaderOverlay::sheet(BookReaderOverlay::Sheet::bookmarkNotes(type)));
                return;
            }
            bookReaderViewLog().error("`bookmarkNotesContentTypeBinding` set to {} while overlay is {}", OsPrivate(descriptionOf(type)),
                OsPrivate(descriptionOf(value)));
        });
}

void BookReaderOverlayBindings::dismissReadingSettings() const
{
    if (auto state = m_actionMenuState.lock())
        state->setIsHalfSheetPresentationOpen(false);
    m_overlay.set(std::nullopt);
}

bool ContentSheetModifier::drawsOwnBackground(BookReaderOverlay::Sheet const& sheet)
{
    return std::holds_alternative<BookReaderOverlay::Sheet::Share>(sheet.kind);
}

OsDeclView ContentSheetModifier::sheetContent() const
{
    auto sheet = bindings.presentedSheetType().value();
    if (!sheet || !screens)
        return OsDeclEmpty();
    OsDeclView screen;
    if (std::holds_alternative<BookReaderOverlay::Sheet::Search>(sheet->kind))
        screen = screens->searchScreen();
    else if (std::holds_alternative<BookReaderOverlay::Sheet::Share>(sheet->kind))
        screen = screens->shareScreen();
    else if (std::holds_alternative<BookReaderOverlay::Sheet::TOC>(sheet->kind))
        screen = screens->tableOfContentsScreen();
    else
        screen = screens->bookmarkNotesScreen(bindings.bookmarkNotesContentTypeBinding());
    if (!drawsOwnBackground(*sheet))
        screen = screen.background(OsColor::clearColor());
    if (themeColorScheme)
        screen = screen.environment(OsDeclEnvColorScheme, themeColorScheme());
    return screen;
}

OsDeclView ContentSheetModifier::apply(OsDeclView content) const
{
    auto modifier = *this;
    return OsDeclSheet(std::move(content), isNotNil(bindings.presentedSheetType()), { OsDeclDetent::large() },
        [modifier] { return modifier.sheetContent(); });
}
