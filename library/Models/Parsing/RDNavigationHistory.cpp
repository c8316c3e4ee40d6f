#include "RDNavigationHistory.h"

#include "RDHistoryEntity.h"
#include "RDLocation.h"

std::shared_ptr<RDNavigationHistory> RDNavigationHistory::create()
{
    return std::shared_ptr<RDNavigationHistory>(new RDNavigationHistory());
}

std::vector<std::shared_ptr<RDHistoryEntity>>& RDNavigationHistory::stack()
{
    if (!m_stack)
        m_stack.emplace();
    return *m_stack;
}

bool RDNavigationHistory::isAtTopOfStack() const
{
    return m_cursor == count();
}

void RDNavigationHistory::add(std::shared_ptr<RDHistoryEntity> entity)
{
    if (!isAtTopOfStack())
        truncateHistory();
    if (!entity)
        return;
    stack().push_back(std::move(entity));
    m_cursor = count();
}

std::shared_ptr<RDHistoryEntity> RDNavigationHistory::entityAt(int64_t index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return (*m_stack)[size_t(index)];
}

std::shared_ptr<RDHistoryEntity> RDNavigationHistory::nextEntity() const
{
    return entityAt(m_cursor);
}

std::shared_ptr<RDHistoryEntity> RDNavigationHistory::currentEntity() const
{
    // At the top the reader stands on an unrecorded position.
    return entityAt(isAtTopOfStack() ? m_cursor : m_cursor - 1);
}

std::shared_ptr<RDHistoryEntity> RDNavigationHistory::previousEntity() const
{
    return entityAt(isAtTopOfStack() ? m_cursor - 1 : m_cursor - 2);
}

void RDNavigationHistory::truncateHistory()
{
    rewind();
    // Removes the entry stood on and everything after it. A cursor driven
    // below zero by the caller trims the whole stack, never past it.
    auto& entries = stack();
    while (m_cursor < int64_t(entries.size()) && !entries.empty())
        entries.pop_back();
}

std::string RDNavigationHistory::description() const
{
    return "<" + className() + ": " + RDLocationDictionary::formatPointer(this) + "> ( Element Count: " + std::to_string(int32_t(count()))
        + "; Cursor: " + std::to_string(int32_t(m_cursor)) + " )";
}

std::string RDNavigationHistory::recursiveDescription() const
{
    std::string entries = "(";
    if (m_stack) {
        for (size_t i = 0; i < m_stack->size(); ++i)
            entries += (i ? ",\n    " : "\n    ") + (*m_stack)[i]->description();
    }
    entries += m_stack && !m_stack->empty() ? "\n)" : ")";
    return description() + " ; " + entries;
}
