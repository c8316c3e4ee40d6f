#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>

// The store's services to the program (sign-in, purchases); its delegate
// (the application delegate) answers for the program.
class MWUIStoreServices : public OsObject {
public:
    static std::shared_ptr<MWUIStoreServices> sharedInstance();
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
    std::string className() const override { return "MWUIStoreServices"; }

private:
    MWUIStoreServices() = default;
    mutable std::mutex m_lock;
    std::weak_ptr<OsObject> m_delegate;
};
