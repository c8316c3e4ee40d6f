#include "RDAppLaunchCoordinator.h"

#include "HXAssertionReporting.h"
#include "HXSignpostLogs.h"
#include "RDAppLaunchAssertion.h"
#include "RDAppLaunchAssertionCoordinator.h"

#include "OsLog.h"

#include <cstdio>

namespace RDAppLaunchCoordinatorDetail {
constexpr uint64_t traceCode = 725353724;

std::string name(RDAppLaunchCondition condition)
{
    return StringFromRDAppLaunchCondition(condition).value_or(std::to_string(condition));
}

bool checkMainThread(char const* function)
{
    if (OsDispatchQueue::isMainThread())
        return true;
    HXReportAssertionFailureWithMessage("RDAppLaunchCoordinator", __LINE__, function, "[OsThread isMainThread]",
        OsMainThreadMessage);
    return false;
}
}

std::shared_ptr<RDAppLaunchCoordinator> RDAppLaunchCoordinator::create()
{
    auto coordinator = std::shared_ptr<RDAppLaunchCoordinator>(new RDAppLaunchCoordinator);
    coordinator->m_queue = OsDispatchQueue::createSerial("RDAppLaunchCoordinator");
    return coordinator;
}

RDAppLaunchConditionMask RDAppLaunchCoordinator::currentConditionMask()
{
    return m_queue->syncResult([&] { return m_currentConditionMask; });
}

RDAppLaunchConditionMask RDAppLaunchCoordinator::pendingConditionMask()
{
    return m_queue->syncResult([&] { return m_pendingConditionMask; });
}

std::string RDAppLaunchCoordinator::description()
{
    auto [current, pending] = m_queue->syncResult([&] { return std::pair { m_currentConditionMask, m_pendingConditionMask }; });
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(this));
    return "<RDAppLaunchCoordinator: " + std::string(address) + ", currentConditionMask: "
        + StringFromRDAppLaunchConditionMask(current).value_or("(null)") + ", pendingConditionMask: "
        + StringFromRDAppLaunchConditionMask(pending).value_or("(null)") + ">";
}

std::shared_ptr<RDAppLaunchBlock> RDAppLaunchCoordinator::onConditionMask(RDAppLaunchConditionMask mask, uint64_t flags,
    RDAppLaunchBlock::Block block)
{
    if (!block)
        return nullptr;
    std::shared_ptr<RDAppLaunchBlock> queued;
    bool dueNow = m_queue->syncResult([&] {
        if (!(mask & ~m_currentConditionMask))
            return true;
        queued = RDAppLaunchBlock::create(mask, flags, block);
        m_launchBlocks.push_back(queued);
        return false;
    });
    if (dueNow) {
        block(true, false);
        return nullptr;
    }
    return queued;
}

std::shared_ptr<RDAppLaunchBlock> RDAppLaunchCoordinator::onConditionMask(RDAppLaunchConditionMask mask, double timeout,
    uint64_t flags, RDAppLaunchBlock::Block block)
{
    auto queued = onConditionMask(mask, flags, std::move(block));
    if (queued) {
        OsDispatchQueue::main()->after(OsSeconds(timeout), [weak = weakAs<RDAppLaunchCoordinator>(), queued] {
            if (auto self = weak.lock())
                self->launchBlockTimedout(queued);
        });
    }
    return queued;
}

void RDAppLaunchCoordinator::launchBlockTimedout(std::shared_ptr<RDAppLaunchBlock> const& launchBlock)
{
    RDAppLaunchCoordinatorDetail::checkMainThread("-[RDAppLaunchCoordinator _launchBlockTimedout:]");
    bool removed = m_queue->syncResult([&] {
        auto found = std::find(m_launchBlocks.begin(), m_launchBlocks.end(), launchBlock);
        if (found == m_launchBlocks.end())
            return false;
        m_launchBlocks.erase(found);
        return true;
    });
    if (removed)
        launchBlock->block()(true, true);
}

void RDAppLaunchCoordinator::appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMask mask,
    std::function<void(bool execute)> block)
{
    if (!block)
        return;
    onConditionMask(mask, 0, [block = std::move(block)](bool execute, bool) { block(execute); });
}

void RDAppLaunchCoordinator::appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMask mask, double timeout,
    std::function<void(bool execute, bool timedOut)> block)
{
    onConditionMask(mask, timeout, 0, std::move(block));
}

void RDAppLaunchCoordinator::appLaunchCoordinatorPerformBlockWhenLaunched(std::function<void()> block)
{
    if (!block)
        return;
    onConditionMask(RDAppLaunchConditionMaskFor(RDAppLaunchConditionLaunched), 0,
        [block = std::move(block)](bool, bool) { block(); });
}

bool RDAppLaunchCoordinator::appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchCondition condition)
{
    return currentConditionMask() & RDAppLaunchConditionMaskFor(condition);
}

bool RDAppLaunchCoordinator::appLaunchCoordinatorHasAppLaunched()
{
    return appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionLaunched);
}

void RDAppLaunchCoordinator::signalConditionSatisfied(RDAppLaunchCondition condition)
{
    using namespace RDAppLaunchCoordinatorDetail;
    checkMainThread("-[RDAppLaunchCoordinator signalConditionSatisfied:]");
    OsSignpost::tracePoint(traceCode, 2, condition);
    auto due = m_queue->syncResult([&] { return conditionSatisfied(condition, false); });
    dispatchBlocks(due);
    OsSignpost::tracePoint(traceCode, 3, condition);
}

