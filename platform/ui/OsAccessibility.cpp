#include "OsAccessibility.h"

#include "OsNotificationCenter.h"

std::shared_ptr<OsAccessibilityCustomAction> OsAccessibilityCustomAction::create(std::string name, std::function<bool(OsAccessibilityCustomAction&)> handler)
{
    auto action = std::shared_ptr<OsAccessibilityCustomAction>(new OsAccessibilityCustomAction);
    action->m_name = std::move(name);
    action->m_handler = std::move(handler);
    return action;
}

bool OsAccessibilityCustomAction::perform()
{
    auto keepAlive = sharedAs<OsAccessibilityCustomAction>();
    return m_handler ? m_handler(*this) : false;
}

std::shared_ptr<OsAccessibilityCustomRotor> OsAccessibilityCustomRotor::create(std::string name, Search search)
{
    auto rotor = std::shared_ptr<OsAccessibilityCustomRotor>(new OsAccessibilityCustomRotor);
    rotor->m_name = std::move(name);
    rotor->m_search = std::move(search);
    return rotor;
}

std::optional<OsAccessibilityCustomRotor::ItemResult> OsAccessibilityCustomRotor::itemSearch(OsAccessibilityCustomRotorDirection direction, std::optional<ItemResult> const& current) const
{
    return m_search ? m_search(direction, current) : std::nullopt;
}

std::shared_ptr<OsAccessibilityElement> OsAccessibilityElement::create(std::weak_ptr<OsObject> container)
{
    auto element = std::shared_ptr<OsAccessibilityElement>(new OsAccessibilityElement);
    element->m_container = std::move(container);
    return element;
}

namespace OsAccessibilityDetail {
static std::vector<OsAccessibilityPosting>& posted()
{
    static std::vector<OsAccessibilityPosting> list;
    return list;
}
} // namespace OsAccessibilityDetail

void OsAccessibilityPostNotification(OsAccessibilityNotification notification, std::string announcement, std::shared_ptr<OsObject> argument)
{
    auto& list = OsAccessibilityDetail::posted();
    list.push_back({ notification, std::move(announcement), std::move(argument) });
    // Keep the last few hundred: a long session must not grow without end.
    if (list.size() > 256)
        list.erase(list.begin(), list.begin() + ptrdiff_t(list.size() - 256));
}

std::vector<OsAccessibilityPosting> OsAccessibilityPostedNotifications()
{
    return OsAccessibilityDetail::posted();
}

void OsAccessibilityClearPostedNotifications()
{
    OsAccessibilityDetail::posted().clear();
}
