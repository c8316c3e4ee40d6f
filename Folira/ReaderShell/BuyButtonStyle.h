#pragma once

#include "BookThemeEntity.h"
#include "OsColor.h"
#include "OsDeclCore.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ChromeStyle;
class OsUserDefaults;
class OsViewPropertyAnimator;

// The titles, colours and metrics from which the buy button's presenter
// fills its view model for each state. Titles are looked up once, at
// creation, in the main bundle (a missing key reads as itself).
class BuyButtonStyle {
public:
    static OsColor buyGreen() { return OsColor::colorWithRGBA(0.2117647, 0.580392, 0.3843137, 1); }
    static OsColor platformOrange() { return OsColor::colorWithRGBA(1, 0.5, 0, 1); }

    BuyButtonStyle();

    OsColor textColor;
    OsColor disabledTextColor;
    OsColor backgroundFillColor;
    OsColor disabledBackgroundFillColor;
    OsColor frameColor;
    double frameWidth { 2.0 };
    OsColor buyStateTextColor;
    OsColor buyStateBackgroundFillColor;
    OsColor buyStateFrameColor;
    std::string buyDefaultTitle;
    OsColor preorderStateTextColor;
    OsColor preorderStateBackgroundFillColor;
    OsColor preorderStateFrameColor;
    std::string canPreorderDefaultTitle;
    OsColor preorderedStateTextColor;
    OsColor preorderedStateBackgroundFillColor;
    OsColor preorderedStateFrameColor;
    std::string preorderedDefaultTitle;
    std::string readDefaultTitle;
    std::string listenDefaultTitle;
    double buttonCornerRadius { 100.0 };
    OsColor progressColor;
};

// The colours the declarative buy button draws with, taken from its
// environment; each place that shows the button may put its own.
struct BuyButtonViewStyle {
    struct Progress {
        OsColor tint;
        double foregroundOpacity { 1 };
        double backgroundOpacity { 1 };
        bool operator==(Progress const&) const = default;
    };
    struct Button {
        OsColor label;
        OsColor fill;
        bool operator==(Button const&) const = default;
    };
    Progress spinner;
    Progress downloadProgress;
    Button button;
    Button buttonDisabled;
    std::optional<Button> canPreorderButton;
    std::optional<Button> canPreorderButtonDisabled;
    std::optional<Button> didPreorderButton;
    // A blend-mode name of the renderer; none draws normally.
    std::optional<std::string> blendMode;

    bool operator==(BuyButtonViewStyle const&) const = default;

    // The reader's chrome colours, so the button follows the reading theme.
    static BuyButtonViewStyle fromChromeStyle(ChromeStyle const&);
    static BuyButtonViewStyle defaultStyle();
};

inline OsDeclEnvironmentKey<BuyButtonViewStyle> const BuyButtonStyleKey { "BuyButtonStyleKey", BuyButtonViewStyle::defaultStyle() };

// Why an animation is added to a property animator.
enum class UpdateReason : int64_t { nowPlayingPresentation = 1, nowPlayingTransitions = 2 };
std::optional<UpdateReason> updateReasonFromRawValue(int64_t);
// Adds the animations to the animator; the reason does not change them.
void addModifiedAnimations(OsViewPropertyAnimator&, UpdateReason, std::function<void()> animations);

// Stores the dictionary under the key; no dictionary clears the key.
void setDictionaryForKey(OsUserDefaults&, std::optional<OsDictionary> const&, std::string const& key);
