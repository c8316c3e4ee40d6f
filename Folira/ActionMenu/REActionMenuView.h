#pragma once

#include "MenuItemWithAccessory.h"
#include "OsDeclView.h"
#include "OsLog.h"

#include <memory>
#include <optional>
#include <vector>

class ActionMenuDataSource;
class ActionMenuHandler;
class BookReaderEventHandling;
class BookReaderViewModel;
class CloseGestureManager;
class REActionMenuState;

// The floating action menu of the reader: a panel in a bottom corner (the
// menu's side) holding the page scrubber, the rows (Contents for books
// with vertical text, Bookmarks & Highlights when there are any, Search
// Book, Themes & Settings), an optional debug button and the icon bar
// (Share, Orientation Lock on phones, Bookmark). It stays in the tree while
// the book is open and shows while the menu state is not closed; a tap
// outside the panel or the escape gesture closes it. While open, its
// panel's frame keeps the book's close gestures from starting on it.
struct REActionMenuView : OsDeclComponentOf<REActionMenuView> {
    // The creator's starting values of the view's own state.
    bool enablePageCurlOptionsMenu { false };

    std::shared_ptr<REActionMenuState> actionMenuState;
    // Its menu state's `closed` drives the accessibility hiding; the
    // menu's own state object stands in when there is none.
    std::shared_ptr<BookReaderViewModel> viewModel;
    std::weak_ptr<CloseGestureManager> closeGestureManager;
    std::shared_ptr<BookReaderEventHandling> eventHandler;
    std::shared_ptr<ActionMenuDataSource> dataSource;
    std::weak_ptr<ActionMenuHandler> actionHandler;
    OsDeclGeometryProxy parentGeometry {};

    static constexpr char const* tableOfContentsGlyph = "list.bullet";
    static constexpr OsFloat closingScale = 0.77;
    static OsLog const& logger();

    // True exactly on phones.
    static bool isOrientationLockingAvailable();
    // The rows for the book's text direction and its annotation count.
    static std::vector<MenuItemWithAccessory> items(bool isVerticalContentProgression, int64_t numberOfAnnotations, std::string contentsTitle);
    // The width of each of n icons in a panel.
    static OsFloat iconWidth(OsFloat panelWidth, OsFloat itemSpacing, int64_t iconCount);

    OsDeclView body(OsDeclContext&) const override;
};
