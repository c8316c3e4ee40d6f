#include "OsMenu.h"

#include <algorithm>
#include <functional>
#include <cctype>

std::shared_ptr<OsCommand> OsCommand::create(std::string title, std::string imageName, std::string action, OsValue propertyList)
{
    auto command = std::shared_ptr<OsCommand>(new OsCommand);
    command->setTitle(std::move(title));
    command->setImageName(std::move(imageName));
    command->m_action = std::move(action);
    command->m_propertyList = std::move(propertyList);
    return command;
}

std::shared_ptr<OsKeyCommand> OsKeyCommand::create(std::string input, OsKeyModifierFlags modifierFlags, std::string action, std::string title, std::string imageName, OsValue propertyList)
{
    auto command = std::shared_ptr<OsKeyCommand>(new OsKeyCommand);
    command->setTitle(std::move(title));
    command->setImageName(std::move(imageName));
    command->m_action = std::move(action);
    command->m_propertyList = std::move(propertyList);
    command->m_input = std::move(input);
    command->m_modifierFlags = modifierFlags;
    return command;
}

namespace OsMenuDetail {
static std::string lowerAscii(std::string text)
{
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace OsMenuDetail

bool OsKeyCommand::matches(OsKey const& key, bool rightToLeft) const
{
    if ((key.modifierFlags & OsKeyModifierMatchMask) != (m_modifierFlags & OsKeyModifierMatchMask))
        return false;
    std::string input = m_input;
    if (rightToLeft && m_allowsAutomaticMirroring) {
        if (input == OsKeyInputLeftArrow)
            input = OsKeyInputRightArrow;
        else if (input == OsKeyInputRightArrow)
            input = OsKeyInputLeftArrow;
    }
    auto const& typed = key.charactersIgnoringModifiers.empty() ? key.characters : key.charactersIgnoringModifiers;
    if (typed.empty())
        return false;
    return OsMenuDetail::lowerAscii(typed) == OsMenuDetail::lowerAscii(input);
}

std::shared_ptr<OsAction> OsAction::create(std::string title, std::string imageName, std::string identifier, Handler handler)
{
    auto action = std::shared_ptr<OsAction>(new OsAction);
    action->setTitle(std::move(title));
    action->setImageName(std::move(imageName));
    action->m_identifier = std::move(identifier);
    action->m_handler = std::move(handler);
    return action;
}

bool OsAction::performWithSender(std::shared_ptr<OsObject> const& sender)
{
    if (m_attributes & OsMenuElementAttributeDisabled)
        return false;
    m_sender = sender;
    auto keepAlive = sharedAs<OsAction>();
    if (m_handler)
        m_handler(*this);
    m_sender.reset();
    return true;
}

std::shared_ptr<OsMenu> OsMenu::create(std::string title, std::string imageName, OsMenuIdentifier identifier, OsMenuOptions options,
    std::vector<std::shared_ptr<OsMenuElement>> children)
{
    auto menu = std::shared_ptr<OsMenu>(new OsMenu);
    menu->setTitle(std::move(title));
    menu->setImageName(std::move(imageName));
    menu->m_identifier = std::move(identifier);
    menu->m_options = options;
    std::erase(children, nullptr);
    menu->m_children = std::move(children);
    return menu;
}

std::shared_ptr<OsMenu> OsMenu::menuByReplacingChildren(std::vector<std::shared_ptr<OsMenuElement>> children) const
{
    auto copy = create(title(), imageName(), m_identifier, m_options, std::move(children));
    copy->setSubtitle(subtitle());
    copy->m_elementSize = m_elementSize;
    return copy;
}

std::shared_ptr<OsMenu> OsMenu::findMenu(OsMenuIdentifier const& identifier)
{
    if (m_identifier == identifier)
        return sharedAs<OsMenu>();
    for (auto& child : m_children)
        if (auto* menu = dynamic_cast<OsMenu*>(child.get()))
            if (auto found = menu->findMenu(identifier))
                return found;
    return nullptr;
}

std::shared_ptr<OsMenuElement> OsMenu::findElementWithTitle(std::string const& title) const
{
    for (auto& child : m_children) {
        if (child->title() == title)
            return child;
        if (auto* menu = dynamic_cast<OsMenu*>(child.get()))
            if (auto found = menu->findElementWithTitle(title))
                return found;
    }
    return nullptr;
}

std::string OsMenu::outline(int depth) const
{
    std::string out;
    for (auto& child : m_children) {
        out += std::string(size_t(depth) * 2, ' ');
        if (auto* menu = dynamic_cast<OsMenu*>(child.get())) {
            out += "menu \"" + menu->title() + "\"" + (menu->identifier().empty() ? "" : " " + menu->identifier()) + "\n";
            out += menu->outline(depth + 1);
            continue;
        }
        out += "\"" + child->title() + "\"";
        if (auto* command = dynamic_cast<OsCommand*>(child.get())) {
            out += " " + command->action();
            if (command->state() == OsMenuElementState::On)
                out += " on";
            if (command->isDisabled())
                out += " disabled";
        }
        out += "\n";
    }
    return out;
}

OsMenuBuilder::OsMenuBuilder(std::shared_ptr<OsMenu> root)
    : m_root(root ? std::move(root) : OsMenu::create({}, {}, OsMenuRoot, 0, {}))
{
}

OsMenuBuilder OsMenuBuilder::mainMenuBuilder()
{
    auto menu = [](char const* title, char const* identifier, std::vector<std::shared_ptr<OsMenuElement>> children = {}) {
        return OsMenu::create(title, {}, identifier, 0, std::move(children));
    };
    auto edit = menu("Edit", OsMenuEdit, { OsMenu::create({}, {}, OsMenuStandardEdit, OsMenuOptionsDisplayInline, {
        OsKeyCommand::create("x", OsKeyModifierCommand, "cut:", "Cut"),
        OsKeyCommand::create("c", OsKeyModifierCommand, "copy:", "Copy"),
        OsKeyCommand::create("v", OsKeyModifierCommand, "paste:", "Paste"),
        OsKeyCommand::create("a", OsKeyModifierCommand, "selectAll:", "Select All"),
    }) });
    return OsMenuBuilder(OsMenu::create({}, {}, OsMenuRoot, 0, {
        menu("Folira", OsMenuApplication), menu("File", OsMenuFile), edit, menu("Format", OsMenuFormat), menu("View", OsMenuView),
        menu("Window", OsMenuWindow), menu("Help", OsMenuHelp) }));
}

std::shared_ptr<OsMenu> OsMenuBuilder::menuForIdentifier(OsMenuIdentifier const& identifier) const
{
    return m_root->findMenu(identifier);
}

namespace OsMenuDetail {
static std::shared_ptr<OsCommand> findCommand(OsMenu const& menu, std::string const& action)
{
    for (auto& child : menu.children()) {
        if (auto command = std::dynamic_pointer_cast<OsCommand>(child); command && command->action() == action)
            return command;
        if (auto* submenu = dynamic_cast<OsMenu*>(child.get()))
            if (auto found = findCommand(*submenu, action))
                return found;
    }
    return nullptr;
}
} // namespace OsMenuDetail

std::shared_ptr<OsCommand> OsMenuBuilder::commandForAction(std::string const& action) const
{
    return OsMenuDetail::findCommand(*m_root, action);
}

std::pair<std::shared_ptr<OsMenu>, size_t> OsMenuBuilder::parentOf(OsMenuIdentifier const& identifier) const
{
    std::function<std::pair<std::shared_ptr<OsMenu>, size_t>(std::shared_ptr<OsMenu> const&)> search = [&](std::shared_ptr<OsMenu> const& menu) -> std::pair<std::shared_ptr<OsMenu>, size_t> {
        for (size_t i = 0; i < menu->children().size(); ++i) {
            auto child = std::dynamic_pointer_cast<OsMenu>(menu->children()[i]);
            if (!child)
                continue;
            if (child->identifier() == identifier)
                return { menu, i };
            auto found = search(child);
            if (found.first)
                return found;
        }
        return { nullptr, 0 };
    };
    return search(m_root);
}

void OsMenuBuilder::replaceMenuForIdentifier(OsMenuIdentifier const& identifier, std::shared_ptr<OsMenu> replacement)
{
    if (!replacement)
        return;
    if (m_root->identifier() == identifier) {
        m_root = std::move(replacement);
        return;
    }
    auto [parent, index] = parentOf(identifier);
    if (parent)
        parent->m_children[index] = std::move(replacement);
}

void OsMenuBuilder::replaceChildrenOfMenuForIdentifier(OsMenuIdentifier const& identifier,
    std::function<std::vector<std::shared_ptr<OsMenuElement>>(std::vector<std::shared_ptr<OsMenuElement>> const&)> block)
{
    auto menu = menuForIdentifier(identifier);
    if (!menu || !block)
        return;
    auto children = block(menu->children());
    std::erase(children, nullptr);
    menu->m_children = std::move(children);
}

void OsMenuBuilder::insertSiblingMenuBeforeMenuForIdentifier(std::shared_ptr<OsMenu> menu, OsMenuIdentifier const& sibling)
{
    auto [parent, index] = parentOf(sibling);
    if (parent && menu)
        parent->m_children.insert(parent->m_children.begin() + ptrdiff_t(index), std::move(menu));
}

void OsMenuBuilder::insertSiblingMenuAfterMenuForIdentifier(std::shared_ptr<OsMenu> menu, OsMenuIdentifier const& sibling)
{
    auto [parent, index] = parentOf(sibling);
    if (parent && menu)
        parent->m_children.insert(parent->m_children.begin() + ptrdiff_t(index) + 1, std::move(menu));
}

void OsMenuBuilder::insertChildMenuAtStartOfMenuForIdentifier(std::shared_ptr<OsMenu> menu, OsMenuIdentifier const& parent)
{
    insertElementsAtStartOfMenuForIdentifier({ std::move(menu) }, parent);
}

void OsMenuBuilder::insertChildMenuAtEndOfMenuForIdentifier(std::shared_ptr<OsMenu> menu, OsMenuIdentifier const& parent)
{
    insertElementsAtEndOfMenuForIdentifier({ std::move(menu) }, parent);
}

void OsMenuBuilder::insertElementsAtStartOfMenuForIdentifier(std::vector<std::shared_ptr<OsMenuElement>> elements, OsMenuIdentifier const& parent)
{
    auto menu = menuForIdentifier(parent);
    if (!menu)
        return;
    std::erase(elements, nullptr);
    menu->m_children.insert(menu->m_children.begin(), elements.begin(), elements.end());
}

void OsMenuBuilder::insertElementsAtEndOfMenuForIdentifier(std::vector<std::shared_ptr<OsMenuElement>> elements, OsMenuIdentifier const& parent)
{
    auto menu = menuForIdentifier(parent);
    if (!menu)
        return;
    std::erase(elements, nullptr);
    menu->m_children.insert(menu->m_children.end(), elements.begin(), elements.end());
}

void OsMenuBuilder::removeMenuForIdentifier(OsMenuIdentifier const& identifier)
{
    auto [parent, index] = parentOf(identifier);
    if (parent)
        parent->m_children.erase(parent->m_children.begin() + ptrdiff_t(index));
}
