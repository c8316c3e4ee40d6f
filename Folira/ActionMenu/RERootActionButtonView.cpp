#include "RERootActionButtonView.h"

#include "AccessibilityModifiers.h"
#include "BookReaderEventHandling.h"
#include "BookReaderViewModel.h"
#include "ChromeAnimations.h"
#include "ChromeMaterial.h"
#include "ChromeStyle.h"
#include "DebugOptions.h"
#include "EdgeHuggingView.h"
#include "OptionalAnimationModifier.h"
#include "OrientationLockHintButtonView.h"
#include "OsBundle.h"
#include "OsDevice.h"
#include "REActionMenuState.h"
#include "REConstants.h"
#include "TapActionView.h"
#include "TipContentView.h"

namespace RERootActionButtonViewDetail {

std::string rootButtonLocalized(char const* key)
{
    return OsBundle::mainBundle()->localizedString(key, "");
}

OsDeclView rootButtonOptionalAnimation(OsDeclView content, OsDeclAnimation animation)
{
    OptionalAnimationModifier modifier;
    modifier.animation = animation;
    modifier.content = std::move(content);
    return OsDeclView(std::make_shared<OptionalAnimationModifier const>(std::move(modifier)));
}

OsDeclView bookmarkBadge(ChromeStyle const& style, bool hideChrome, OsContentSizeCategory category)
{
    OsFloat lineWidth = hideChrome ? 0 : 3;
    auto ring = OsDeclCircle(style.pageBackgroundColor.value()).padding(-lineWidth / 2);
    auto fill = OsDeclCircle(OsColor::redColor()).padding(lineWidth / 2);
    auto glyph = OsDeclImage("bookmark.fill")
                     .font(OsDeclFont::style(OsDeclTextStyle::Footnote).weighted(OsDeclFontWeight::Semibold))
                     .foregroundColor(OsColor::whiteColor())
                     .padding(category > OsContentSizeCategory::Large ? 10 : 0);
    auto badge = OsDeclZStack({ ring, fill, glyph }).frame(RERootActionButtonView::faceSize, std::nullopt);
    if (hideChrome)
        return badge;
    // Scaled about its top-trailing corner: the centre scale plus the shift
    // that keeps that corner in place, then (+9, -9).
    OsFloat s = RERootActionButtonView::badgeScale;
    OsFloat keep = RERootActionButtonView::faceSize / 2 * (1 - s);
    return badge.scaleEffect(s).offset(9 + keep, -9 - keep);
}

} // namespace RERootActionButtonViewDetail

using namespace RERootActionButtonViewDetail;

OsLog const& RERootActionButtonView::sampleHeaderLog()
{
    static OsLog const log("com.kestrane.Folira", "SampleHeader");
    return log;
}

OsColor RERootActionButtonView::faceColor(bool hideChrome, bool fullyFadeChrome, bool dark, OsColor pageBackground, OsColor secondaryLabel)
{
    if (hideChrome)
        return fullyFadeChrome ? pageBackground : secondaryLabel;
    return dark ? OsColor::colorWithRGBA(239 / 255.0, 239 / 255.0, 244 / 255.0) : OsColor::blackColor();
}

OsSize RERootActionButtonView::tapTargetSize(OsDeclEdgeInsets margin)
{
    return { REConstants::menuButtonTapTargetSize + 2 * margin.trailing, REConstants::menuButtonTapTargetSize + 2 * margin.bottom };
}

