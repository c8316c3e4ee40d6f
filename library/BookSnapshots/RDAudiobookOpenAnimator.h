#pragma once

#include "RDContentOpenAnimating.h"

// An audiobook's player grows from its cover.
class RDAudiobookOpenAnimator : public RDContentOpenAnimating {
public:
    static std::shared_ptr<RDAudiobookOpenAnimator> initOpening(bool opening)
    {
        return std::shared_ptr<RDAudiobookOpenAnimator>(new RDAudiobookOpenAnimator(opening));
    }
    bool useLegacyTiming() const { return m_useLegacyTiming; }
    void setUseLegacyTiming(bool value) { m_useLegacyTiming = value; }
    bool statusBarHidden() const override { return false; }
    std::string className() const override { return "RDAudiobookOpenAnimator"; }

private:
    explicit RDAudiobookOpenAnimator(bool opening) : RDContentOpenAnimating(opening, 0.45) { }
    bool m_useLegacyTiming { true };
};
