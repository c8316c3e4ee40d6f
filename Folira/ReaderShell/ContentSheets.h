#pragma once

#include "BookReaderOverlay.h"
#include "OsDeclView.h"
#include "OsLog.h"

#include <functional>
#include <memory>
#include <optional>

class ActionMenuStateProviding;

// A read-write view of an optional value: true while it holds one. Writing
// false clears it; writing true is refused and logged.
template<class T> OsDeclBinding<bool> isNotNil(OsDeclBinding<std::optional<T>> binding);
void logIsNotNilMisuse();

// The bindings through which the reader's views show and dismiss the one
// overlay the view model publishes; dismissals also clear the action menu's
// presentation flags.
class BookReaderOverlayBindings {
public:
    BookReaderOverlayBindings(OsDeclBinding<std::optional<BookReaderOverlay>> overlay, std::weak_ptr<ActionMenuStateProviding> actionMenuState);

    OsDeclBinding<bool> isReadingSettingsPresented() const;
    OsDeclBinding<std::optional<BookReaderOverlay::Sheet>> presentedSheetType() const;
    // The bookmarks-and-notes tab; reads and writes outside that sheet are
    // logged and answered with bookmarks, or ignored.
    OsDeclBinding<BookmarkNotesContentType> bookmarkNotesContentTypeBinding() const;
    void dismissReadingSettings() const;

private:
    OsDeclBinding<std::optional<BookReaderOverlay>> m_overlay;
    std::weak_ptr<ActionMenuStateProviding> m_actionMenuState;
};

// The screens the sheets show, made when the sheet asks for them.
class ContentSheetContentProviding {
public:
    virtual ~ContentSheetContentProviding() = default;
    virtual OsDeclView searchScreen() = 0;
    virtual OsDeclView shareScreen() = 0;
    virtual OsDeclView tableOfContentsScreen() = 0;
    virtual OsDeclView bookmarkNotesScreen(OsDeclBinding<BookmarkNotesContentType> contentType) = 0;
};

// Presents the overlay's sheet over the content with the screen of its kind,
// in the book theme's colour scheme whatever the system's.
struct ContentSheetModifier {
    BookReaderOverlayBindings bindings;
    std::shared_ptr<ContentSheetContentProviding> screens;
    std::function<OsDeclColorScheme()> themeColorScheme;

    OsDeclView apply(OsDeclView content) const;
    // The sheet's content for the overlay's current kind; empty with none.
    OsDeclView sheetContent() const;
    // Only the share screen draws its own background.
    static bool drawsOwnBackground(BookReaderOverlay::Sheet const&);
};

template<class T> OsDeclBinding<bool> isNotNil(OsDeclBinding<std::optional<T>> binding)
{
    return OsDeclBinding<bool>([binding] { return binding.value().has_value(); },
        [binding](bool value) {
            if (value) {
                logIsNotNilMisuse();
                return;
            }
            binding.set(std::nullopt);
        });
}