void RDAppLaunchCoordinator::signalConditionSatisfied(RDAppLaunchCondition condition, std::function<void()> notifyBlock)
{
    signalConditionSatisfied(condition);
    if (notifyBlock) {
        onConditionMask(RDAppLaunchConditionMaskFor(condition), RDAppLaunchBlock::NotifyFlag,
            [notifyBlock = std::move(notifyBlock)](bool, bool) { notifyBlock(); });
    }
}

void RDAppLaunchCoordinator::signalConditionSatisfied(RDAppLaunchCondition condition, double timeout,
    std::function<void(bool timedOut)> notifyBlock)
{
    signalConditionSatisfied(condition);
    if (notifyBlock) {
        onConditionMask(RDAppLaunchConditionMaskFor(condition), timeout, RDAppLaunchBlock::NotifyFlag,
            [notifyBlock = std::move(notifyBlock)](bool, bool timedOut) { notifyBlock(timedOut); });
    }
}

std::vector<std::shared_ptr<RDAppLaunchBlock>> RDAppLaunchCoordinator::conditionSatisfied(RDAppLaunchCondition condition,
    bool invalidatingAssertion)
{
    using RDAppLaunchCoordinatorDetail::name;
    auto bit = RDAppLaunchConditionMaskFor(condition);
    auto holder = m_coordinators.find(condition);
    if (!invalidatingAssertion && holder != m_coordinators.end() && holder->second->holdCount() > 0) {
        m_pendingConditionMask |= bit;
        HXIMLog().notice("RDAppLaunchCoordinator: Condition satisfied but waiting for assertion invalidation: {}", OsPublic(name(condition)));
        return {};
    }
    if (invalidatingAssertion) {
        if (!(m_pendingConditionMask & bit)) {
            HXIMLog().notice("RDAppLaunchCoordinator: Assertion invalidated but waiting for explicit condition signal: {}",
                OsPublic(name(condition)));
            return {};
        }
        m_pendingConditionMask &= ~bit;
    }
    auto flag = std::string(invalidatingAssertion ? "YES" : "NO");
    if (m_currentConditionMask & bit) {
        HXIMLog().notice("RDAppLaunchCoordinator: Condition already satisfied: {}, invalidatingAssertion: {}",
            OsPublic(name(condition)), OsPublic(flag));
        return {};
    }
    HXIMLog().notice("RDAppLaunchCoordinator: Condition Satisfied: {}, invalidatingAssertion: {}", OsPublic(name(condition)),
        OsPublic(flag));
    m_coordinators.erase(condition);
    m_currentConditionMask |= bit;
    std::vector<std::shared_ptr<RDAppLaunchBlock>> due;
    std::vector<std::shared_ptr<RDAppLaunchBlock>> waiting;
    for (auto& launchBlock : m_launchBlocks) {
        if ((m_currentConditionMask & launchBlock->conditionMask()) == launchBlock->conditionMask())
            due.push_back(std::move(launchBlock));
        else
            waiting.push_back(std::move(launchBlock));
    }
    m_launchBlocks = std::move(waiting);
    return due;
}

void RDAppLaunchCoordinator::dispatchBlocks(std::vector<std::shared_ptr<RDAppLaunchBlock>> const& blocks)
{
    using RDAppLaunchCoordinatorDetail::traceCode;
    if (blocks.empty())
        return;
    // Of several ordinary requests that waited for the launch screen to go
    // (several book opens during launch), only the last one acts.
    auto prepareBit = RDAppLaunchConditionMaskFor(RDAppLaunchConditionPrepareForLaunchDismissal);
    std::optional<size_t> lastOrdinaryPrepare;
    if (currentConditionMask() & prepareBit) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            if ((blocks[i]->conditionMask() & prepareBit) && !(blocks[i]->flags() & RDAppLaunchBlock::NotifyFlag))
                lastOrdinaryPrepare = i;
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        auto const& launchBlock = blocks[i];
        bool execute = true;
        if (lastOrdinaryPrepare && i != *lastOrdinaryPrepare && (launchBlock->conditionMask() & prepareBit)
            && !(launchBlock->flags() & RDAppLaunchBlock::NotifyFlag))
            execute = false;
        OsSignpost::tracePoint(traceCode, 0);
        launchBlock->block()(execute, false);
        OsSignpost::tracePoint(traceCode, 1);
    }
}

std::shared_ptr<GZAssertion> RDAppLaunchCoordinator::appLaunchCoordinatorHoldAtConditionAssertion(RDAppLaunchCondition condition)
{
    using RDAppLaunchCoordinatorDetail::traceCode;
    OsSignpost::tracePoint(traceCode, 4, condition);
    auto holder = m_queue->syncResult([&]() -> std::shared_ptr<RDAppLaunchAssertionCoordinator> {
        if (m_currentConditionMask & RDAppLaunchConditionMaskFor(condition))
            return nullptr;
        auto& entry = m_coordinators[condition];
        if (!entry)
            entry = RDAppLaunchAssertionCoordinator::create(condition);
        entry->enter();
        return entry;
    });
    OsSignpost::tracePoint(traceCode, 5, condition);
    if (!holder)
        return nullptr;
    return RDAppLaunchAssertion::create([weak = weakAs<RDAppLaunchCoordinator>(), holder, condition] {
        auto self = weak.lock();
        if (!self)
            return;
        auto due = self->m_queue->syncResult([&] {
            if (!holder->leave())
                return std::vector<std::shared_ptr<RDAppLaunchBlock>>();
            return self->conditionSatisfied(condition, true);
        });
        self->dispatchBlocks(due);
    });
}

std::shared_ptr<GZAssertion> RDAppLaunchCoordinator::appLaunchCoordinatorHoldAtLaunchingAssertion()
{
    return appLaunchCoordinatorHoldAtConditionAssertion(RDAppLaunchConditionLaunching);
}
