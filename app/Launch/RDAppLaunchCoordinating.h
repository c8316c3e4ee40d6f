#pragma once

#include "GZAssertion.h"
#include "RDAppLaunchCondition.h"

#include <functional>
#include <memory>

// How code outside the application delegate waits on start-up stages.
class RDAppLaunchCoordinating {
public:
    virtual ~RDAppLaunchCoordinating() = default;
    // Nothing when the condition is already satisfied.
    virtual std::shared_ptr<GZAssertion> appLaunchCoordinatorHoldAtConditionAssertion(RDAppLaunchCondition) = 0;
    virtual std::shared_ptr<GZAssertion> appLaunchCoordinatorHoldAtLaunchingAssertion() = 0;
    virtual bool appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchCondition) = 0;
    virtual bool appLaunchCoordinatorHasAppLaunched() = 0;
    virtual void appLaunchCoordinatorPerformBlockWhenLaunched(std::function<void()>) = 0;
    // The block receives the execute flag.
    virtual void appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMask, std::function<void(bool execute)>) = 0;
};