OsDeclView RERootActionButtonView::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    auto category = context.environment(OsDeclEnvContentSizeCategory);
    if (!actionMenuState || !viewModel)
        return OsDeclEmpty();
    context.observe(*actionMenuState);
    context.observe(*viewModel);

    bool closed = actionMenuState->closed().value();
    bool bookmarked = actionMenuState->bookmarked.value();
    bool showsBadge = bookmarked && !actionMenuState->suppressBookmark.value();
    bool hideChrome = viewModel->hideChrome.value();
    bool dark = chromeStyle->colorScheme.value() == OsDeclColorScheme::Dark;

    auto handler = readerEventHandler;
    auto tap = [handler] {
        if (auto h = handler.lock())
            h->handleRootActionButtonTap();
    };

    auto face = OsDeclImage("line.2.horizontal.dots")
                    .font(OsDeclFont::system(30, OsDeclFontWeight::Medium))
                    .foregroundColor(faceColor(hideChrome, DebugOptions::fullyFadeChrome(), dark, chromeStyle->pageBackgroundColor.value(),
                        chromeStyle->themeSecondaryLabel.value()))
                    .frame(faceSize, faceSize);
    face = chromeMaterial(face).cornerRadius(8).scaleEffect(hideChrome ? 0.5 : 1).opacity(hideChrome ? 0 : 1);
    if (showsBadge)
        face = face.overlay(bookmarkBadge(*chromeStyle, hideChrome, category));

    // The tap target covers the face's padded corner, registered with the
    // page-curl controller so that taps the page layers forward reach it.
    std::weak_ptr<TapActionViewListener> listener = viewModel->tapActionViewListener();
    OsSize target = tapTargetSize(margin);
    auto zone = OsDeclViewRepresentable(
        "TapActionView",
        [listener, tap] {
            return RDTapActionView::create(listener, tap, { REConstants::menuButtonTapTargetSize, REConstants::menuButtonTapTargetSize });
        },
        {}, [target](OsDeclProposedSize) { return target; });
    face = face.overlay(zone.frame(target.width, target.height))
               .padding(OsDeclEdgeInsets { facePadding, facePadding, margin.bottom + facePadding, margin.trailing + facePadding })
               .accessibilityHidden(true);

    auto button = OsDeclZStack({ face })
                      .accessibilityElementCombine()
                      .accessibilityLabel(rootButtonLocalized("Menu"))
                      .accessibilityIdentifier("MenuButton")
                      .accessibilityAddTraits({ "button" })
                      .accessibilityAction("default", tap)
                      .scaleEffect(buttonScale(closed));
    button = rootButtonOptionalAnimation(button, interpolatingSpring(1, 325, 50, 0).delayed(closed ? 0.2 : 0));
    button = rootButtonOptionalAnimation(button, timingCurve(0.33, 0, 0.67, 1, 0.12).delayed(closed ? 0 : 0.13));
    button = accessibilityOptionalValue(button, bookmarked ? std::optional<std::string>(rootButtonLocalized("Page bookmarked")) : std::nullopt)
                 .accessibilityShowsLargeContent(rootButtonLocalized("Menu"));

    // The theme tip, anchored on the button; only its own controls dismiss it.
    std::weak_ptr<BookReaderViewModel> weakModel = viewModel;
    OsDeclBinding<bool> showTip { [weakModel] {
                                     auto m = weakModel.lock();
                                     return m && m->showThemeCustomizationTip();
                                 },
        // A tap outside or a swipe never closes the tip: only dismissing it
        // does, through the view model.
        [](bool) { } };
    OsDeclBinding<bool> dismissedTip { [weakModel] {
                                          auto m = weakModel.lock();
                                          return m && m->userDismissedThemeCustomizationTip();
                                      },
        [weakModel](bool value) {
            if (auto m = weakModel.lock())
                m->setUserDismissedThemeCustomizationTip(value);
        } };
    auto style = chromeStyle;
    button = OsDeclPopover(button, showTip, [showTip, dismissedTip, style] {
        TipContentView tip;
        tip.glyph = "textformat";
        tip.text = rootButtonLocalized("Choose a theme, page turn animation, and more to make each book perfect for you.");
        tip.showTip = showTip;
        tip.userDismissedTip = dismissedTip;
        tip.tipMaxWidth = 414;
        return OsDeclView(std::make_shared<TipContentView const>(std::move(tip))).environmentObject(style);
    });

    bool left = chromeStyle->isLeftMenu.value();
    EdgeHuggingView buttonCorner;
    buttonCorner.content = button;
    buttonCorner.bottomMargin = 0;
    if (left)
        buttonCorner.leftMargin = 0;
    else
        buttonCorner.rightMargin = 0;
    OsDeclViews layers { OsDeclView(std::make_shared<EdgeHuggingView const>(std::move(buttonCorner))) };
    if (OsDevice::isPhone()) {
        EdgeHuggingView hintCorner;
        hintCorner.content = OsDeclMake<OrientationLockHintButtonView>();
        hintCorner.bottomMargin = margin.bottom;
        if (left)
            hintCorner.rightMargin = margin.trailing;
        else
            hintCorner.leftMargin = margin.trailing;
        layers.push_back(OsDeclView(std::make_shared<EdgeHuggingView const>(std::move(hintCorner))));
    }
    return OsDeclZStack(layers);
}
