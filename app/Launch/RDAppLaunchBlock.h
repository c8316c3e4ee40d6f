#pragma once

#include "RDAppLaunchCondition.h"

#include "OsObject.h"

#include <functional>

// A block waiting for a mask of launch conditions. Bit 0 of the flags marks
// a notify block of the signal-and-notify operations.
class RDAppLaunchBlock : public OsObject {
public:
    using Block = std::function<void(bool execute, bool timedOut)>;
    static constexpr uint64_t NotifyFlag = 1;

    static std::shared_ptr<RDAppLaunchBlock> create(RDAppLaunchConditionMask, uint64_t flags, Block);

    RDAppLaunchConditionMask conditionMask() const { return m_conditionMask; }
    uint64_t flags() const { return m_flags; }
    Block const& block() const { return m_block; }
    std::string description() const;

private:
    RDAppLaunchBlock() = default;
    RDAppLaunchConditionMask m_conditionMask { 0 };
    uint64_t m_flags { 0 };
    Block m_block;
};
