#pragma once

#include "OsValue.h"

// Keys of the options dictionary that travels with a request to show a book.
// Boolean values are numbers; a missing key is false unless said otherwise.
inline constexpr char const* PLAssetLogID = "assetLogID";
inline constexpr char const* PLAssetUpdateDate = "assetUpdateDate";
inline constexpr char const* RDBookPresentingForceOpenBeforeWelcomeCompleted = "RDBookPresentingForceOpenBeforeWelcomeCompleted";
inline constexpr char const* RDBookPresentingFromUserActivity = "RDBookPresentingFromUserActivity";
inline constexpr char const* RDBookPresentingAnimateFromUid = "RDBookPresentingAnimateFromUid";
inline constexpr char const* RDBookPresentingAnimateFromRefId = "RDBookPresentingAnimateFromRefId";
inline constexpr char const* RDBookPresentingAnimateFromRefInstance = "RDBookPresentingAnimateFromRefInstance";
inline constexpr char const* RDBookPresentWithoutCloseAnimation = "RDBookPresentWithoutCloseAnimation";
inline constexpr char const* RDBookPresentWithoutAnimations = "RDBookPresentWithoutAnimations";
// Default true.
inline constexpr char const* RDBookPresentingForceExistingAssetToClose = "RDBookPresentingForceExistingAssetToClose";
inline constexpr char const* RDBookPresentingCloseAndReopenAssetIfNeeded = "RDBookPresentingCloseAndReopenAssetIfNeeded";
inline constexpr char const* RDBookPresentingUseLargeCoverIfNeeded = "RDBookPresentingUseLargeCoverIfNeeded";
inline constexpr char const* RDBookPresentingForceLargeCover = "RDBookPresentingForceLargeCover";
inline constexpr char const* RDBookPresentingSkipExistingPresenterCheck = "RDBookPresentingSkipExistingPresenterCheck";
inline constexpr char const* RDBookPresentingCanPresentOverStore = "RDBookPresentingCanPresentOverStore";
// Default true.
inline constexpr char const* RDBookPresentingResetLocationForMiniToFullTransition = "RDBookPresentingResetLocationForMiniToFullTransition";
inline constexpr char const* RDBookPresentingSecurityScopedResource = "RDBookPresentingSecure";
inline constexpr char const* RDBookPresentingCoverImage = "RDBookPresentingCoverImage";
inline constexpr char const* RDBookPresentingCoverShadowImage = "RDBookPresentingCoverShadowImage";
inline constexpr char const* RDAssetPresentingOpenLocationKey = "RDAssetPresentingOpenLocationKey";
inline constexpr char const* RDBookPresentingCoverAnimationHost = "RDBookPresentingCoverAnimationHost";
inline constexpr char const* RDBookPresentingCoverAnimationSource = "RDBookPresentingCoverAnimationSource";
inline constexpr char const* RDBookPresentingOpenInPlace = "RDBookPresentingOpenInPlace";
inline constexpr char const* RDBookPresentingEphemeral = "RDBookPresentingEphemeral";
inline constexpr char const* PLAudioBookForceAudiobookPlayIfCurrentAsset = "PLAudioBookForceAudiobookPlayIfCurrentAsset";
inline constexpr char const* PLAudiobookOptionsShouldNotAutoplayKey = "PLAudiobookOptionsShouldNotAutoplayKey";
// Options of a library asset that the reader plug-ins read.
inline constexpr char const* PLHelperNumberIsPreorderKey = "PLHelperNumberIsPreorderKey";
inline constexpr char const* PLHelperDateLastOpenKey = "PLHelperDateLastOpenKey";
inline constexpr char const* PLHelperNumberSupplementalContentAssetIDs = "PLHelperNumberSupplementalContentAssetIDs";

// A Boolean option; `fallback` when the key is missing.
bool RDBookPresentingOptionBool(OsDictionary const& options, char const* key, bool fallback = false);
// A string option, empty when missing or not a string.
std::string RDBookPresentingOptionString(OsDictionary const& options, char const* key);

// The open options that the store scripts send, in the program's own keys.
// Only the card-animation keys are taken over: every other key of a script
// is dropped, so that a page cannot set the program's internal options
// (security scope, forced closes, tracker paths, cover images).
OsDictionary RDBookPresentingOptionsWithJSKeysRenamed(std::optional<OsDictionary> const& options);
