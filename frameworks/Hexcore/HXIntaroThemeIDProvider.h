#pragma once

#include <optional>
#include <string>

// A sender of a theme change that can name the theme.
class HXIntaroThemeIDProvider {
public:
    virtual ~HXIntaroThemeIDProvider() = default;
    virtual std::optional<std::string> intaroThemeID() const = 0;
};
