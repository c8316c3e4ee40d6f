#pragma once

#include "RDContentOpenAnimating.h"

// The open of the current book from the reading-now card: its page grows
// from the card's snapshot.
class RDCurrentBookOpenAnimator : public RDContentOpenAnimating {
public:
    static std::shared_ptr<RDCurrentBookOpenAnimator> initOpening(bool opening)
    {
        return std::shared_ptr<RDCurrentBookOpenAnimator>(new RDCurrentBookOpenAnimator(opening));
    }
    std::string className() const override { return "RDCurrentBookOpenAnimator"; }

private:
    explicit RDCurrentBookOpenAnimator(bool opening) : RDContentOpenAnimating(opening, 0.4) { }
};
