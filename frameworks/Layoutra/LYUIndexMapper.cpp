#include "LYUIndexMapper.h"

#include <algorithm>

void LYUIndexMapper::insertAtIndex(int64_t index)
{
    m_changes.push_back({ Kind::Insert, index, index });
}

void LYUIndexMapper::deleteAtIndex(int64_t index)
{
    m_changes.push_back({ Kind::Delete, index, index });
}

void LYUIndexMapper::updateAtIndex(int64_t index)
{
    m_changes.push_back({ Kind::Update, index, index });
}

void LYUIndexMapper::moveFromIndex(int64_t from, int64_t to)
{
    m_changes.push_back({ Kind::Move, from, to });
}

void LYUIndexMapper::trimWithStart(int64_t start, int64_t end)
{
    auto inside = [&](int64_t index) { return index >= start && index <= end; };
    std::vector<Change> kept;
    for (auto const& change : m_changes) {
        switch (change.kind) {
        case Kind::Insert:
        case Kind::Delete:
        case Kind::Update:
            if (inside(change.index))
                kept.push_back(change);
            break;
        case Kind::Move:
            if (inside(change.index) && inside(change.newIndex))
                kept.push_back(change);
            else if (inside(change.index))
                kept.push_back({ Kind::Delete, change.index, change.index });
            else if (inside(change.newIndex))
                kept.push_back({ Kind::Insert, change.newIndex, change.newIndex });
            break;
        }
    }
    m_changes = std::move(kept);
}

void LYUIndexMapper::computeUpdatesWithBlock(std::function<void(Change const&)> const& block) const
{
    if (!block)
        return;
    for (auto kind : { Kind::Delete, Kind::Insert, Kind::Move, Kind::Update }) {
        std::vector<Change> group;
        for (auto const& change : m_changes)
            if (change.kind == kind)
                group.push_back(change);
        std::stable_sort(group.begin(), group.end(), [](auto const& a, auto const& b) { return a.index < b.index; });
        for (auto const& change : group)
            block(change);
    }
}
