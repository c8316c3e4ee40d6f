#pragma once

#include "OsDeclView.h"

#include <memory>

class BookContentSnapshotDelegate;
class BookReaderEventHandling;
class BookReaderLayoutController;
class BookReaderViewModel;
class ChromeStateController;
class InfoBarPresenter;
class OsObject;
class PlatformViewProvider;

// The declarative root of an open book: four layers stacked over each other,
// the page background, the book content (with page turning), the reader
// chrome with the info bar and the optional sample header, and the
// reading-settings half sheet. It owns no reading logic; everything it shows
// lives in the view model and the objects around it.
struct BookReaderView : OsDeclComponentOf<BookReaderView> {
    static constexpr double compactReadingSettingsHeight = 320;
    static constexpr double regularReadingSettingsHeight = 230;
    static constexpr uint32_t darkReadingSettingsBackground = 0x323232FF;
    static constexpr uint32_t lightReadingSettingsBackground = 0xF4F4F4FF;
    static constexpr int64_t pageTurnAnimationReason = 2014;

    std::shared_ptr<BookReaderEventHandling> eventHandler;
    std::shared_ptr<BookReaderViewModel> viewModel;
    std::weak_ptr<ChromeStateController> chromeStateController;
    std::weak_ptr<OsObject> closeGestureManager;
    std::weak_ptr<BookContentSnapshotDelegate> snapshotDelegate;
    std::shared_ptr<PlatformViewProvider> bookContentViewProxy;
    std::shared_ptr<BookReaderLayoutController> bookLayoutController;
    std::weak_ptr<InfoBarPresenter> infoBarPresenter;
    std::shared_ptr<OsObject> sampleHeaderModule;
    std::string bookTitle;

    bool operator==(BookReaderView const& other) const
    {
        return viewModel == other.viewModel && bookLayoutController == other.bookLayoutController && bookTitle == other.bookTitle;
    }
    OsDeclView body(OsDeclContext&) const override;

    // The rules the body follows, on their own for the tests.
    static bool showsStatusBarStrip(bool statusBarHidden, bool scrollLayout) { return !statusBarHidden && scrollLayout; }
    // Zero while either size class is unknown.
    static double readingSettingsHeight(std::optional<bool> horizontalCompact, std::optional<bool> verticalCompact);
};
