#pragma once

#include "OsDeclView.h"
#include "OsGeometry.h"

#include <memory>
#include <optional>

class BookContentSnapshotDelegate;
class BookReaderEventHandling;
class BookReaderLayoutController;
class BookReaderPresenter;
class BookReaderViewModel;
class ChromeStateController;
class ContentSheetContentProviding;
class InfoBarPresenter;
class OsObject;
class PlatformViewProvider;
class ReadingSettingsModuleFactory;
class SampleHeaderPresenterType;
class SearchModuleFactory;

// The declarative root of an open book: four layers stacked over each other,
// the page background, the book content inside the page-turn view (with the
// content sheets), the reader chrome with the info bar and the optional
// sample header, and the reading-settings half sheet. It owns no reading
// logic; everything it shows lives in the view model and the objects around
// it, and it holds the controllers weakly so that it keeps none of them
// alive.
struct BookReaderView : OsDeclComponentOf<BookReaderView> {
    static constexpr double compactReadingSettingsHeight = 320;
    static constexpr double regularReadingSettingsHeight = 230;
    static constexpr uint32_t darkReadingSettingsBackground = 0x323232FF;
    static constexpr uint32_t lightReadingSettingsBackground = 0xF4F4F4FF;
    static constexpr uint32_t pageTurnAnimationReason = 2014;

    // The reader presenter; its router gives the info bar, the sample
    // header and the screens of the sheets.
    std::shared_ptr<BookReaderEventHandling> eventHandler;
    std::shared_ptr<BookReaderViewModel> viewModel;
    std::weak_ptr<ChromeStateController> chromeStateController;
    std::weak_ptr<OsObject> closeGestureManager;
    std::weak_ptr<BookContentSnapshotDelegate> snapshotDelegate;
    std::shared_ptr<PlatformViewProvider> bookContentViewProxy;
    std::shared_ptr<BookReaderLayoutController> bookLayoutController;
    // What the router gives; set here only where no reader presenter is the
    // event handler (the router's own win when there is one).
    std::weak_ptr<InfoBarPresenter> infoBarPresenter;
    std::shared_ptr<OsObject> sampleHeaderModule;
    std::string bookTitle;
    // The screens of the content sheets; made from the presenter when not
    // given.
    std::shared_ptr<ContentSheetContentProviding> sheetScreens;

    bool operator==(BookReaderView const& other) const
    {
        return viewModel == other.viewModel && bookLayoutController == other.bookLayoutController && bookTitle == other.bookTitle
            && eventHandler == other.eventHandler && sheetScreens == other.sheetScreens;
    }
    OsDeclView body(OsDeclContext&) const override;

    // The routes the body reads, from the presenter's router when the event
    // handler is the reader presenter.
    struct Routes {
        std::shared_ptr<InfoBarPresenter> infoBarPresenter;
        std::shared_ptr<SampleHeaderPresenterType> sampleHeaderModule;
        std::shared_ptr<ReadingSettingsModuleFactory> readingSettingsModule;
        std::shared_ptr<SearchModuleFactory> searchModule;
    };
    Routes routes() const;

    // The rules the body follows, on their own for the tests.
    static bool showsStatusBarStrip(bool statusBarHidden, bool scrollLayout) { return !statusBarHidden && scrollLayout; }
    // Zero while either size class is unknown.
    static double readingSettingsHeight(std::optional<bool> horizontalCompact, std::optional<bool> verticalCompact);
    static uint32_t readingSettingsBackground(bool darkTheme) { return darkTheme ? darkReadingSettingsBackground : lightReadingSettingsBackground; }
    // The chrome's leading and trailing insets: left and right change places
    // for a right-to-left book.
    static OsEdgeInsets chromeEdgeInsets(OsEdgeInsets computed, bool rightToLeft);
    // The book content's insets: the computed ones, the top lowered by the
    // sample header; never mirrored.
    static OsEdgeInsets contentInsets(OsEdgeInsets computed, double sampleHeaderHeight);
};
