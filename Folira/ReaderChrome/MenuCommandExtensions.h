#pragma once

#include "HXIntaroThemeIDProvider.h"
#include "OsMenu.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A menu command as the sender of a theme change: its property list names
// the theme when it is a string.
std::optional<std::string> intaroThemeID(OsCommand const&);

// The command seen through the theme-identifier protocol.
class OsCommandThemeIDProvider : public HXIntaroThemeIDProvider {
public:
    explicit OsCommandThemeIDProvider(std::shared_ptr<OsCommand const> command) : m_command(std::move(command)) { }
    std::optional<std::string> intaroThemeID() const override { return m_command ? ::intaroThemeID(*m_command) : std::nullopt; }

private:
    std::shared_ptr<OsCommand const> m_command;
};

// Several menus or elements added to a menu of the builder in one call, in
// the order given.
void insertChildMenusAtStartOfMenuFor(OsMenuBuilder&, std::vector<std::shared_ptr<OsMenu>> const& menus, OsMenuIdentifier const& target);
void insertChildMenusAtEndOfMenuFor(OsMenuBuilder&, std::vector<std::shared_ptr<OsMenu>> const& menus, OsMenuIdentifier const& target);
void appendChildrenToMenuFor(OsMenuBuilder&, std::vector<std::shared_ptr<OsMenuElement>> const& elements, OsMenuIdentifier const& target);
