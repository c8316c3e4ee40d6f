#pragma once

#include "RDBookZoomRevealOpenAnimator.h"

// A book's open: the cover blooms into the first page.
class RDBookBloomOpenAnimator : public RDBookZoomRevealOpenAnimator {
public:
    static std::shared_ptr<RDBookBloomOpenAnimator> initOpening(bool opening)
    {
        return std::shared_ptr<RDBookBloomOpenAnimator>(new RDBookBloomOpenAnimator(opening));
    }
    bool useShadowEffects() const { return m_useShadowEffects; }
    void setUseShadowEffects(bool value) { m_useShadowEffects = value; }
    bool skipReveal() const { return m_skipReveal; }
    void setSkipReveal(bool value) { m_skipReveal = value; }
    std::string className() const override { return "RDBookBloomOpenAnimator"; }

private:
    explicit RDBookBloomOpenAnimator(bool opening) : RDBookZoomRevealOpenAnimator(opening, 0.5) { }
    bool m_useShadowEffects { false };
    bool m_skipReveal { false };
};
