#pragma once

#include "OsEvent.h"
#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsResponder;

using OsMenuElementAttributes = int64_t;
inline constexpr OsMenuElementAttributes OsMenuElementAttributeDisabled = 1 << 0;
inline constexpr OsMenuElementAttributes OsMenuElementAttributeDestructive = 1 << 1;
inline constexpr OsMenuElementAttributes OsMenuElementAttributeHidden = 1 << 2;
inline constexpr OsMenuElementAttributes OsMenuElementAttributeKeepsMenuPresented = 1 << 3;

enum class OsMenuElementState : int64_t { Off = 0, On = 1, Mixed = 2 };

// The common base of menus, commands and actions.
class OsMenuElement : public OsObject {
public:
    std::string const& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::string const& subtitle() const { return m_subtitle; }
    void setSubtitle(std::string subtitle) { m_subtitle = std::move(subtitle); }
    // The name of a system image (symbol), or empty.
    std::string const& imageName() const { return m_imageName; }
    void setImageName(std::string name) { m_imageName = std::move(name); }
    std::string const& accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }

protected:
    OsMenuElement() = default;

private:
    std::string m_title;
    std::string m_subtitle;
    std::string m_imageName;
    std::string m_accessibilityLabel;
};

// A command sent up the responder chain when chosen: its action travels from
// the first responder to the first responder that can perform it.
class OsCommand : public OsMenuElement {
public:
    static std::shared_ptr<OsCommand> create(std::string title, std::string imageName, std::string action, OsValue propertyList = {});

    std::string const& action() const { return m_action; }
    OsValue const& propertyList() const { return m_propertyList; }
    std::string const& discoverabilityTitle() const { return m_discoverabilityTitle; }
    void setDiscoverabilityTitle(std::string title) { m_discoverabilityTitle = std::move(title); }
    OsMenuElementAttributes attributes() const { return m_attributes; }
    void setAttributes(OsMenuElementAttributes attributes) { m_attributes = attributes; }
    OsMenuElementState state() const { return m_state; }
    void setState(OsMenuElementState state) { m_state = state; }
    bool isDisabled() const { return m_attributes & OsMenuElementAttributeDisabled; }
    bool isHidden() const { return m_attributes & OsMenuElementAttributeHidden; }

protected:
    OsCommand() = default;
    std::string m_action;
    OsValue m_propertyList;

private:
    std::string m_discoverabilityTitle;
    OsMenuElementAttributes m_attributes { 0 };
    OsMenuElementState m_state { OsMenuElementState::Off };
};

// A command bound to a key and modifiers.
class OsKeyCommand : public OsCommand {
public:
    static std::shared_ptr<OsKeyCommand> create(std::string input, OsKeyModifierFlags modifierFlags, std::string action, std::string title = {}, std::string imageName = {}, OsValue propertyList = {});

    std::string const& input() const { return m_input; }
    OsKeyModifierFlags modifierFlags() const { return m_modifierFlags; }
    bool wantsPriorityOverSystemBehavior() const { return m_wantsPriority; }
    void setWantsPriorityOverSystemBehavior(bool value) { m_wantsPriority = value; }
    // When true (the default), arrow keys swap left and right in a
    // right-to-left layout.
    bool allowsAutomaticMirroring() const { return m_allowsAutomaticMirroring; }
    void setAllowsAutomaticMirroring(bool value) { m_allowsAutomaticMirroring = value; }
    bool allowsAutomaticLocalization() const { return m_allowsAutomaticLocalization; }
    void setAllowsAutomaticLocalization(bool value) { m_allowsAutomaticLocalization = value; }

    // Whether a key press triggers the command: same input (letters compared
    // without case) and the same modifiers among shift, control, option and
    // command. rightToLeft mirrors the arrow inputs when allowed.
    bool matches(OsKey const&, bool rightToLeft = false) const;

private:
    OsKeyCommand() = default;
    std::string m_input;
    OsKeyModifierFlags m_modifierFlags { OsKeyModifierNone };
    bool m_wantsPriority { false };
    bool m_allowsAutomaticMirroring { true };
    bool m_allowsAutomaticLocalization { true };
};

// A menu element that runs its own handler when chosen.
class OsAction : public OsMenuElement {
public:
    using Handler = std::function<void(OsAction&)>;
    static std::shared_ptr<OsAction> create(std::string title, std::string imageName, std::string identifier, Handler handler);

    std::string const& identifier() const { return m_identifier; }
    OsMenuElementAttributes attributes() const { return m_attributes; }
    void setAttributes(OsMenuElementAttributes attributes) { m_attributes = attributes; }
    OsMenuElementState state() const { return m_state; }
    void setState(OsMenuElementState state) { m_state = state; }
    // The object that sent the action (the control, or null from a menu).
    std::shared_ptr<OsObject> sender() const { return m_sender.lock(); }
    // Runs the handler; a disabled action does nothing and answers false.
    bool performWithSender(std::shared_ptr<OsObject> const& sender);

private:
    OsAction() = default;
    std::string m_identifier;
    Handler m_handler;
    OsMenuElementAttributes m_attributes { 0 };
    OsMenuElementState m_state { OsMenuElementState::Off };
    std::weak_ptr<OsObject> m_sender;
};

