#pragma once

#include "OsObject.h"

#include <atomic>
#include <memory>
#include <mutex>

// Per-book details that follow the user between devices (reading position,
// finished state); reads annotations through its annotation provider and
// merges cloud changes once enabled.
class RDAssetDetailsManager : public OsObject {
public:
    static std::shared_ptr<RDAssetDetailsManager> create()
    {
        return std::shared_ptr<RDAssetDetailsManager>(new RDAssetDetailsManager);
    }
    std::shared_ptr<OsObject> annotationProvider() const
    {
        std::lock_guard lock(m_lock);
        return m_annotationProvider;
    }
    void setAnnotationProvider(std::shared_ptr<OsObject> provider)
    {
        std::lock_guard lock(m_lock);
        m_annotationProvider = std::move(provider);
    }
    bool enableCloudMerge() const { return m_enableCloudMerge; }
    void setEnableCloudMerge(bool enable) { m_enableCloudMerge = enable; }
    std::string className() const override { return "RDAssetDetailsManager"; }

private:
    RDAssetDetailsManager() = default;
    mutable std::mutex m_lock;
    std::shared_ptr<OsObject> m_annotationProvider;
    std::atomic<bool> m_enableCloudMerge { false };
};
