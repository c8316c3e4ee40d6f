#pragma once

#include "OsDeclView.h"
#include "OsGeometry.h"
#include "PageTurnViewModel.h"

#include <cstdint>
#include <memory>
#include <optional>

class BookReaderEventHandling;
class ChromeStyle;
class OsView;

// Shows a platform view as a still copy of itself, at the view's own size;
// a new copy is taken when another view (or a resized one) is given.
OsDeclView PageSnapshotContainer(std::shared_ptr<OsView> contentView);

// Draws the reader's page turns around the live content: while the
// page-turn controller turns a page it stacks the snapshots of the page
// being left and of the page being reached, the dimming scrim, the dark
// themes' lightening, the page shadows and the dark-mode border, all placed
// by the page-turn view model for the current progress. It starts the
// animated phase when the controller asks for it, lets the controller go on
// once the origin snapshot is on screen, and hands taps made during a turn
// to the reader's event handler. The view model comes from the environment.
struct PageTurnView : OsDeclComponent {
    std::weak_ptr<BookReaderEventHandling> eventHandler;
    uint32_t pageTurnAnimationReason { 2014 };
    std::shared_ptr<ChromeStyle> chromeStyle;
    OsDeclGeometryProxy geometry;
    OsEdgeInsets contentInsets;
    OsDeclView content;
    double scrimMaxOpacity { 0.3 };
    double darkLighteningScrimMaxOpacity { 0.15 };
    OsFloat shadowLength { 1.0 };
    OsFloat cornerRadius { 0 };

    static constexpr double preferredFrameInterval = 1.0 / 120.0;

    OsDeclView body(OsDeclContext&) const override;

    // The pieces of the body, for a model in a state.
    struct Derived {
        bool isDark { false };
        double turnProgress { 0 };
        bool isSlideTurn { false };
        bool isBackward { true };
        bool isPreparing { false };
        PageTurnControllerState::View destinationSnapshot;
        double easedProgress { 0 };
    };
    Derived derive(PageTurnViewModel const&) const;
    struct ScrimLayout {
        double opacity { 0 };
        double offset { 0 };
        double zIndex { 0 };
    };
    ScrimLayout scrimLayout(PageTurnViewModel const&) const;
    // The curve that carries the pages to the end of a turn, or back.
    static OsDeclAnimation turnAnimation(PageTurnViewModel const&);
    static OsDeclAnimation resetAnimation();
    // The lightening of the page being turned away in a dark theme.
    double lighteningOpacity(bool isDark, double easedProgress) const { return isDark ? darkLighteningScrimMaxOpacity * easedProgress : 0; }
    // Starts the animated phase for a new animation state of the turn.
    static void startAnimatedPhase(std::shared_ptr<PageTurnViewModel> const&, std::optional<PageTurnViewModel::AnimationState>, bool reduceMotion);
    static bool snapshotDebug();

private:
    OsDeclView snapshotLayer(PageTurnControllerState::View const&) const;
    OsDeclView originPageLayer(PageTurnControllerState::View const&, double x, Derived const&) const;
};
