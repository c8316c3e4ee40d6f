#include "RDAppLaunchCondition.h"

#include <array>

namespace RDAppLaunchConditionDetail {
constexpr std::array<char const*, 14> names {
    "RDAppLaunchConditionLibraryDidInitialize",
    "RDAppLaunchConditionDataSourceFetchDidInitiate",
    "RDAppLaunchConditionLaunching",
    "RDAppLaunchConditionPrepareForLaunchDismissal",
    "RDAppLaunchConditionLaunchWillDismiss",
    "RDAppLaunchConditionLaunched",
    "RDAppLaunchConditionInitialWindowSceneDidConnect",
    "RDAppLaunchConditionPrimaryWindowSceneReadyInSupportedInterfaceOrientation",
    "RDAppLaunchConditionInitialDashelSceneDidConnect",
    "RDAppLaunchConditionExtendedLaunchComplete",
    "RDAppLaunchConditionScriptoraInitialized",
    "RDAppLaunchConditionWelcomeItemsReady",
    "RDAppLaunchConditionRootBarStandardItemsReady",
    "RDAppLaunchConditionLibraryDidFinishReloading",
};
constexpr size_t prefixLength = 20; // "RDAppLaunchCondition"
}

std::optional<std::string> StringFromRDAppLaunchCondition(RDAppLaunchCondition condition)
{
    if (condition >= RDAppLaunchConditionDetail::names.size())
        return std::nullopt;
    return std::string(RDAppLaunchConditionDetail::names[condition]);
}

std::optional<std::string> StringFromRDAppLaunchConditionMask(RDAppLaunchConditionMask mask)
{
    if (!mask)
        return std::nullopt;
    std::string result;
    for (RDAppLaunchCondition bit = 0; bit < 64; ++bit) {
        if (!(mask & RDAppLaunchConditionMaskFor(bit)))
            continue;
        if (!result.empty())
            result += " | ";
        if (auto name = StringFromRDAppLaunchCondition(bit))
            result += name->substr(RDAppLaunchConditionDetail::prefixLength);
        else
            result += std::to_string(bit);
    }
    return result;
}
