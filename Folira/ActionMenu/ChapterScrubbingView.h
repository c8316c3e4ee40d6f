#pragma once

#include "OsDeclView.h"
#include "OsView.h"

#include <map>
#include <memory>
#include <vector>

class ActionMenuDataSource;
class ChapterScrubbingState;
class ChromeStyle;
class PageSnapshotLoader;
class REActionMenuState;

// The strip of pages shown while the reader scrubs by chapter and while
// the menu animates to the chosen page: one framed page per entry of the
// scrubbing state's list, stacked with the current page (the content's
// snapshot) on top and the target at the bottom. A drag fans them out
// sideways; a release slides the upper pages out one after another on
// springs, uncovering the target, which stays in place.
struct ChapterScrubbingView : OsDeclComponentOf<ChapterScrubbingView> {
    std::shared_ptr<REActionMenuState> actionMenuState;
    std::shared_ptr<ChapterScrubbingState> state;
    std::shared_ptr<ActionMenuDataSource> dataSource;
    std::shared_ptr<OsView> bookContentSnapshotView;
    OsRect contentRect {};
    std::shared_ptr<ChromeStyle> chromeStyle;

    static constexpr double animationSpacing = 20.0;
    static constexpr double fanLimit = 5.0;

    enum class Phase { open, animating, page, chapter, idle };
    struct Strip {
        double start { 0 };
        double step { 0 };
        double shadowRadius { 0 };
    };
    // The sine-eased drag offset for a scrub delta (right to left mirrors).
    static double dragOffset(double delta, bool rightToLeft);
    // Start, step and shadow of an n-page strip in a view of `width`.
    static Strip strip(Phase, double delta, bool rightToLeft, int64_t n, double width);
    // Where entry i sits: the last entry never moves.
    static double xPosition(Strip const&, int64_t i, int64_t n);
    // The spring of entry i (none while the menu is open: no animation).
    static OsDeclAnimation pageAnimation(bool menuOpen, int64_t i, int64_t n);
    // The two pages of the spread of page p (first, second); OsNotFound
    // stands for a missing half.
    static std::pair<int64_t, int64_t> spreadPair(int64_t p, bool rightToLeft);

    OsDeclView body(OsDeclContext&) const override;
};

// A transparent column of a fixed width.
struct SpacerView : OsDeclComponentOf<SpacerView> {
    double width { 0 };
    bool operator==(SpacerView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};
