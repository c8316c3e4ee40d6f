#pragma once

#include "OsDeclView.h"

#include <functional>
#include <optional>
#include <string>

// Accessibility attached only when there is something to attach, so that
// the chrome's views state theirs in one line each. Texts are finished,
// localized text used verbatim.

// Adds the selected trait while selected; removes it otherwise.
OsDeclView accessibilityConditionallySelected(OsDeclView content, bool isSelected);
OsDeclView accessibilityConditionalHint(OsDeclView content, bool offeringHint, std::string hintText);
// A present label (also an empty one) is applied; an absent one is not.
OsDeclView accessibilityOptionalLabel(OsDeclView content, std::optional<std::string> label);
OsDeclView accessibilityOptionalValue(OsDeclView content, std::optional<std::string> value);
OsDeclView accessibilityOptionalHint(OsDeclView content, std::optional<std::string> hint);
// Offers the action while the condition, asked at each rebuild, holds.
OsDeclView accessibilityConditionalAction(OsDeclView content, std::function<bool()> isOfferingAction, std::string actionName,
    std::function<void()> actionHandler);
// A large-content item for close buttons: "Close" with the "xmark" symbol.
OsDeclView accessibilityShowsCloseButtonLCV(OsDeclView content);
