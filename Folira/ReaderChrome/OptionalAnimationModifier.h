#pragma once

#include "OsDeclView.h"

#include <optional>

// Applies an animation to its content keyed on the reduce-motion setting
// (negated), so that the content animates with it when that changes; with
// no animation the content is left as it is.
struct OptionalAnimationModifier : OsDeclComponentOf<OptionalAnimationModifier> {
    std::optional<OsDeclAnimation> animation;
    OsDeclView content;

    OsDeclView body(OsDeclContext& context) const override
    {
        if (!animation)
            return content;
        bool motion = !context.environment(OsDeclEnvReduceMotion);
        return content.animation(animation, motion);
    }
};
