#pragma once

#include "RDAppLaunchCondition.h"

#include "OsObject.h"

// The hold counter of one launch condition; used only on the coordinator's queue.
class RDAppLaunchAssertionCoordinator : public OsObject {
public:
    static std::shared_ptr<RDAppLaunchAssertionCoordinator> create(RDAppLaunchCondition condition)
    {
        auto coordinator = std::shared_ptr<RDAppLaunchAssertionCoordinator>(new RDAppLaunchAssertionCoordinator);
        coordinator->m_condition = condition;
        return coordinator;
    }

    RDAppLaunchCondition condition() const { return m_condition; }
    uint64_t holdCount() const { return m_holdCount; }
    void enter() { ++m_holdCount; }
    // Answers whether the count has just reached 0; does nothing at 0.
    bool leave()
    {
        if (!m_holdCount)
            return false;
        return --m_holdCount == 0;
    }

private:
    RDAppLaunchAssertionCoordinator() = default;
    RDAppLaunchCondition m_condition { 0 };
    uint64_t m_holdCount { 0 };
};
