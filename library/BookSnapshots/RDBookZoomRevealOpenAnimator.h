#pragma once

#include "RDContentOpenAnimating.h"

// The base of the animators that zoom the cover before revealing the page;
// the zoom may be skipped (the book opens straight from its cover).
class RDBookZoomRevealOpenAnimator : public RDContentOpenAnimating {
public:
    bool skipZoomPhase() const { return m_skipZoomPhase; }
    void setSkipZoomPhase(bool skip) { m_skipZoomPhase = skip; }
    std::string className() const override { return "RDBookZoomRevealOpenAnimator"; }

protected:
    RDBookZoomRevealOpenAnimator(bool opening, double duration) : RDContentOpenAnimating(opening, duration) { }

private:
    bool m_skipZoomPhase { false };
};
