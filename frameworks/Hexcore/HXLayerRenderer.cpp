#include "HXLayerRenderer.h"

#include <atomic>

namespace {
std::atomic<bool> layerRendererMade { false };
}

std::shared_ptr<HXLayerRenderer> HXLayerRenderer::sharedInstance()
{
    // Never destroyed: drawing may still run while the process ends.
    static auto* renderer = new std::shared_ptr<HXLayerRenderer>([] {
        layerRendererMade = true;
        return std::shared_ptr<HXLayerRenderer>(new HXLayerRenderer);
    }());
    return *renderer;
}

bool HXLayerRenderer::hasSharedInstance()
{
    return layerRendererMade;
}
