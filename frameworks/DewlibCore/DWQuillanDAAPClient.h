#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <memory>
#include <mutex>

// The client of the store's purchase-history service. Its sync state is
// kept in the standard defaults under "DWQuillanDAAPClientState".
class DWQuillanDAAPClient : public OsObject {
public:
    static constexpr char const* stateDefaultsKey = "DWQuillanDAAPClientState";
    static constexpr char const* syncInProgressKey = "syncInProgress";

    static std::shared_ptr<DWQuillanDAAPClient> sharedClient();
    // Reads the stored sync state into memory, off the main thread, so the
    // first request does not wait for it.
    static void preWarmSync();
    // A process that ended during a sync leaves the state marked as
    // syncing, which would hold every later sync back: launch clears it.
    static void workaround_18397698();

    bool isPrewarmed() const;
    OsDictionary syncState() const;
    std::string className() const override { return "DWQuillanDAAPClient"; }

private:
    DWQuillanDAAPClient() = default;
    void loadState();
    mutable std::mutex m_lock;
    bool m_prewarmed { false };
    OsDictionary m_state;
};
