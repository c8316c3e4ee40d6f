#pragma once

#include "OsEvent.h"
#include "OsObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OsCommand;
class OsKeyCommand;
class OsMenuBuilder;

// An action is named as the platform names selectors: "copy:",
// "folira_pageForward:". A handler gets the sender (a command, a control,
// a key command) or null.
using OsSelector = std::string;
using OsActionHandler = std::function<void(std::shared_ptr<OsObject> const& sender)>;

// Something that takes part in event handling. Responders form a chain
// through nextResponder(): a view's next responder is its view controller
// when it is one's root view, else its superview; a view controller's is its
// view's superview (or its presenting controller); a window's is the
// application. Unhandled touches, presses and actions travel up the chain.
class OsResponder : public OsObject {
public:
    virtual std::shared_ptr<OsResponder> nextResponder() const { return nullptr; }

    // Touches. The defaults pass the touches to the next responder.
    virtual void touchesBegan(OsTouchSet const&, OsEvent const*);
    virtual void touchesMoved(OsTouchSet const&, OsEvent const*);
    virtual void touchesEnded(OsTouchSet const&, OsEvent const*);
    virtual void touchesCancelled(OsTouchSet const&, OsEvent const*);
    // Presses (keys). The defaults pass them on.
    virtual void pressesBegan(OsPressSet const&, OsEvent const*);
    virtual void pressesChanged(OsPressSet const&, OsEvent const*);
    virtual void pressesEnded(OsPressSet const&, OsEvent const*);
    virtual void pressesCancelled(OsPressSet const&, OsEvent const*);

    // The first responder: the responder that gets key presses and untargeted
    // actions first. One per window.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Asks the window to make this the first responder; false when it cannot
    // become one, is in no window, or the current one refuses to resign.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // Key commands this responder offers; the window matches presses against
    // the chain's commands, first responder first.
    virtual std::vector<std::shared_ptr<OsKeyCommand>> keyCommands() const { return {}; }

    // Actions. A responder handles the actions it has handlers for
    // (registered, or answered by handlerForAction in a subclass).
    void registerAction(OsSelector const& action, OsActionHandler handler);
    virtual OsActionHandler handlerForAction(OsSelector const& action) const;
    bool respondsToAction(OsSelector const& action) const { return bool(handlerForAction(action)); }
    // The default answers whether the responder handles the action.
    virtual bool canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const;
    // The responder that will handle the action: this one when it can perform
    // it, else the next responder's answer.
    virtual std::shared_ptr<OsResponder> targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender);
    // Lets a responder set a command's title, state or attributes before it
    // is shown or performed. The default leaves the command as it is.
    virtual void validateCommand(OsCommand&) { }
    // Sends the action up the chain from this responder; false when no one
    // handled it.
    bool tryToPerformAction(OsSelector const& action, std::shared_ptr<OsObject> const& sender);

    // Menus of the main menu bar: the application and responders add to the
    // builder.
    virtual void buildMenuWithBuilder(OsMenuBuilder&) { }

    // Accessibility escape (two-finger scrub); false when not handled.
    virtual bool accessibilityPerformEscape() { return false; }

    // The window whose first responder this can be (views: their window;
    // view controllers: their view's window).
    virtual std::shared_ptr<OsWindow> responderWindow() const { return nullptr; }

private:
    std::map<OsSelector, OsActionHandler> m_actionHandlers;
};
