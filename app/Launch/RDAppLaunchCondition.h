#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Start-up stages. Condition n is bit 1 << n of a condition mask.
using RDAppLaunchCondition = uint64_t;
using RDAppLaunchConditionMask = uint64_t;

inline constexpr RDAppLaunchCondition RDAppLaunchConditionLibraryDidInitialize = 0;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionDataSourceFetchDidInitiate = 1;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionLaunching = 2;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionPrepareForLaunchDismissal = 3;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionLaunchWillDismiss = 4;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionLaunched = 5;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionInitialWindowSceneDidConnect = 6;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionPrimaryWindowSceneReadyInSupportedInterfaceOrientation = 7;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionInitialDashelSceneDidConnect = 8;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionExtendedLaunchComplete = 9;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionScriptoraInitialized = 10;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionWelcomeItemsReady = 11;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionRootBarStandardItemsReady = 12;
inline constexpr RDAppLaunchCondition RDAppLaunchConditionLibraryDidFinishReloading = 13;

constexpr RDAppLaunchConditionMask RDAppLaunchConditionMaskFor(RDAppLaunchCondition condition)
{
    return RDAppLaunchConditionMask(1) << condition;
}

// "RDAppLaunchConditionLaunched" and so on; nothing for an unknown number.
std::optional<std::string> StringFromRDAppLaunchCondition(RDAppLaunchCondition);
// The set bits' names without their "RDAppLaunchCondition" prefix (or the
// bit number), joined with " | "; nothing for 0.
std::optional<std::string> StringFromRDAppLaunchConditionMask(RDAppLaunchConditionMask);
