#include "MenuCommandExtensions.h"

std::optional<std::string> intaroThemeID(OsCommand const& command)
{
    auto const& propertyList = command.propertyList();
    if (!propertyList.isString())
        return std::nullopt;
    return propertyList.stringValue();
}

void insertChildMenusAtStartOfMenuFor(OsMenuBuilder& builder, std::vector<std::shared_ptr<OsMenu>> const& menus, OsMenuIdentifier const& target)
{
    // Each goes in front of the one before, so walk from the last.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        builder.insertChildMenuAtStartOfMenuForIdentifier(*it, target);
}

void insertChildMenusAtEndOfMenuFor(OsMenuBuilder& builder, std::vector<std::shared_ptr<OsMenu>> const& menus, OsMenuIdentifier const& target)
{
    for (auto const& menu : menus)
        builder.insertChildMenuAtEndOfMenuForIdentifier(menu, target);
}

void appendChildrenToMenuFor(OsMenuBuilder& builder, std::vector<std::shared_ptr<OsMenuElement>> const& elements, OsMenuIdentifier const& target)
{
    auto menu = builder.menuForIdentifier(target);
    if (!menu)
        return;
    auto children = menu->children();
    children.insert(children.end(), elements.begin(), elements.end());
    builder.replaceMenuForIdentifier(target, menu->menuByReplacingChildren(std::move(children)));
}
