#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Collects the index changes of one list between two states (deletes and
// updates at old indexes, inserts at new indexes, moves from old to new) and
// replays them as one batch of updates.
class LYUIndexMapper {
public:
    enum class Kind { Insert, Delete, Update, Move };
    struct Change {
        Kind kind;
        int64_t index;      // the old index (delete, update, move) or the new one (insert)
        int64_t newIndex;   // moves only
        bool operator==(Change const&) const = default;
    };

    explicit LYUIndexMapper(int64_t count = 0) : m_count(count) { }
    static LYUIndexMapper initWithCount(int64_t count) { return LYUIndexMapper(count); }

    int64_t count() const { return m_count; }
    void insertAtIndex(int64_t index);
    void deleteAtIndex(int64_t index);
    void updateAtIndex(int64_t index);
    void moveFromIndex(int64_t from, int64_t to);
    bool hasUpdates() const { return !m_changes.empty(); }
    size_t updateCount() const { return m_changes.size(); }

    // Keeps only what a list showing the rows start...end (both included)
    // sees: a move out of the window becomes a delete, a move into it an insert.
    void trimWithStart(int64_t start, int64_t end);

    // Deletes, then inserts, then moves, then updates, each in index order.
    void computeUpdatesWithBlock(std::function<void(Change const&)> const& block) const;
    std::vector<Change> const& changes() const { return m_changes; }

private:
    int64_t m_count;
    std::vector<Change> m_changes;
};
