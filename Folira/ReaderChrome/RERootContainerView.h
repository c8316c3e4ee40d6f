#pragma once

#include "OsDeclView.h"
#include "OsLog.h"

#include <functional>
#include <memory>
#include <optional>

class BookReaderEventHandling;
class BookReaderLayoutController;
class BookReaderViewModel;
class ChromeStateController;
class CloseGestureManager;
class InfoBarViewModel;
class REActionMenuState;

// The root of the reader's chrome, laid over the page-turn view: four
// layers, bottom to top, the chapter-scrub strip (or the page flip) while
// one is due, the chrome column under the status bar, the root action
// button and the action menu. It reports the header's height and the info
// bar's frame, and moves screen-reader focus back to the menu button one
// second after the menu closed with no sheet up. Reads the chrome style
// from the environment.
struct RERootContainerView : OsDeclComponentOf<RERootContainerView> {
    std::shared_ptr<REActionMenuState> actionMenuState;
    std::shared_ptr<BookReaderViewModel> viewModel;
    std::weak_ptr<CloseGestureManager> closeGestureManager;
    std::weak_ptr<ChromeStateController> chromeStateController;
    // The reader presenter; its info-bar presenter's model is the info bar's.
    std::shared_ptr<BookReaderEventHandling> eventHandler;
    OsFloat gutterWidth { 0 };
    OsEdgeInsets edgeInsets {};
    std::function<std::optional<OsDeclView>()> headerView;
    std::function<OsDeclView()> infoBarView;
    std::weak_ptr<BookReaderLayoutController> bookLayoutController;
    // Taken from the event handler when not given.
    std::shared_ptr<InfoBarViewModel> infoBarViewModel;

    static OsLog const& logger();
    // The info bar's model of the reader presenter's info-bar presenter.
    static std::shared_ptr<InfoBarViewModel> infoBarViewModelOf(std::shared_ptr<BookReaderEventHandling> const&);

    // Whether the chapter-scrubbing strip is due (the defaults key for the
    // animation read by the caller).
    static bool isChapterScrubInProgress(bool animationEnabled, REActionMenuState const&);
    // Whether the root button's layer takes touches: always in a scroll
    // layout, otherwise unless pages curl.
    static bool rootButtonLayerTakesTouches(bool isScrollLayout, bool pageTurnIsCurl) { return isScrollLayout || !pageTurnIsCurl; }

    OsDeclView body(OsDeclContext&) const override;
};
