#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
    // Requests to fetch books' annotations from the cloud (this system has
    // no cloud service: the requests are kept for whoever serves them).
    void getForBook(std::string const& assetID)
    {
        std::lock_guard lock(m_lock);
        m_bookRequests.push_back(assetID);
    }
    void getGlobalAnnotationsForBooks(std::vector<std::string> const& assetIDs)
    {
        std::lock_guard lock(m_lock);
        m_globalAnnotationRequests.push_back(assetIDs);
    }
    std::vector<std::string> bookRequests() const
    {
        std::lock_guard lock(m_lock);
        return m_bookRequests;
    }
    std::vector<std::vector<std::string>> globalAnnotationRequests() const
    {
        std::lock_guard lock(m_lock);
        return m_globalAnnotationRequests;
    }
    std::string className() const override { return "HXAnnotationSyncManager"; }

private:
    HXAnnotationSyncManager() = default;
    mutable std::mutex m_lock;
    std::weak_ptr<OsObject> m_delegate;
    std::vector<std::string> m_bookRequests;
    std::vector<std::vector<std::string>> m_globalAnnotationRequests;
};
