#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ActionMenuHandler;

// How a menu row's accessory is shown: a symbol image by name, or text.
enum class AccessoryType { systemImage, text };

// One row of the action menu. Rows are equal by what they show (title,
// accessory type and accessory), not by what they do.
struct MenuItemWithAccessory {
    std::string title;
    AccessoryType type { AccessoryType::systemImage };
    std::string accessory;
    // Given the menu's handler, which may be gone.
    std::function<void(std::shared_ptr<ActionMenuHandler> const&)> action;
    std::string accessibilityIdentifier;
    std::optional<std::string> accessibilityLabelOverride;
    std::optional<std::string> accessibilityHintOverride;

    bool operator==(MenuItemWithAccessory const& other) const
    {
        return title == other.title && type == other.type && accessory == other.accessory;
    }
};
