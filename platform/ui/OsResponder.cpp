#include "OsResponder.h"

#include "OsWindow.h"

void OsResponder::touchesBegan(OsTouchSet const& touches, OsEvent const* event)
{
    if (auto next = nextResponder())
        next->touchesBegan(touches, event);
}

void OsResponder::touchesMoved(OsTouchSet const& touches, OsEvent const* event)
{
    if (auto next = nextResponder())
        next->touchesMoved(touches, event);
}

void OsResponder::touchesEnded(OsTouchSet const& touches, OsEvent const* event)
{
    if (auto next = nextResponder())
        next->touchesEnded(touches, event);
}

void OsResponder::touchesCancelled(OsTouchSet const& touches, OsEvent const* event)
{
    if (auto next = nextResponder())
        next->touchesCancelled(touches, event);
}

void OsResponder::pressesBegan(OsPressSet const& presses, OsEvent const* event)
{
    if (auto next = nextResponder())
        next->pressesBegan(presses, event);
}

void OsResponder::pressesChanged(OsPressSet const& presses, OsEvent const* event)
{
    if (auto next = nextResponder())
        next->pressesChanged(presses, event);
}

void OsResponder::pressesEnded(OsPressSet const& presses, OsEvent const* event)
{
    if (auto next = nextResponder())
        next->pressesEnded(presses, event);
}

void OsResponder::pressesCancelled(OsPressSet const& presses, OsEvent const* event)
{
    if (auto next = nextResponder())
        next->pressesCancelled(presses, event);
}

bool OsResponder::becomeFirstResponder()
{
    if (!canBecomeFirstResponder())
        return false;
    auto window = responderWindow();
    if (!window)
        return false;
    return window->makeFirstResponder(sharedAs<OsResponder>());
}

bool OsResponder::resignFirstResponder()
{
    if (!canResignFirstResponder())
        return false;
    if (auto window = responderWindow(); window && window->firstResponder().get() == this)
        window->makeFirstResponder(nullptr);
    return true;
}

bool OsResponder::isFirstResponder() const
{
    auto window = responderWindow();
    return window && window->firstResponder().get() == this;
}

void OsResponder::registerAction(OsSelector const& action, OsActionHandler handler)
{
    if (handler)
        m_actionHandlers[action] = std::move(handler);
    else
        m_actionHandlers.erase(action);
}

OsActionHandler OsResponder::handlerForAction(OsSelector const& action) const
{
    auto it = m_actionHandlers.find(action);
    return it == m_actionHandlers.end() ? OsActionHandler() : it->second;
}

bool OsResponder::canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const&) const
{
    return respondsToAction(action);
}

std::shared_ptr<OsResponder> OsResponder::targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender)
{
    if (canPerformActionWithSender(action, sender))
        return sharedAs<OsResponder>();
    auto next = nextResponder();
    return next ? next->targetForActionWithSender(action, sender) : nullptr;
}

bool OsResponder::tryToPerformAction(OsSelector const& action, std::shared_ptr<OsObject> const& sender)
{
    auto target = targetForActionWithSender(action, sender);
    if (!target)
        return false;
    auto handler = target->handlerForAction(action);
    if (!handler)
        return false;
    handler(sender);
    return true;
}
