#include "RDAppLaunchBlock.h"

#include <cstdio>

std::shared_ptr<RDAppLaunchBlock> RDAppLaunchBlock::create(RDAppLaunchConditionMask mask, uint64_t flags, Block block)
{
    auto launchBlock = std::shared_ptr<RDAppLaunchBlock>(new RDAppLaunchBlock);
    launchBlock->m_conditionMask = mask;
    launchBlock->m_flags = flags;
    launchBlock->m_block = std::move(block);
    return launchBlock;
}

std::string RDAppLaunchBlock::description() const
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "<RDAppLaunchBlock %p c=%llx b=%p>", static_cast<void const*>(this),
        static_cast<unsigned long long>(m_conditionMask), static_cast<void const*>(&m_block));
    return buffer;
}
