#pragma once

#include "OsObject.h"

#include <atomic>
#include <memory>

// Store prices of the library's books. Invalidating drops the prices known
// so far; with force, they are fetched again at once, otherwise when next asked.
class RDPriceManager : public OsObject {
public:
    static std::shared_ptr<RDPriceManager> create() { return std::shared_ptr<RDPriceManager>(new RDPriceManager); }
    void invalidate(bool force)
    {
        ++m_invalidations;
        m_refetchPending = !force;
    }
    int64_t invalidationCount() const { return m_invalidations; }
    bool refetchPending() const { return m_refetchPending; }
    std::string className() const override { return "RDPriceManager"; }

private:
    RDPriceManager() = default;
    std::atomic<int64_t> m_invalidations { 0 };
    std::atomic<bool> m_refetchPending { false };
};
