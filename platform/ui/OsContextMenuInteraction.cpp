#include "OsContextMenuInteraction.h"

#include "OsLongPressGestureRecognizer.h"
#include "OsView.h"
#include "OsWindow.h"

namespace OsContextMenuInteractionDetail {
static std::weak_ptr<OsContextMenuInteraction>& presented()
{
    static std::weak_ptr<OsContextMenuInteraction> interaction;
    return interaction;
}
} // namespace OsContextMenuInteractionDetail

std::shared_ptr<OsContextMenuConfiguration> OsContextMenuConfiguration::create(std::string identifier, ActionProvider actionProvider)
{
    auto configuration = std::shared_ptr<OsContextMenuConfiguration>(new OsContextMenuConfiguration);
    configuration->m_identifier = std::move(identifier);
    configuration->m_actionProvider = std::move(actionProvider);
    return configuration;
}

std::shared_ptr<OsContextMenuInteraction> OsContextMenuInteraction::create(std::weak_ptr<OsContextMenuInteractionDelegate> delegate)
{
    auto interaction = std::shared_ptr<OsContextMenuInteraction>(new OsContextMenuInteraction);
    interaction->m_delegate = std::move(delegate);
    std::weak_ptr<OsContextMenuInteraction> weak = interaction;
    interaction->m_longPress = OsLongPressGestureRecognizer::create([weak](OsGestureRecognizer& recognizer) {
        auto self = weak.lock();
        auto view = self ? self->view() : nullptr;
        if (!view || recognizer.state() != OsGestureRecognizerState::Began)
            return;
        self->presentMenuAtLocation(recognizer.locationInView(view.get()));
    });
    return interaction;
}

std::shared_ptr<OsContextMenuInteraction> OsContextMenuInteraction::presentedInteraction()
{
    return OsContextMenuInteractionDetail::presented().lock();
}

void OsContextMenuInteraction::willMoveToView(OsView* view)
{
    if (m_menu)
        dismissMenu();
    if (auto old = this->view())
        old->removeGestureRecognizer(m_longPress);
}

void OsContextMenuInteraction::didMoveToView(OsView* view)
{
    if (view)
        view->addGestureRecognizer(m_longPress);
}

bool OsContextMenuInteraction::presentMenuAtLocation(OsPoint location)
{
    auto keepAlive = sharedAs<OsContextMenuInteraction>();
    auto delegate = m_delegate.lock();
    if (!delegate || !view())
        return false;
    auto configuration = delegate->contextMenuInteractionConfigurationForMenuAtLocation(*this, location);
    if (!configuration)
        return false;
    auto menu = configuration->actionProvider() ? configuration->actionProvider()({}) : nullptr;
    if (!menu)
        return false;
    if (auto other = presentedInteraction(); other && other != keepAlive)
        other->dismissMenu();
    // Commands show as their targets validate them.
    std::function<void(OsMenu&)> validate = [&](OsMenu& m) {
        for (auto& child : m.children()) {
            if (auto* command = dynamic_cast<OsCommand*>(child.get())) {
                auto target = view()->targetForActionWithSender(command->action(), child);
                if (target)
                    target->validateCommand(*command);
                else
                    command->setAttributes(command->attributes() | OsMenuElementAttributeDisabled);
            } else if (auto* submenu = dynamic_cast<OsMenu*>(child.get())) {
                validate(*submenu);
            }
        }
    };
    validate(*menu);
    m_configuration = configuration;
    m_menu = menu;
    OsContextMenuInteractionDetail::presented() = keepAlive;
    delegate->contextMenuInteractionWillDisplayMenuForConfiguration(*this, *configuration);
    return true;
}

bool OsContextMenuInteraction::performElementWithTitle(std::string const& title)
{
    auto keepAlive = sharedAs<OsContextMenuInteraction>();
    if (!m_menu)
        return false;
    auto element = m_menu->findElementWithTitle(title);
    if (!element)
        return false;
    bool performed = false;
    if (auto action = std::dynamic_pointer_cast<OsAction>(element)) {
        dismissMenu();
        performed = action->performWithSender(keepAlive);
    } else if (auto command = std::dynamic_pointer_cast<OsCommand>(element)) {
        if (command->isDisabled())
            return false;
        auto origin = view();
        dismissMenu();
        performed = origin && origin->tryToPerformAction(command->action(), command);
    }
    return performed;
}

void OsContextMenuInteraction::dismissMenu()
{
    if (!m_menu)
        return;
    auto keepAlive = sharedAs<OsContextMenuInteraction>();
    auto configuration = std::move(m_configuration);
    m_menu.reset();
    if (presentedInteraction() == keepAlive)
        OsContextMenuInteractionDetail::presented().reset();
    if (auto delegate = m_delegate.lock(); delegate && configuration)
        delegate->contextMenuInteractionWillEndForConfiguration(*this, *configuration);
}
