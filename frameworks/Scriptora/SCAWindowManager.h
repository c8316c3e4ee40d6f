#pragma once

#include "OsGeometry.h"
#include "OsObject.h"

#include <memory>
#include <mutex>

class OsWindow;

// The user-interface manager of the script application: store purchase
// requests present their sheets through it, so it keeps the size of the
// window it presents in. One per process, beside the shared bridge.
class SCAWindowManager : public OsObject {
public:
    static std::shared_ptr<SCAWindowManager> sharedInstance();
    static std::shared_ptr<SCAWindowManager> create();

    // Takes the window's current size; true when it differs from the size
    // known before (a null window changes nothing).
    bool updateWindowSizeIfNeeded(std::shared_ptr<OsWindow> const&);
    OsSize windowSize() const;
    // How many calls changed the known size.
    int64_t windowSizeUpdateCount() const;

private:
    SCAWindowManager() = default;
    mutable std::mutex m_lock;
    OsSize m_windowSize;
    bool m_hasWindowSize { false };
    int64_t m_updateCount { 0 };
};
