#pragma once

#include <memory>
#include <string>
#include <variant>

class OsViewController;

// What a child whose appearance callbacks its container forwards by hand is
// told: the begin and end calls, always in balanced pairs.
class AppearanceTransitionable {
public:
    virtual ~AppearanceTransitionable() = default;
    virtual void beginAppearanceTransition(bool isAppearing, bool animated) = 0;
    virtual void endAppearanceTransition() = 0;
};

// A view controller seen as a transitionable child.
class ViewControllerAppearanceTransitionable : public AppearanceTransitionable {
public:
    explicit ViewControllerAppearanceTransitionable(OsViewController& controller) : m_controller(controller) { }
    void beginAppearanceTransition(bool isAppearing, bool animated) override;
    void endAppearanceTransition() override;

private:
    OsViewController& m_controller;
};

// The four appearance states of such a child.
struct AppearanceState {
    struct Appearing { bool animated { false }; bool operator==(Appearing const&) const = default; };
    struct Disappearing { bool animated { false }; bool operator==(Disappearing const&) const = default; };
    struct Disappeared { bool operator==(Disappeared const&) const = default; };
    struct Appeared { bool operator==(Appeared const&) const = default; };
    std::variant<Appearing, Disappearing, Disappeared, Appeared> value;

    static AppearanceState appearing(bool animated) { return { Appearing { animated } }; }
    static AppearanceState disappearing(bool animated) { return { Disappearing { animated } }; }
    static AppearanceState disappeared() { return { Disappeared {} }; }
    static AppearanceState appeared() { return { Appeared {} }; }
    bool operator==(AppearanceState const&) const = default;
    std::string debugDescription() const;

    // Issues exactly the calls that take the observer from one state to the other.
    static void notifyTransition(AppearanceState const& from, AppearanceState const& to, AppearanceTransitionable& observer);
};
