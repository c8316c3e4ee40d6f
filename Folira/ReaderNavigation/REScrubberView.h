#pragma once

#include "ActionMenuHandler.h"
#include "FixedClipped.h"
#include "ScrubberMarkerController.h"
#include "OsColor.h"
#include "OsDeclView.h"
#include "RESliderView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChromeStyle;
class REActionMenuState;

// Whether the strip's pages are open, and from which page.
struct ScrubberPageViewState {
    enum class Kind { pagesOpen, pagesClosed };
    Kind kind { Kind::pagesClosed };
    int64_t startingPageNumber { 0 };
    static ScrubberPageViewState pagesOpen(int64_t startingPageNumber) { return { Kind::pagesOpen, startingPageNumber }; }
    static ScrubberPageViewState pagesClosed() { return {}; }
    bool operator==(ScrubberPageViewState const& other) const
    {
        return kind == other.kind && (kind == Kind::pagesClosed || startingPageNumber == other.startingPageNumber);
    }
};

// Measured heights reported by the scrubber's parts; siblings add up.
inline OsDeclPreferenceKey<OsFloat> const ScrubberHeightPreference { "ScrubberHeightPreference", 0, OsDeclPreferenceSum<OsFloat>() };
inline OsDeclPreferenceKey<OsFloat> const OverlayHeightPreference { "OverlayHeightPreference", 0, OsDeclPreferenceSum<OsFloat>() };

// The action menu's scrubber: shows where the reader is, scrubs by chapter
// (or, below the track, by page) and opens the contents when tapped. It
// wraps the slider, forwards each slider change to the action-menu state,
// and adds the caption, the loading indicator, the tick where scrubbing
// started, the chapter-and-page bubble and its accessibility. Needs a
// ChromeStyle environment object.
struct REScrubberView : OsDeclComponentOf<REScrubberView> {
    std::shared_ptr<REActionMenuState> actionMenuState;
    // Base width of the trailing glyph; scales with the body text size.
    OsFloat accessoryWidth { 44 };
    OsFloat length { 0 };
    OsFloat secondaryLength { 0 };
    OsSize menuRowSize {};
    std::string glyph;
    std::weak_ptr<ActionMenuHandler> actionHandler;
    // Starting values of the view-owned states.
    ScrubberPageViewState pageViewState {};
    RESliderView::PressState pressState { RESliderView::PressState::none };
    OsFloat scrubberHeight { 0 };
    OsFloat overlayHeight { 0 };
    bool systemIsRTL { false };
    double chapterToPageAnimationDuration { 0.25 };

    static constexpr char const* accessibilityIdentifier = "Scrubber";
    static constexpr double announcementDelay = 0.5;

    OsDeclView body(OsDeclContext&) const override;

    // What the view shows, derived from the action-menu state at each render.
    struct Derived {
        bool vertical { false };
        bool bookRTL { false };
        bool loading { false };
        SliderState sliderState { SliderState::idle };
        double sliderPosition { 0 };
        bool showsScrubbingOverlay { false };
        int64_t scrubbedPage { 1 };
        std::string scrubbedPageName;
        std::optional<std::string> scrubbedChapterName;
        OsColor primaryLabelColor;
        OsColor leadingColor;
        OsColor trailingColor;
        OsFloat splitWidth { 0 };
        // The start tick's offset along the track, and whether it shows.
        OsFloat tickOffset { 0 };
        bool showsTick { false };
    };
    static Derived derive(REActionMenuState&, ChromeStyle const&, bool systemIsRTL, OsFloat length);
    // Where the slider stands: the scrubber position, or while page
    // scrubbing, the current marker page's place in the marker window.
    static double sliderPosition(bool pageScrubbing, ScrubberMarkerController const&, double scrubberPosition);

    // Accessibility texts.
    static std::string accessibilityLabelText(bool vertical);
    static std::optional<std::string> accessibilityValueText(REActionMenuState&);
    static std::string accessibilityHintText(bool vertical);
    static std::vector<std::string> accessibilityInputLabels(REActionMenuState&);
    // 0.99 at rest, 0.96 pressed, 1.03 just released; 1 instead of the
    // last two under reduce motion.
    static OsFloat scale(RESliderView::PressState, bool reduceMotion);
    // The bubble's offset along a vertical track.
    static OsFloat verticalBubbleOffset(double scrubberPosition, OsFloat length, OsFloat overlayHeight);

    // One slider change: the wanted scrubber state goes to the action-menu
    // state with the event; the page-view state changes on the next turn.
    static void handleSliderChange(REActionMenuState&, SliderChangeEvent const&, OsDeclBinding<ScrubberPageViewState> pageViewState);
    // Coalesced: one announcement 0.5 s after the last change of a burst.
    static void announceScrubPosition(REActionMenuState&, ChromeStyle const&, bool systemIsRTL, OsFloat length);
    // The adjustable action: a page (a spread when spreads show) forward or back.
    static void adjust(REActionMenuState&, bool increment);
    static void showTableOfContents(REActionMenuState&, bool vertical);
};
