#include "MWUIResourceImageSet.h"

#include <vector>

namespace {
struct MWUIRegisteredSets {
    std::mutex lock;
    std::vector<std::shared_ptr<MWUIResourceImageSet>> sets;
};

MWUIRegisteredSets& mwuiRegisteredSets()
{
    static auto* sets = new MWUIRegisteredSets;
    return *sets;
}
}

std::shared_ptr<MWUIResourceImageSet> MWUIResourceImageSet::imageSetWithBundle(std::shared_ptr<OsBundle> bundle,
    std::map<std::string, std::string> imageNames, MWUIImageRenderingMode renderingMode)
{
    auto set = std::shared_ptr<MWUIResourceImageSet>(new MWUIResourceImageSet);
    set->m_bundle = std::move(bundle);
    set->m_imageNames = std::move(imageNames);
    set->m_renderingMode = renderingMode;
    return set;
}

void MWUIResources::registerResourceImageSet(std::shared_ptr<MWUIResourceImageSet> set)
{
    if (!set)
        return;
    auto& registered = mwuiRegisteredSets();
    std::lock_guard lock(registered.lock);
    registered.sets.push_back(std::move(set));
}

std::optional<MWUIResources::ResolvedImage> MWUIResources::resolveImageNamed(std::string const& storeImageName)
{
    auto& registered = mwuiRegisteredSets();
    std::lock_guard lock(registered.lock);
    for (auto it = registered.sets.rbegin(); it != registered.sets.rend(); ++it) {
        auto found = (*it)->imageNames().find(storeImageName);
        if (found != (*it)->imageNames().end())
            return ResolvedImage { (*it)->bundle(), found->second, (*it)->renderingMode() };
    }
    return std::nullopt;
}
