#pragma once

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Codes of OsSystemNotificationErrorDomain.
inline constexpr char const* OsSystemNotificationErrorDomain = "OsSystemNotificationErrorDomain";
enum class OsSystemNotificationError : int64_t {
    BusUnavailable = 1,   // no session bus to reach
    InvalidName = 2,      // empty, or not UTF-8
    Failed = 3,           // the bus refused or dropped the message
};

// System-wide notifications: names only, no payload, between separate
// programs of one device folder. They travel as signals on the D-Bus session
// bus, on an object path that carries the device folder's identity, so that
// programs running on another device folder (a parallel test run, say) never
// hear them. The posting process hears its own notifications too.
//
// Without a session bus every call answers BusUnavailable; nothing crashes.
class OsSystemNotificationCenter : public OsObject {
public:
    using Block = std::function<void(std::string const& name)>;

    static std::shared_ptr<OsSystemNotificationCenter> defaultCenter();
    ~OsSystemNotificationCenter() override;

    // Whether the session bus can be reached (connects on first use).
    OsStatus connect();

    // Sends the notification; it has left this process when this returns.
    OsStatus postNotificationName(std::string const& name);

    // Registers for a name; the block runs on the queue (the main queue when
    // null) for each notification of that name posted from now on. The
    // registration is in force at the bus when this returns, so a
    // notification posted afterwards by any process is heard. Answers a
    // positive token.
    OsResult<int32_t> addObserverForName(std::string const& name, OsDispatchQueueRef queue, Block block);
    // Unknown or already removed tokens are ignored.
    void removeObserver(int32_t token);

    struct Impl;

private:
    OsSystemNotificationCenter();
    std::unique_ptr<Impl> m_impl;
};
