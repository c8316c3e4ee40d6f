#include "OsAppearance.h"

#include "OsView.h"
#include "OsViewController.h"

#include <algorithm>
#include <mutex>

namespace OsAppearanceDetail {
struct Rule {
    std::type_index type;
    OsAppearance::Matcher matches;
    std::vector<OsAppearance::Container> containers;
    std::optional<OsColor> tintColor;
    std::optional<OsUserInterfaceStyle> overrideUserInterfaceStyle;
};
struct Registry {
    std::mutex lock;
    std::vector<Rule> rules;
};
Registry& registry()
{
    static auto* registry = new Registry;
    return *registry;
}

// Walks outward from the view's superview; each container must be found
// further out than the one inside it.
bool isContained(OsView const& view, std::vector<OsAppearance::Container> const& containers)
{
    if (containers.empty())
        return true;
    auto wanted = containers.rbegin();
    for (auto ancestor = view.superview(); ancestor && wanted != containers.rend(); ancestor = ancestor->superview()) {
        bool found = wanted->matches(*ancestor);
        if (!found)
            if (auto controller = ancestor->owningViewController())
                found = wanted->matches(*controller);
        if (found)
            ++wanted;
    }
    return wanted == containers.rend();
}
}

OsAppearanceProxy OsAppearance::proxyFor(std::type_index type, Matcher matches, std::vector<Container> containers)
{
    auto& registry = OsAppearanceDetail::registry();
    std::lock_guard lock(registry.lock);
    for (size_t i = 0; i < registry.rules.size(); ++i) {
        auto const& rule = registry.rules[i];
        if (rule.type != type || rule.containers.size() != containers.size())
            continue;
        if (std::equal(rule.containers.begin(), rule.containers.end(), containers.begin(),
                [](Container const& a, Container const& b) { return a.type == b.type; }))
            return OsAppearanceProxy(i);
    }
    registry.rules.push_back({ type, std::move(matches), std::move(containers), std::nullopt, std::nullopt });
    return OsAppearanceProxy(registry.rules.size() - 1);
}

void OsAppearanceProxy::setTintColor(std::optional<OsColor> color)
{
    auto& registry = OsAppearanceDetail::registry();
    std::lock_guard lock(registry.lock);
    if (m_rule < registry.rules.size())
        registry.rules[m_rule].tintColor = color;
}

std::optional<OsColor> OsAppearanceProxy::tintColor() const
{
    auto& registry = OsAppearanceDetail::registry();
    std::lock_guard lock(registry.lock);
    return m_rule < registry.rules.size() ? registry.rules[m_rule].tintColor : std::nullopt;
}

void OsAppearanceProxy::setOverrideUserInterfaceStyle(std::optional<OsUserInterfaceStyle> style)
{
    auto& registry = OsAppearanceDetail::registry();
    std::lock_guard lock(registry.lock);
    if (m_rule < registry.rules.size())
        registry.rules[m_rule].overrideUserInterfaceStyle = style;
}

std::optional<OsUserInterfaceStyle> OsAppearanceProxy::overrideUserInterfaceStyle() const
{
    auto& registry = OsAppearanceDetail::registry();
    std::lock_guard lock(registry.lock);
    return m_rule < registry.rules.size() ? registry.rules[m_rule].overrideUserInterfaceStyle : std::nullopt;
}

void OsAppearance::applyToView(OsView& view)
{
    std::vector<OsAppearanceDetail::Rule> rules;
    {
        auto& registry = OsAppearanceDetail::registry();
        std::lock_guard lock(registry.lock);
        for (auto const& rule : registry.rules)
            if (rule.matches(view))
                rules.push_back(rule);
    }
    if (rules.empty())
        return;
    // Deeper containment is more specific and is applied last.
    std::stable_sort(rules.begin(), rules.end(), [](auto const& a, auto const& b) { return a.containers.size() < b.containers.size(); });
    for (auto const& rule : rules) {
        if ((!rule.tintColor && !rule.overrideUserInterfaceStyle) || !OsAppearanceDetail::isContained(view, rule.containers))
            continue;
        if (rule.tintColor)
            view.setAppearanceTintColor(*rule.tintColor);
        if (rule.overrideUserInterfaceStyle)
            view.setOverrideUserInterfaceStyle(*rule.overrideUserInterfaceStyle);
    }
}

void OsAppearance::removeAll()
{
    auto& registry = OsAppearanceDetail::registry();
    std::lock_guard lock(registry.lock);
    registry.rules.clear();
}
