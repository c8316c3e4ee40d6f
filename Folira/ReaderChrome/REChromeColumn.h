#pragma once

#include "BEBookLayoutMode.h"
#include "HistoryViewModel.h"
#include "OsColor.h"
#include "OsDeclView.h"
#include "OsUUID.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class InfoBarViewModel;

// The horizontal guide the scroll variant of the column stacks on: a view's
// centre unless the view sets it.
inline constexpr OsDeclAlignmentID customCenterGuide { "customCenter", OsDeclAxis::Horizontal, &OsDeclGuideHalfWidth };
class REActionMenuState;
class TapActionViewListener;

// Everything of the reader's chrome that hangs from the top edge: the band
// under the status bar, the optional header with its divider, and the info
// row (the info bar, the two history buttons and the close button), in a
// variant for the vertical-scroll layout and one for the others. It reports
// the header's measured height and the info bar's frame, and carries the
// close, close-handle and history actions.
struct REChromeColumn : OsDeclComponentOf<REChromeColumn> {
    // The root container's values and the reader view model's, read on
    // every evaluation.
    BEBookLayoutMode layoutMode { BEBookLayoutMode::paged };
    OsFloat statusBarHeight { 0 };
    OsFloat gutterWidth { 0 };
    bool hasLayoutController { true };
    OsEdgeInsets safeAreaInsets {};
    bool fullyFadeChromeOption { false };
    bool mostlyFadeChromeOption { false };
    double mostlyFadeChromeAlpha { 0.3 };
    bool tapTogglesChrome { true };
    bool isRightToLeftBook { false };

    OsFloat infoBarTopMargin { 0 };
    OsFloat infoBarBottomMargin { 0 };
    bool shouldHideHeader { false };
    bool historyMustShow { false };
    bool hideChrome { false };
    std::optional<HistoryViewModel> previousHistory;
    std::optional<HistoryViewModel> nextHistory;
    OsColor horizontalFadeColor { OsColor::clearColor() };
    OsRect infoBarFrame {};
    std::shared_ptr<TapActionViewListener> tapActionViewListener;

    std::function<std::optional<OsDeclView>()> headerView;
    std::function<OsDeclView()> infoBarView;
    std::shared_ptr<InfoBarViewModel> infoBarViewModel;
    std::shared_ptr<REActionMenuState> actionMenuState;

    // Outgoing: the header block's height, close the book (the action
    // handler's showLibrary), toggle the chrome, go to a history entry, and
    // store the info bar's frame (called on the next turn of the main queue).
    std::function<void(OsFloat)> updateSampleHeaderHeight;
    std::function<void()> showLibrary;
    std::function<void()> toggleChrome;
    std::function<void(OsUUID const&)> goToHistoryEntry;
    std::function<void(OsRect)> setInfoBarFrame;

    static constexpr OsFloat rowHeightValue = 28;

    OsDeclView body(OsDeclContext&) const override;

private:
    struct Metrics;
    OsDeclView infoRow(Metrics const&, bool isPill, bool showsCloseAffordance, bool withHeader) const;
    OsDeclView closeButton(Metrics const&) const;
    OsDeclView historyButton(Metrics const&, HistoryViewModel const&, bool previous) const;
    void closeBook(bool chromeFullyFaded) const;
};
