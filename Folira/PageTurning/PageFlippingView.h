#pragma once

#include "OsDeclView.h"

#include <memory>

class ActionMenuDataSource;
class ChromeStyle;
class REActionMenuState;
struct BookMovementState;

// The short page flip shown while the action menu jumps several pages: the
// current page, framed, slides almost completely off towards the side the
// jump goes to and uncovers a blank framed page sliding a little way into
// place beneath it. It runs once, just after it is first shown.
struct PageFlippingView : OsDeclComponent {
    std::shared_ptr<REActionMenuState> actionMenuState;
    std::shared_ptr<ActionMenuDataSource> dataSource;
    std::shared_ptr<ChromeStyle> chromeStyle;
    // The initial value of the view's own flag: the slide-away has started.
    bool started { false };

    static constexpr OsFloat flipDistance = 68;
    static bool isForward(BookMovementState const&);
    static OsFloat flipOffset(bool forward) { return forward ? flipDistance : -flipDistance; }
    // Where the two pages sit, horizontally, in a view of width W.
    static OsFloat blankPageShift(bool started, bool forward) { return started ? 0 : flipOffset(forward); }
    static OsFloat currentPageShift(bool started, bool forward, OsFloat width) { return !started ? 0 : forward ? width - 2 : 2 - width; }
    static OsDeclAnimation flipAnimation() { return OsDeclAnimation::spring(0.55, 0.825, 0); }

    OsDeclView body(OsDeclContext&) const override;
};
