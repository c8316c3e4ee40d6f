#pragma once

#include "RDContentOpenAnimating.h"

// An audiobook's player slides up over a large cover.
class RDAudiobookSlideOpenAnimator : public RDContentOpenAnimating {
public:
    static std::shared_ptr<RDAudiobookSlideOpenAnimator> initOpening(bool opening)
    {
        return std::shared_ptr<RDAudiobookSlideOpenAnimator>(new RDAudiobookSlideOpenAnimator(opening));
    }
    bool statusBarHidden() const override { return false; }
    std::string className() const override { return "RDAudiobookSlideOpenAnimator"; }

private:
    explicit RDAudiobookSlideOpenAnimator(bool opening) : RDContentOpenAnimating(opening, 0.35) { }
};
