#pragma once

#include "OsMenu.h"
#include "OsObject.h"

#include <functional>
#include <memory>

class OsContextMenuInteraction;
class OsLongPressGestureRecognizer;
class OsView;

// Something added to a view that adds behaviour (gestures, menus).
class OsInteraction : public OsObject {
public:
    std::shared_ptr<OsView> view() const { return m_view.lock(); }
    virtual void willMoveToView(OsView*) { }
    virtual void didMoveToView(OsView*) { }

private:
    friend class OsView;
    std::weak_ptr<OsView> m_view;
};

// What a context menu shows: an identifier and the menu, built when shown
// from the suggested elements.
class OsContextMenuConfiguration : public OsObject {
public:
    using ActionProvider = std::function<std::shared_ptr<OsMenu>(std::vector<std::shared_ptr<OsMenuElement>> const& suggestedActions)>;
    static std::shared_ptr<OsContextMenuConfiguration> create(std::string identifier, ActionProvider actionProvider);
    std::string const& identifier() const { return m_identifier; }
    ActionProvider const& actionProvider() const { return m_actionProvider; }

private:
    OsContextMenuConfiguration() = default;
    std::string m_identifier;
    ActionProvider m_actionProvider;
};

class OsContextMenuInteractionDelegate {
public:
    virtual ~OsContextMenuInteractionDelegate() = default;
    // Null: no menu at this point.
    virtual std::shared_ptr<OsContextMenuConfiguration> contextMenuInteractionConfigurationForMenuAtLocation(OsContextMenuInteraction&, OsPoint location) = 0;
    virtual void contextMenuInteractionWillDisplayMenuForConfiguration(OsContextMenuInteraction&, OsContextMenuConfiguration&) { }
    virtual void contextMenuInteractionWillEndForConfiguration(OsContextMenuInteraction&, OsContextMenuConfiguration&) { }
};

// Shows a menu when its view is long-pressed (or on request). The menu stays
// up until an element is chosen or it is dismissed; choosing an action runs
// its handler, choosing a command sends its action up the responder chain
// from the view, after the target validated it.
class OsContextMenuInteraction : public OsInteraction {
public:
    static std::shared_ptr<OsContextMenuInteraction> create(std::weak_ptr<OsContextMenuInteractionDelegate>);
    std::shared_ptr<OsContextMenuInteractionDelegate> delegate() const { return m_delegate.lock(); }

    // Shows the menu for the location (in the view); false when the delegate
    // gives none.
    bool presentMenuAtLocation(OsPoint);
    std::shared_ptr<OsMenu> presentedMenu() const { return m_menu; }
    std::shared_ptr<OsContextMenuConfiguration> presentedConfiguration() const { return m_configuration; }
    // Chooses the element with the title in the shown menu; false when there
    // is none, or it is disabled.
    bool performElementWithTitle(std::string const& title);
    void dismissMenu();
    // The interaction whose menu is up, if any (one at a time).
    static std::shared_ptr<OsContextMenuInteraction> presentedInteraction();

    void didMoveToView(OsView*) override;
    void willMoveToView(OsView*) override;

private:
    OsContextMenuInteraction() = default;
    std::weak_ptr<OsContextMenuInteractionDelegate> m_delegate;
    std::shared_ptr<OsLongPressGestureRecognizer> m_longPress;
    std::shared_ptr<OsContextMenuConfiguration> m_configuration;
    std::shared_ptr<OsMenu> m_menu;
};
