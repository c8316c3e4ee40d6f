#pragma once

#include "RDAppLaunchBlock.h"
#include "RDAppLaunchCoordinating.h"

#include "OsDispatch.h"

#include <map>
#include <vector>

class RDAppLaunchAssertionCoordinator;

// Orders everything that waits for a stage of start-up. Blocks wait for a
// mask of conditions, optionally with a time-out; a condition signalled
// while holds are on it stays pending until the last hold is released. The
// state lives behind a private serial queue, touched only synchronously; no
// caller's block ever runs on that queue.
class RDAppLaunchCoordinator : public OsObject, public RDAppLaunchCoordinating {
public:
    static std::shared_ptr<RDAppLaunchCoordinator> create();

    // RDAppLaunchCoordinating
    std::shared_ptr<GZAssertion> appLaunchCoordinatorHoldAtConditionAssertion(RDAppLaunchCondition) override;
    std::shared_ptr<GZAssertion> appLaunchCoordinatorHoldAtLaunchingAssertion() override;
    bool appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchCondition) override;
    bool appLaunchCoordinatorHasAppLaunched() override;
    void appLaunchCoordinatorPerformBlockWhenLaunched(std::function<void()>) override;
    void appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMask, std::function<void(bool execute)>) override;

    // The block gets execute and timed-out; after the time-out (on OsClock)
    // it runs with timed-out YES unless it already ran.
    void appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMask, double timeout,
        std::function<void(bool execute, bool timedOut)>);

    // Main thread only.
    void signalConditionSatisfied(RDAppLaunchCondition);
    void signalConditionSatisfied(RDAppLaunchCondition, std::function<void()> notifyBlock);
    void signalConditionSatisfied(RDAppLaunchCondition, double timeout, std::function<void(bool timedOut)> notifyBlock);

    RDAppLaunchConditionMask currentConditionMask();
    RDAppLaunchConditionMask pendingConditionMask();
    std::string description();
    std::string className() const override { return "RDAppLaunchCoordinator"; }

private:
    RDAppLaunchCoordinator() = default;

    std::shared_ptr<RDAppLaunchBlock> onConditionMask(RDAppLaunchConditionMask, uint64_t flags, RDAppLaunchBlock::Block);
    std::shared_ptr<RDAppLaunchBlock> onConditionMask(RDAppLaunchConditionMask, double timeout, uint64_t flags,
        RDAppLaunchBlock::Block);
    // Inside the queue: the blocks that became due, in queued order.
    std::vector<std::shared_ptr<RDAppLaunchBlock>> conditionSatisfied(RDAppLaunchCondition, bool invalidatingAssertion);
    void dispatchBlocks(std::vector<std::shared_ptr<RDAppLaunchBlock>> const&);
    void launchBlockTimedout(std::shared_ptr<RDAppLaunchBlock> const&);

    OsDispatchQueueRef m_queue;
    RDAppLaunchConditionMask m_currentConditionMask { 0 };
    RDAppLaunchConditionMask m_pendingConditionMask { 0 };
    std::vector<std::shared_ptr<RDAppLaunchBlock>> m_launchBlocks;
    std::map<RDAppLaunchCondition, std::shared_ptr<RDAppLaunchAssertionCoordinator>> m_coordinators;
};
