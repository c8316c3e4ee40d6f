#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>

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
    std::string className() const override { return "HXBookReadingTimeTracker"; }

private:
    HXBookReadingTimeTracker() = default;
    mutable std::mutex m_lock;
    std::weak_ptr<OsObject> m_libraryDelegate;
};
