#include "AppearanceState.h"

#include "OsViewController.h"

void ViewControllerAppearanceTransitionable::beginAppearanceTransition(bool isAppearing, bool animated)
{
    m_controller.beginAppearanceTransition(isAppearing, animated);
}

void ViewControllerAppearanceTransitionable::endAppearanceTransition()
{
    m_controller.endAppearanceTransition();
}

std::string AppearanceState::debugDescription() const
{
    if (auto appearing = std::get_if<Appearing>(&value))
        return appearing->animated ? "Appearing animated" : "Appearing non animated";
    if (auto disappearing = std::get_if<Disappearing>(&value))
        return disappearing->animated ? "Disappearing animated" : "Disappearing non animated";
    if (std::holds_alternative<Disappeared>(value))
        return "Disappeared";
    return "Appeared";
}

void AppearanceState::notifyTransition(AppearanceState const& from, AppearanceState const& to, AppearanceTransitionable& observer)
{
    // Same case, whatever the animated flags: nothing.
    if (from.value.index() == to.value.index())
        return;
    auto begin = [&](bool appearing, bool animated) { observer.beginAppearanceTransition(appearing, animated); };
    auto end = [&] { observer.endAppearanceTransition(); };
    bool toAnimated = false;
    if (auto appearing = std::get_if<Appearing>(&to.value))
        toAnimated = appearing->animated;
    if (auto disappearing = std::get_if<Disappearing>(&to.value))
        toAnimated = disappearing->animated;

    if (std::holds_alternative<Appearing>(from.value)) {
        if (std::holds_alternative<Disappearing>(to.value)) {
            end();
            begin(false, toAnimated);
        } else if (std::holds_alternative<Disappeared>(to.value)) {
            end();
            begin(false, false);
            end();
        } else {
            end();
        }
    } else if (std::holds_alternative<Disappearing>(from.value)) {
        if (std::holds_alternative<Appearing>(to.value)) {
            end();
            begin(true, toAnimated);
        } else if (std::holds_alternative<Disappeared>(to.value)) {
            end();
        } else {
            end();
            begin(true, false);
            end();
        }
    } else if (std::holds_alternative<Disappeared>(from.value)) {
        if (std::holds_alternative<Appearing>(to.value)) {
            begin(true, toAnimated);
        } else if (std::holds_alternative<Appeared>(to.value)) {
            begin(true, false);
            end();
        }
    } else {
        if (std::holds_alternative<Disappearing>(to.value)) {
            begin(false, toAnimated);
        } else if (std::holds_alternative<Disappeared>(to.value)) {
            begin(false, false);
            end();
        }
    }
}