using OsMenuIdentifier = std::string;
inline constexpr char const* OsMenuRoot = "com.kestrane.menu.root";
inline constexpr char const* OsMenuApplication = "com.kestrane.menu.application";
inline constexpr char const* OsMenuFile = "com.kestrane.menu.file";
inline constexpr char const* OsMenuEdit = "com.kestrane.menu.edit";
inline constexpr char const* OsMenuStandardEdit = "com.kestrane.menu.standardEdit";
inline constexpr char const* OsMenuFormat = "com.kestrane.menu.format";
inline constexpr char const* OsMenuView = "com.kestrane.menu.view";
inline constexpr char const* OsMenuWindow = "com.kestrane.menu.window";
inline constexpr char const* OsMenuHelp = "com.kestrane.menu.help";

using OsMenuOptions = int64_t;
inline constexpr OsMenuOptions OsMenuOptionsDisplayInline = 1 << 0;
inline constexpr OsMenuOptions OsMenuOptionsDestructive = 1 << 1;
inline constexpr OsMenuOptions OsMenuOptionsSingleSelection = 1 << 5;
inline constexpr OsMenuOptions OsMenuOptionsDisplayAsPalette = 1 << 7;

enum class OsMenuElementSize : int64_t { Small = 0, Medium = 1, Large = 2, Automatic = -1 };

// A titled group of menu elements; inline menus show their children in
// place, separated from their neighbours.
class OsMenu : public OsMenuElement {
public:
    static std::shared_ptr<OsMenu> create(std::string title, std::string imageName, OsMenuIdentifier identifier, OsMenuOptions options,
        std::vector<std::shared_ptr<OsMenuElement>> children);
    static std::shared_ptr<OsMenu> create(std::vector<std::shared_ptr<OsMenuElement>> children) { return create({}, {}, {}, 0, std::move(children)); }
    OsMenuIdentifier const& identifier() const { return m_identifier; }
    OsMenuOptions options() const { return m_options; }
    std::vector<std::shared_ptr<OsMenuElement>> const& children() const { return m_children; }
    OsMenuElementSize preferredElementSize() const { return m_elementSize; }
    void setPreferredElementSize(OsMenuElementSize size) { m_elementSize = size; }
    std::shared_ptr<OsMenu> menuByReplacingChildren(std::vector<std::shared_ptr<OsMenuElement>> children) const;
    // Depth first, this menu included.
    std::shared_ptr<OsMenu> findMenu(OsMenuIdentifier const&);
    // The first element with the title (depth first), for choosing.
    std::shared_ptr<OsMenuElement> findElementWithTitle(std::string const&) const;
    // The menu as indented text, one element per line.
    std::string outline(int depth = 0) const;

private:
    friend class OsMenuBuilder;
    OsMenu() = default;
    OsMenuIdentifier m_identifier;
    OsMenuOptions m_options { 0 };
    OsMenuElementSize m_elementSize { OsMenuElementSize::Automatic };
    std::vector<std::shared_ptr<OsMenuElement>> m_children;
};

// Edits a menu tree (the main menu, or a context menu being built): find,
// replace, insert next to or inside, and remove menus by identifier.
// Operations on identifiers that are not in the tree do nothing.
class OsMenuBuilder {
public:
    explicit OsMenuBuilder(std::shared_ptr<OsMenu> root);
    // The main menu with the platform's standard menus, empty.
    static OsMenuBuilder mainMenuBuilder();
    std::shared_ptr<OsMenu> root() const { return m_root; }
    std::shared_ptr<OsMenu> menuForIdentifier(OsMenuIdentifier const&) const;
    std::shared_ptr<OsCommand> commandForAction(std::string const& action) const;
    void replaceMenuForIdentifier(OsMenuIdentifier const&, std::shared_ptr<OsMenu> replacement);
    void replaceChildrenOfMenuForIdentifier(OsMenuIdentifier const&, std::function<std::vector<std::shared_ptr<OsMenuElement>>(std::vector<std::shared_ptr<OsMenuElement>> const&)>);
    void insertSiblingMenuBeforeMenuForIdentifier(std::shared_ptr<OsMenu>, OsMenuIdentifier const& sibling);
    void insertSiblingMenuAfterMenuForIdentifier(std::shared_ptr<OsMenu>, OsMenuIdentifier const& sibling);
    void insertChildMenuAtStartOfMenuForIdentifier(std::shared_ptr<OsMenu>, OsMenuIdentifier const& parent);
    void insertChildMenuAtEndOfMenuForIdentifier(std::shared_ptr<OsMenu>, OsMenuIdentifier const& parent);
    void insertElementsAtStartOfMenuForIdentifier(std::vector<std::shared_ptr<OsMenuElement>>, OsMenuIdentifier const& parent);
    void insertElementsAtEndOfMenuForIdentifier(std::vector<std::shared_ptr<OsMenuElement>>, OsMenuIdentifier const& parent);
    void removeMenuForIdentifier(OsMenuIdentifier const&);

private:
    // The menu holding the identified menu, and its index there.
    std::pair<std::shared_ptr<OsMenu>, size_t> parentOf(OsMenuIdentifier const&) const;
    std::shared_ptr<OsMenu> m_root;
};
