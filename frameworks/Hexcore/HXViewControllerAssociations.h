#pragma once

#include "OsViewController.h"

#include <iterator>
#include <memory>
#include <unordered_map>

// Values kept beside view controllers by the frameworks that extend every
// view controller (analytics trackers, visibility states). Keyed by address
// and checked against a weak owner, so a value never passes to a later view
// controller at the same address. Main thread only.
template<class Value> class HXViewControllerAssociations {
public:
    // Null when the view controller has none.
    Value* find(OsViewController const& controller)
    {
        auto it = m_values.find(&controller);
        if (it == m_values.end())
            return nullptr;
        if (it->second.owner.lock().get() != &controller) {
            m_values.erase(it);
            return nullptr;
        }
        return &it->second.value;
    }
    // Null when the view controller is not owned by a shared pointer, and so
    // cannot be told apart from a later one.
    Value* findOrInsert(OsViewController const& controller, Value initial)
    {
        if (auto existing = find(controller))
            return existing;
        std::weak_ptr<OsViewController const> owner;
        try {
            owner = controller.sharedAs<OsViewController const>();
        } catch (std::bad_weak_ptr const&) {
            return nullptr;
        }
        if (m_values.size() >= 64)
            for (auto stale = m_values.begin(); stale != m_values.end();)
                stale = stale->second.owner.expired() ? m_values.erase(stale) : std::next(stale);
        return &m_values.insert_or_assign(&controller, Entry { owner, std::move(initial) }).first->second.value;
    }
    void erase(OsViewController const& controller) { m_values.erase(&controller); }

private:
    struct Entry {
        std::weak_ptr<OsViewController const> owner;
        Value value;
    };
    std::unordered_map<OsViewController const*, Entry> m_values;
};

// Whether the view controller's view is in a shown window, with no hidden
// view between.
bool HXViewControllerViewIsOnScreen(OsViewController const&);
