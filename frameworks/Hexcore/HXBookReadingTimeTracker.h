#pragma once

#include "OsObject.h"

#include <memory>
#include <cstdint>
#include <mutex>
#include <vector>

// Tracks reading time per book; asks its library delegate which book is which.
class HXBookReadingTimeTracker : public OsObject {
public:
    static std::shared_ptr<HXBookReadingTimeTracker> sharedInstance();

    std::shared_ptr<OsObject> libraryDelegate() const
    {
        std::lock_guard lock(m_lock);
        return m_libraryDelegate.lock();
    }
    // Held weakly.
    void setLibraryDelegate(std::weak_ptr<OsObject> delegate)
    {
        std::lock_guard lock(m_lock);
        m_libraryDelegate = std::move(delegate);
    }
    // The tracker's own list of recently read books: emptied of what no
    // longer belongs there, then filled up to a count.
    void purgeRecentBooks()
    {
        std::lock_guard lock(m_lock);
        ++m_purgeCount;
    }
    void seedRecentBooksList(int64_t limit)
    {
        std::lock_guard lock(m_lock);
        m_seededLimits.push_back(limit);
    }
    int64_t purgeCount() const
    {
        std::lock_guard lock(m_lock);
        return m_purgeCount;
    }
    std::vector<int64_t> seededLimits() const
    {
        std::lock_guard lock(m_lock);
        return m_seededLimits;
    }
    std::string className() const override { return "HXBookReadingTimeTracker"; }

private:
    HXBookReadingTimeTracker() = default;
    mutable std::mutex m_lock;
    std::weak_ptr<OsObject> m_libraryDelegate;
    int64_t m_purgeCount { 0 };
    std::vector<int64_t> m_seededLimits;
};
