#pragma once

#include "ActionMenuStacks.h"
#include "OsClock.h"
#include "OsDeclView.h"
#include "OsScopedNotificationObserver.h"
#include "REActionMenuState.h"

#include <functional>
#include <memory>
#include <optional>

class RESliderTracker;


// The track of the reader's page scrubber: the reached part (the menu
// material) and the remainder (tinted) split at the value in the book's
// reading direction. Touches become taps (the glyph action), slides and fine
// slides below or beside the track, each step reported as a slider event.
struct RESliderView : OsDeclComponentOf<RESliderView> {
    enum class PressState { none, started, ended };

    double value { 0 };
    bool primarySlidingEnabled { true };
    bool isVertical { false };
    bool isBookRTL { false };
    bool isSystemRTL { false };
    double displayDelta { 0 };
    OsFloat length { 0 };
    OsFloat secondaryLength { 0 };
    OsDeclBinding<SliderState> state;
    OsDeclBinding<PressState> pressState;
    std::function<void(SliderChangeEvent const&)> handler;
    std::function<void()> glyphAction;

    static constexpr OsFloat tapDistance = 8;
    static constexpr double tapDuration = 0.5;
    static constexpr OsFloat cornerRadius = 16;

    // Keeps the touch sequence across the view's updates.
    using Tracker = RESliderTracker;

    OsDeclView body(OsDeclContext&) const override;
};

// What a slider keeps across its updates: the touch sequence's timing,
// its last location and whether its haptic played. Touches go here.
class RESliderTracker : public std::enable_shared_from_this<RESliderTracker> {
public:
    // The view's latest description.
    RESliderView slider;

    // Fraction of a point along the track in reading direction (not clamped).
    double fraction(OsPoint) const;
    bool isTap(OsPoint start, OsPoint location) const;
    double dragDuration() const;
    // A touch moved (also its first step at touch-down) or lifted.
    void dragChanged(OsPoint start, OsPoint location);
    void dragEnded(OsPoint start, OsPoint location);
    // A touch on a disabled slider.
    void tapped();
    // On rotation or backgrounding: an active slide ends with an idle step.
    void cancelSlide();

    std::optional<OsTimePoint> dragStartTime;
    std::optional<OsPoint> endDragPosition;
    bool hapticTriggered { false };
    int64_t hapticsPlayed { 0 };
    std::vector<OsScopedNotificationObserver> observers;

private:
    bool measured() const;
    void slide(SliderState, OsPoint start, OsPoint location);
    void resetDrag();
    void playHaptic();
};
