#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The store's description of a product a sample can be bought as.
struct PLUserPublishingProductProfile {
    std::string storeID;
    std::string priceString;
    bool isPreorder { false };
    std::optional<std::string> buyParameters;
    // The offer's action text (type 0: "Get", "Buy" …).
    std::optional<std::string> actionText;
    std::optional<int64_t> offerType;

    std::optional<std::string> actionTextWithType(int64_t type) const { return type == 0 ? actionText : std::nullopt; }
};
