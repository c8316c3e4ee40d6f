#include "OsMenu.h"

#include <algorithm>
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
