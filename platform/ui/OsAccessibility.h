#pragma once

#include "OsGeometry.h"
#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using OsAccessibilityTraits = uint64_t;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitNone = 0;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitButton = 1 << 0;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitLink = 1 << 1;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitImage = 1 << 2;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitSelected = 1 << 3;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitPlaysSound = 1 << 4;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitKeyboardKey = 1 << 5;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitStaticText = 1 << 6;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitSummaryElement = 1 << 7;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitNotEnabled = 1 << 8;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitUpdatesFrequently = 1 << 9;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitSearchField = 1 << 10;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitStartsMediaSession = 1 << 11;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitAdjustable = 1 << 12;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitAllowsDirectInteraction = 1 << 13;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitCausesPageTurn = 1 << 14;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitTabBar = 1 << 15;
inline constexpr OsAccessibilityTraits OsAccessibilityTraitHeader = 1 << 16;

// A named action the screen reader offers on an element. The handler
// answers whether it did something.
class OsAccessibilityCustomAction : public OsObject {
public:
    static std::shared_ptr<OsAccessibilityCustomAction> create(std::string name, std::function<bool(OsAccessibilityCustomAction&)> handler);
    std::string const& name() const { return m_name; }
    bool perform();

private:
    OsAccessibilityCustomAction() = default;
    std::string m_name;
    std::function<bool(OsAccessibilityCustomAction&)> m_handler;
};

enum class OsAccessibilityCustomRotorDirection : int64_t { Previous = 0, Next = 1 };

// A rotor: a named way to move among items (headings, highlights). The
// search answers the next item from the current one, or null at the end.
class OsAccessibilityCustomRotor : public OsObject {
public:
    struct ItemResult {
        std::shared_ptr<OsObject> targetElement;
        std::string targetRange;
    };
    using Search = std::function<std::optional<ItemResult>(OsAccessibilityCustomRotorDirection, std::optional<ItemResult> const& current)>;
    static std::shared_ptr<OsAccessibilityCustomRotor> create(std::string name, Search search);
    std::string const& name() const { return m_name; }
    std::optional<ItemResult> itemSearch(OsAccessibilityCustomRotorDirection direction, std::optional<ItemResult> const& current) const;

private:
    OsAccessibilityCustomRotor() = default;
    std::string m_name;
    Search m_search;
};

// An accessibility element that is not a view (a page region, a line).
class OsAccessibilityElement : public OsObject {
public:
    static std::shared_ptr<OsAccessibilityElement> create(std::weak_ptr<OsObject> container);
    std::shared_ptr<OsObject> container() const { return m_container.lock(); }
    std::string label;
    std::string value;
    std::string hint;
    std::string identifier;
    OsAccessibilityTraits traits { OsAccessibilityTraitNone };
    // In the container view's coordinates.
    OsRect frameInContainerSpace;
    bool isAccessibilityElement { true };
    std::vector<std::shared_ptr<OsAccessibilityCustomAction>> customActions;
    std::function<bool()> activate;

private:
    OsAccessibilityElement() = default;
    std::weak_ptr<OsObject> m_container;
};

enum class OsAccessibilityNotification : int64_t {
    ScreenChanged = 1000,
    LayoutChanged = 1001,
    Announcement = 1008,
    PageScrolled = 1009,
};

// What was posted for the screen reader, kept so that tests can read it.
struct OsAccessibilityPosting {
    OsAccessibilityNotification notification;
    std::string announcement; // the text, for announcements
    std::shared_ptr<OsObject> argument;
};
void OsAccessibilityPostNotification(OsAccessibilityNotification, std::string announcement = {}, std::shared_ptr<OsObject> argument = nullptr);
std::vector<OsAccessibilityPosting> OsAccessibilityPostedNotifications();
void OsAccessibilityClearPostedNotifications();
