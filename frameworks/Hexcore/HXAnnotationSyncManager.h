#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>

// Synchronises annotations with the cloud; its delegate (the library's asset
// details manager) answers for the books.
class HXAnnotationSyncManager : public OsObject {
public:
    static std::shared_ptr<HXAnnotationSyncManager> sharedInstance();

    std::shared_ptr<OsObject> delegate() const
    {
        std::lock_guard lock(m_lock);
        return m_delegate.lock();
    }
    void setDelegate(std::weak_ptr<OsObject> delegate)
    {
        std::lock_guard lock(m_lock);
        m_delegate = std::move(delegate);
    }
    std::string className() const override { return "HXAnnotationSyncManager"; }

private:
    HXAnnotationSyncManager() = default;
    mutable std::mutex m_lock;
    std::weak_ptr<OsObject> m_delegate;
};
