#pragma once

#include "OsImage.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class OsMenu;

// A button a view controller offers to the bar above it: a title or an
// image, an action (or a menu), and how it reads to assistive technology.
class OsBarButtonItem : public OsObject {
public:
    enum class Style : int64_t { Plain = 0, Done = 2 };
    static std::shared_ptr<OsBarButtonItem> create(std::optional<std::string> title, std::function<void()> action = {});
    static std::shared_ptr<OsBarButtonItem> create(OsImage image, std::function<void()> action = {});

    std::optional<std::string> title;
    std::optional<OsImage> image;
    Style style { Style::Plain };
    bool isEnabled { true };
    // 0: as wide as the content needs.
    double width { 0 };
    std::function<void()> action;
    std::shared_ptr<OsMenu> menu;
    std::string accessibilityLabel;
    std::string accessibilityIdentifier;

    // Performs the action (nothing while disabled); true when one ran.
    bool perform() const;
    std::string className() const override { return "OsBarButtonItem"; }

protected:
    OsBarButtonItem() = default;
};
