#pragma once

#include "InfoBarMessageQueue.h"
#include "OsDeclView.h"

#include <functional>
#include <memory>

class InfoBarEventHandling;
class InfoBarViewModel;

// The reader's info bar: the current message and, below it, the handle that
// closes the book. The root container configures it through the environment
// values below; the content comes from the view model.
struct InfoBarView : OsDeclComponentOf<InfoBarView> {
    enum class Mode { text = 0, pill = 1 };

    InfoBarView(std::shared_ptr<InfoBarEventHandling> eventHandler, std::shared_ptr<InfoBarViewModel> viewModel);

    // Held for the owner; the bar reports nothing through it.
    std::shared_ptr<InfoBarEventHandling> eventHandler;
    std::shared_ptr<InfoBarViewModel> viewModel;

    static constexpr OsFloat barSpacing = 5;
    static constexpr OsFloat fadeWidth = 20;
    static constexpr OsFloat handleWidth = 36;
    static constexpr OsFloat handleHeight = 5;
    static constexpr OsFloat handleCornerRadius = 2.5;
    static constexpr double handleOpacity = 0.6;
    static constexpr OsFloat handlePadding = 10;
    static constexpr OsFloat handleSidePadding = 82;

    bool operator==(InfoBarView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};

using InfoBarCloseAction = std::function<void()>;

inline OsDeclEnvironmentKey<OsFloat> const InfoBarAvailableWidthKey { "infoBarAvailableWidth", 200 };
inline OsDeclEnvironmentKey<InfoBarView::Mode> const InfoBarViewModeKey { "infoBarMode", InfoBarView::Mode::text };
inline OsDeclEnvironmentKey<bool> const IsDisplayedAtTopKey { "isDisplayedAtTop", true };
inline OsDeclEnvironmentKey<bool> const ShowCloseAffordanceKey { "showCloseAffordance", false };
inline OsDeclEnvironmentKey<InfoBarCloseAction> const InfoBarCloseActionKey { "infoBarCloseAction", [] { } };

// One message, drawn as a line of text or inside a capsule or card.
struct InfoBarMessageView : OsDeclComponentOf<InfoBarMessageView> {
    enum class PillVariant { capsule, card, clippedCapsule };

    std::shared_ptr<InfoBarViewModel> viewModel;
    InfoBar::Content message { InfoBar::Content::titleText(" ", true, false, false) };
    OsFloat fadeWidth { InfoBarView::fadeWidth };

    static constexpr OsFloat capsulePadding = 8;
    static constexpr OsFloat cardSidePadding = 9;
    static constexpr OsFloat cardHeight = 46;
    static constexpr OsFloat cardCornerRadius = 14;
    static constexpr OsFloat nominalPillHeight = 28;
    static constexpr OsFloat shadowRadius = 24;
    static constexpr OsFloat shadowOffsetY = 4;
    static constexpr double shadowOpacity = 0.33;
    static constexpr OsFloat pillOuterPadding = 16;
    static constexpr OsFloat separatorSpacerWidth = 6;

    bool operator==(InfoBarMessageView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};

// The message's accessibility: a button unless navigation services are on
// (then no trait), never static text. Re-evaluated when the screen reader
// or switch control starts or stops.
struct InfoBarMessageViewAccessibilityModifier : OsDeclComponentOf<InfoBarMessageViewAccessibilityModifier> {
    OsDeclView content;
    OsDeclView body(OsDeclContext&) const override;
};
