#pragma once

#include "OsObject.h"
#include "OsURL.h"

#include <cstdint>
#include <memory>
#include <mutex>

// A reading or writing claim on one item, for
// OsFileCoordinator::coordinateAccessWithIntents. Its URL follows the item
// when it is moved through coordination while the claim waits; read it in
// the accessor.
class OsFileAccessIntent : public OsObject {
public:
    // options: OsFileCoordinatorReadingOptions / OsFileCoordinatorWritingOptions bits.
    static std::shared_ptr<OsFileAccessIntent> readingIntentWithURL(OsURL url, uint64_t options = 0);
    static std::shared_ptr<OsFileAccessIntent> writingIntentWithURL(OsURL url, uint64_t options = 0);

    OsURL URL() const;
    bool isWriting() const { return m_writing; }
    uint64_t options() const { return m_options; }

    // Set by the coordinator.
    void setURL(OsURL);

private:
    OsFileAccessIntent(OsURL url, bool writing, uint64_t options);
    mutable std::mutex m_lock;
    OsURL m_url;
    bool m_writing;
    uint64_t m_options;
};
