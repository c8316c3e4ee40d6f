#include "BuyButtonStyle.h"

#include "ChromeStyle.h"
#include "OsBundle.h"
#include "OsUserDefaults.h"
#include "OsViewPropertyAnimator.h"

namespace {
std::string localizedTitle(std::string const& key)
{
    auto text = OsBundle::mainBundle()->localizedString(key, "");
    return text.empty() ? key : text;
}

BuyButtonViewStyle::Progress progressFrom(BookThemeEntity::ProgressStyle const& style)
{
    return { style.tint, style.foregroundOpacity, style.backgroundOpacity };
}

BuyButtonViewStyle::Button buttonFrom(BookThemeEntity::ButtonStyle const& style)
{
    return { style.label, style.fill };
}
}

BuyButtonStyle::BuyButtonStyle()
    : textColor(OsColor::whiteColor())
    , disabledTextColor(OsColor::colorWithWhite(1.0, 0.5))
    , backgroundFillColor(OsColor::blackColor())
    , disabledBackgroundFillColor(OsColor::colorWithWhite(0.0, 0.5))
    , frameColor(OsColor::blackColor())
    , buyStateTextColor(buyGreen())
    , buyStateBackgroundFillColor(OsColor::whiteColor())
    , buyStateFrameColor(buyGreen())
    , buyDefaultTitle(localizedTitle("BUY"))
    , preorderStateTextColor(platformOrange())
    , preorderStateBackgroundFillColor(OsColor::whiteColor())
    , preorderStateFrameColor(platformOrange())
    , canPreorderDefaultTitle(localizedTitle("PRE-ORDER"))
    , preorderedStateTextColor(OsColor::whiteColor())
    , preorderedStateBackgroundFillColor(OsColor::tertiaryLabelColor())
    , preorderedStateFrameColor(OsColor::tertiaryLabelColor())
    , preorderedDefaultTitle(localizedTitle("PRE-ORDERED"))
    , readDefaultTitle(localizedTitle("READ"))
    , listenDefaultTitle(localizedTitle("LISTEN"))
    , progressColor(OsColor::blackColor())
{
}

BuyButtonViewStyle BuyButtonViewStyle::defaultStyle()
{
    BuyButtonViewStyle style;
    style.spinner = { OsColor::whiteColor(), 1.0, 1.0 };
    style.downloadProgress = { OsColor::whiteColor(), 1.0, 0.2 };
    style.button = { OsColor::whiteColor(), OsColor::blackColor() };
    style.buttonDisabled = { OsColor::whiteColor(), OsColor::blackColor() };
    return style;
}

BuyButtonViewStyle BuyButtonViewStyle::fromChromeStyle(ChromeStyle const& chrome)
{
    BuyButtonViewStyle style;
    style.spinner = progressFrom(chrome.downloadSpinnerStyle.value());
    style.downloadProgress = progressFrom(chrome.downloadProgressStyle.value());
    style.button = buttonFrom(chrome.buttonStyle.value());
    style.buttonDisabled = buttonFrom(chrome.buttonDisabledStyle.value());
    return style;
}

std::optional<UpdateReason> updateReasonFromRawValue(int64_t raw)
{
    switch (raw) {
    case 1: return UpdateReason::nowPlayingPresentation;
    case 2: return UpdateReason::nowPlayingTransitions;
    default: return std::nullopt;
    }
}

void addModifiedAnimations(OsViewPropertyAnimator& animator, UpdateReason, std::function<void()> animations)
{
    animator.addAnimations(std::move(animations));
}

void setDictionaryForKey(OsUserDefaults& defaults, std::optional<OsDictionary> const& dictionary, std::string const& key)
{
    if (!dictionary) {
        defaults.removeObjectForKey(key);
        return;
    }
    defaults.setObject(OsValue(*dictionary), key);
}
