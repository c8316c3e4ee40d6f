#pragma once

#include "OsContextMenuInteraction.h"
#include "OsGeometry.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OsDismissalView;
class OsEditMenuInteraction;
class OsView;

// Posted by the default notification centre, with the interaction as
// object, each time a shown edit menu goes away.
inline constexpr char const* OsEditMenuDidHideNotification = "OsEditMenuDidHideNotification";

// Raw values are the platform's.
enum class OsEditMenuArrowDirection : int64_t { Automatic = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

// What an edit menu is shown for: an identifier of the caller's (any value;
// the delegate recognises its own) and the point it is shown at.
class OsEditMenuConfiguration : public OsObject {
public:
    static std::shared_ptr<OsEditMenuConfiguration> configurationWithIdentifier(std::any identifier, OsPoint sourcePoint);
    std::any const& identifier() const { return m_identifier; }
    OsPoint sourcePoint() const { return m_sourcePoint; }
    OsEditMenuArrowDirection preferredArrowDirection() const { return m_preferredArrowDirection; }
    void setPreferredArrowDirection(OsEditMenuArrowDirection direction) { m_preferredArrowDirection = direction; }

private:
    OsEditMenuConfiguration() = default;
    std::any m_identifier;
    OsPoint m_sourcePoint;
    OsEditMenuArrowDirection m_preferredArrowDirection { OsEditMenuArrowDirection::Automatic };
};

// Animations and completions that go with a menu appearing or going away.
class OsEditMenuInteractionAnimating {
public:
    void addAnimations(std::function<void()> animations) { m_animations.push_back(std::move(animations)); }
    void addCompletion(std::function<void()> completion) { m_completions.push_back(std::move(completion)); }

private:
    friend class OsEditMenuInteraction;
    std::vector<std::function<void()>> m_animations;
    std::vector<std::function<void()>> m_completions;
};

class OsEditMenuInteractionDelegate {
public:
    virtual ~OsEditMenuInteractionDelegate() = default;
    // The menu to show; empty (not answered) shows the suggested actions, a
    // null menu shows nothing.
    virtual std::optional<std::shared_ptr<OsMenu>> editMenuInteractionMenuForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration&,
        std::vector<std::shared_ptr<OsMenuElement>> const& suggestedActions) { return std::nullopt; }
    // The rectangle (in the view) the menu keeps clear of; empty: the
    // source point.
    virtual std::optional<OsRect> editMenuInteractionTargetRectForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration&) { return std::nullopt; }
    virtual void editMenuInteractionWillPresentMenuForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration&, OsEditMenuInteractionAnimating&) { }
    virtual void editMenuInteractionWillDismissMenuForConfiguration(OsEditMenuInteraction&, OsEditMenuConfiguration&, OsEditMenuInteractionAnimating&) { }
};

// The menu of actions shown over a selection: a row of buttons above the
// target rectangle (below it when there is no room above), in the view's
// window. Choosing an action runs its handler; choosing a command sends its
// action up the responder chain from the first responder in the view (or
// the view). The standard edit commands (cut, copy, paste, delete, select,
// select all) are suggested when something in that chain can perform them.
// A tap outside the menu dismisses it. One edit menu shows at a time.
class OsEditMenuInteraction : public OsInteraction {
public:
    static std::shared_ptr<OsEditMenuInteraction> create(std::weak_ptr<OsEditMenuInteractionDelegate>);
    static constexpr double menuHeight = 36;
    static constexpr double menuGap = 8;
    std::shared_ptr<OsEditMenuInteractionDelegate> delegate() const { return m_delegate.lock(); }

    void presentEditMenuWithConfiguration(std::shared_ptr<OsEditMenuConfiguration> const&);
    void dismissMenu();
    // Asks the delegate for the menu again (the shown one).
    void reloadVisibleMenu();
    // Places the shown menu again (its target moved).
    void updateVisibleMenuPositionAnimated(bool animated);
    // The location of the source point in a view's coordinates.
    OsPoint locationInView(OsView const*) const;

    std::shared_ptr<OsMenu> presentedMenu() const { return m_menu; }
    std::shared_ptr<OsEditMenuConfiguration> presentedConfiguration() const { return m_configuration; }
    // Where the menu is, in the window's coordinates, and the side its arrow
    // points from (Down: the menu is above the target).
    OsRect menuFrame() const { return m_menuFrame; }
    OsEditMenuArrowDirection arrowDirection() const { return m_arrowDirection; }
    std::shared_ptr<OsView> menuView() const { return m_menuView; }
    // Chooses the shown element with the title; false when there is none or
    // it is disabled.
    bool performElementWithTitle(std::string const& title);
    static std::shared_ptr<OsEditMenuInteraction> presentedInteraction();

    void willMoveToView(OsView*) override;

private:
    OsEditMenuInteraction() = default;
    std::vector<std::shared_ptr<OsMenuElement>> suggestedActions() const;
    std::shared_ptr<OsResponder> commandOrigin() const;
    std::shared_ptr<OsMenu> menuForConfiguration(OsEditMenuConfiguration&);
    void showMenuView();
    void removeMenuView();
    bool performElement(std::shared_ptr<OsMenuElement> const&);

    std::weak_ptr<OsEditMenuInteractionDelegate> m_delegate;
    std::shared_ptr<OsEditMenuConfiguration> m_configuration;
    std::shared_ptr<OsMenu> m_menu;
    OsRect m_menuFrame;
    OsEditMenuArrowDirection m_arrowDirection { OsEditMenuArrowDirection::Automatic };
    std::shared_ptr<OsView> m_menuView;
    std::shared_ptr<OsDismissalView> m_dismissalView;
};
