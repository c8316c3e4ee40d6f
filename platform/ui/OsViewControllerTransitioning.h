#pragma once

#include <memory>
#include <string>

class OsView;
class OsViewController;

// What a custom transition between view controllers is given: the two
// controllers and their views, the container the animation happens in, and
// the report that the transition ended.
class OsViewControllerContextTransitioning {
public:
    virtual ~OsViewControllerContextTransitioning() = default;
    static constexpr char const* fromKey = "from";
    static constexpr char const* toKey = "to";
    virtual std::shared_ptr<OsView> containerView() const = 0;
    virtual std::shared_ptr<OsViewController> viewControllerForKey(std::string const& key) const = 0;
    virtual std::shared_ptr<OsView> viewForKey(std::string const& key) const = 0;
    virtual bool transitionWasCancelled() const = 0;
    virtual void completeTransition(bool didComplete) = 0;
};

// Animates a transition inside the context's container.
class OsViewControllerAnimatedTransitioning {
public:
    virtual ~OsViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(std::shared_ptr<OsViewControllerContextTransitioning> const&) const = 0;
    virtual void animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const&) = 0;
};
