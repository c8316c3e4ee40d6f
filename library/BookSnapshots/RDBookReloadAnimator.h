#pragma once

#include "RDContentOpenAnimating.h"

// The reader made again after a purchase or an import fades in over the
// still picture of the reader it replaces.
class RDBookReloadAnimator : public RDContentOpenAnimating {
public:
    static std::shared_ptr<RDBookReloadAnimator> init() { return std::shared_ptr<RDBookReloadAnimator>(new RDBookReloadAnimator); }
    std::string className() const override { return "RDBookReloadAnimator"; }

private:
    RDBookReloadAnimator() : RDContentOpenAnimating(true, 0.3) { }
};
