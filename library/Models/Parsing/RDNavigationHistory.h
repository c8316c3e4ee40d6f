#pragma once

#include "OsObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RDHistoryEntity;

// The jump points of one open book view with a cursor just after the entry
// the reader stands on; the cursor equals the number of entries when the
// reader stands on a position that is not recorded (the top).
class RDNavigationHistory : public OsObject {
public:
    static std::shared_ptr<RDNavigationHistory> create();

    std::vector<std::shared_ptr<RDHistoryEntity>>& stack();
    void setStack(std::vector<std::shared_ptr<RDHistoryEntity>> stack) { m_stack = std::move(stack); }
    int64_t cursor() const { return m_cursor; }
    void setCursor(int64_t cursor) { m_cursor = cursor; }

    bool isAtTopOfStack() const;
    // Below the top, the entry stood on and everything after it are cut
    // away first.
    void add(std::shared_ptr<RDHistoryEntity> entity);
    std::shared_ptr<RDHistoryEntity> nextEntity() const;
    std::shared_ptr<RDHistoryEntity> currentEntity() const;
    std::shared_ptr<RDHistoryEntity> previousEntity() const;
    void rewind() { --m_cursor; }
    void skip() { ++m_cursor; }
    void truncateHistory();
    // The stack as stored; nothing when it was never created.
    std::optional<std::vector<std::shared_ptr<RDHistoryEntity>>> allObjects() const { return m_stack; }

    std::string className() const override { return "RDNavigationHistory"; }
    std::string description() const;
    std::string recursiveDescription() const;

private:
    RDNavigationHistory() = default;
    std::shared_ptr<RDHistoryEntity> entityAt(int64_t index) const;
    int64_t count() const { return m_stack ? int64_t(m_stack->size()) : 0; }

    std::optional<std::vector<std::shared_ptr<RDHistoryEntity>>> m_stack;
    int64_t m_cursor { 0 };
};
