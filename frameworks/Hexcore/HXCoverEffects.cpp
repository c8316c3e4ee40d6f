#include "HXCoverEffects.h"

#include <atomic>
#include <mutex>

namespace HXCoverEffectsDetail {
std::atomic<bool> made { false };
}

std::shared_ptr<HXCoverEffects> HXCoverEffects::shared()
{
    static auto* shared = new std::shared_ptr<HXCoverEffects>([] {
        HXCoverEffectsDetail::made = true;
        return std::shared_ptr<HXCoverEffects>(new HXCoverEffects);
    }());
    return *shared;
}

bool HXCoverEffects::sharedExists()
{
    return HXCoverEffectsDetail::made;
}
