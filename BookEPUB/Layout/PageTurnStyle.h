#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class OsUserDefaults;

// How a paged book turns its pages: a sliding page, a curling page or no
// page animation. One application-wide choice in the standard defaults.
enum class PageTurnStyle { slide, curl, none };

namespace PageTurnStyles {
inline constexpr std::array<PageTurnStyle, 3> allCases { PageTurnStyle::slide, PageTurnStyle::curl, PageTurnStyle::none };
// The defaults key of the choice.
inline constexpr char const* key = "RDPageTurnStyle";
// The style that reads wherever nothing (or no style) is stored or
// registered; every reader of the key falls back to this one.
inline constexpr PageTurnStyle fallback = PageTurnStyle::slide;
inline constexpr double noneAnimationDuration = 0.12;

std::string_view rawValue(PageTurnStyle);
// Exact, case-sensitive match; any other text gives none.
std::optional<PageTurnStyle> fromRawValue(std::string_view);
// The style stored in the standard defaults (or the given ones).
PageTurnStyle current(std::shared_ptr<OsUserDefaults> const& defaults = nullptr);
// Stores the style through the defaults property, so its observers are told.
void save(PageTurnStyle, std::shared_ptr<OsUserDefaults> const& defaults = nullptr);
PageTurnStyle next(PageTurnStyle);
// "slide" for a reader used before, "curl" on a first launch; a saved value wins.
void registerDefault(bool hasLaunched, std::shared_ptr<OsUserDefaults> const& defaults = nullptr);
std::string displayName(PageTurnStyle);
std::string accessibilityName(PageTurnStyle);
}
