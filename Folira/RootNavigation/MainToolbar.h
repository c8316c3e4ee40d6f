#pragma once

#include "OsBarButtonItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class OsMenu;
class OsView;

// The main toolbar's content, shown in place of a navigation bar.
struct MainToolbar {
    enum class ButtonType { plain, done, menu };
    // One button of the toolbar, taken from a bar button item.
    struct Button {
        ButtonType type { ButtonType::plain };
        std::string role;
        bool isEnabled { true };
        double width { 0 };
        std::function<void()> action;
        std::optional<std::string> title;
        std::optional<OsImage> image;
        std::shared_ptr<OsMenu> menu;
        std::string accessibilityLabel;
        std::string accessibilityIdentifier;
        // The item the button stands for (its identity, for comparisons).
        std::shared_ptr<OsBarButtonItem> item;

        // None for an item with neither title nor image.
        static std::optional<Button> make(std::shared_ptr<OsBarButtonItem> const&);
        bool operator==(Button const& other) const { return item == other.item; }
    };
    struct Title {
        std::string text;
        bool operator==(Title const&) const = default;
    };
    struct AudioPlayer {
        std::shared_ptr<OsView> view;
        bool operator==(AudioPlayer const&) const = default;
    };
    struct LeftButtons {
        std::vector<Button> buttons;
        bool operator==(LeftButtons const&) const = default;
    };
    struct RightButtons {
        std::vector<Button> buttons;
        bool operator==(RightButtons const&) const = default;
    };
    struct BackButton {
        bool operator==(BackButton const&) const = default;
    };
    struct FlexibleSpacer {
        bool operator==(FlexibleSpacer const&) const = default;
    };
    struct Separator {
        bool operator==(Separator const&) const = default;
    };
    using Item = std::variant<Title, AudioPlayer, LeftButtons, RightButtons, BackButton, FlexibleSpacer, Separator>;
};
