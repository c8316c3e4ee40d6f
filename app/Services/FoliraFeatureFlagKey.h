#pragma once

#include <string>

// A switch of the program's own feature domain "Folira", read at each point
// of use through the platform's feature-flag service.
struct FoliraFeatureFlagKey {
    static constexpr char const* domain = "Folira";
    std::string rawValue;

    bool isEnabled() const;
    bool operator==(FoliraFeatureFlagKey const& other) const { return rawValue == other.rawValue; }
};

// The media-services switch.
enum class KMSFlags { UnifiedFoliraAccountStore };
bool KMSFlagsIsEnabled(KMSFlags);

// Declares the shipping values of the program's switches; called once at start-up.
void FoliraFeatureFlagsDeclareShippingValues();
