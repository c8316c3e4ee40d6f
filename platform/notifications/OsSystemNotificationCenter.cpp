#include "OsSystemNotificationCenter.h"

#include "OsDeviceFolder.h"
#include "OsLog.h"

#include <gio/gio.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace OsSystemNotificationCenterDetail {

constexpr char const* pathPrefix = "/com/kestrane/Folira/SystemNotifications/d";
constexpr char const* interfaceName = "com.kestrane.Folira.SystemNotification";
constexpr char const* signalName = "Posted";

OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "SystemNotifications");
    return handle;
}

OsError error(OsSystemNotificationError code, std::string const& description)
{
    return OsError(OsSystemNotificationErrorDomain, int64_t(code), description);
}

OsError errorFrom(OsSystemNotificationError code, std::string const& what, GError* gerror)
{
    std::string description = what;
    if (gerror) {
        description += ": ";
        description += gerror->message;
        g_error_free(gerror);
    }
    return error(code, description);
}

std::string pathForIdentity(std::string const& identity)
{
    return pathPrefix + identity;
}

// The session bus, without GLib's fallbacks that would start a new bus
// (autolaunch through X11): an explicit address, or the per-user socket.
std::optional<std::string> sessionBusAddress()
{
    if (auto address = ::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return std::string(address);
    if (auto runtime = ::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            gchar* escaped = g_dbus_address_escape_value(socket.c_str());
            std::string address = std::string("unix:path=") + escaped;
            g_free(escaped);
            return address;
        }
    }
    return std::nullopt;
}

struct Observer {
    int32_t token { 0 };
    std::string name;
    std::string identity;
    OsDispatchQueueRef queue;
    OsSystemNotificationCenter::Block block;
    std::atomic<bool> active { true };
};

} // namespace OsSystemNotificationCenterDetail

struct OsSystemNotificationCenter::Impl {
    using Observer = OsSystemNotificationCenterDetail::Observer;

    std::mutex lock;
    GDBusConnection* connection { nullptr };
    std::map<std::string, guint> subscriptions; // identity -> signal subscription
    std::map<int32_t, std::shared_ptr<Observer>> observers;
    int32_t nextToken { 1 };
    std::weak_ptr<OsSystemNotificationCenter> owner;

    ~Impl()
    {
        if (connection) {
            for (auto const& [identity, subscription] : subscriptions)
                g_dbus_connection_signal_unsubscribe(connection, subscription);
            g_object_unref(connection);
        }
    }

    // With the lock held.
    OsStatus ensureConnection()
    {
        using namespace OsSystemNotificationCenterDetail;
        if (connection && !g_dbus_connection_is_closed(connection))
            return {};
        if (connection) {
            // The bus went away: start over, and subscribe again for the
            // observers we still have.
            log().error("The session bus connection closed; reconnecting");
            g_object_unref(connection);
            connection = nullptr;
            subscriptions.clear();
        }
        auto address = sessionBusAddress();
        if (!address)
            return error(OsSystemNotificationError::BusUnavailable, "No D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
        GError* gerror = nullptr;
        auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        connection = g_dbus_connection_new_for_address_sync(address->c_str(), flags, nullptr, nullptr, &gerror);
        if (!connection)
            return errorFrom(OsSystemNotificationError::BusUnavailable, "Could not connect to the session bus", gerror);
        // Losing the bus must never end the program.
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        for (auto const& [token, observer] : observers) {
            if (auto status = subscribe(observer->identity); !status)
                log().error("Could not observe system notifications again: {}", status.error().description());
        }
        return {};
    }

    // With the lock held and a connection. One subscription per device
    // folder identity; names are told apart here.
    OsStatus subscribe(std::string const& identity)
    {
        using namespace OsSystemNotificationCenterDetail;
        if (subscriptions.count(identity))
            return {};
        auto path = pathForIdentity(identity);
        // GDBus calls back in the thread-default context of the subscribing
        // thread; none of our threads pushes one, so that is GLib's default
        // context, the one the main run loop turns. The callback only hands
        // the name on to the observer's queue, so delivery stays right even
        // should a caller have pushed a context of its own.
        auto context = new std::weak_ptr<OsSystemNotificationCenter>(owner);
        guint subscription = g_dbus_connection_signal_subscribe(connection, nullptr, interfaceName, signalName, path.c_str(),
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::signalReceived, context,
            [](gpointer data) { delete static_cast<std::weak_ptr<OsSystemNotificationCenter>*>(data); });
        subscriptions[identity] = subscription;
        // The match rule goes to the bus without a reply; a call behind it on
        // the same connection returns only once the bus has handled both, so
        // the subscription is in force when we return.
        GError* gerror = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &gerror);
        if (!reply) {
            g_dbus_connection_signal_unsubscribe(connection, subscription);
            subscriptions.erase(identity);
            return errorFrom(OsSystemNotificationError::Failed, "The session bus did not answer", gerror);
        }
        g_variant_unref(reply);
        return {};
    }

    void unsubscribeIfUnused(std::string const& identity)
    {
        for (auto const& [token, observer] : observers) {
            if (observer->identity == identity)
                return;
        }
        auto found = subscriptions.find(identity);
        if (found == subscriptions.end())
            return;
        if (connection)
            g_dbus_connection_signal_unsubscribe(connection, found->second);
        subscriptions.erase(found);
    }

    static void signalReceived(GDBusConnection*, gchar const* sender, gchar const* path, gchar const*, gchar const*,
        GVariant* parameters, gpointer data)
    {
        using namespace OsSystemNotificationCenterDetail;
        auto center = static_cast<std::weak_ptr<OsSystemNotificationCenter>*>(data)->lock();
        if (!center || !path || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")))
            return;
        std::string_view pathView(path);
        std::string_view prefix(pathPrefix);
        if (pathView.substr(0, prefix.size()) != prefix)
            return;
        std::string identity(pathView.substr(prefix.size()));
        gchar const* nameText = nullptr;
        g_variant_get(parameters, "(&s)", &nameText);
        std::string name = nameText ? nameText : "";

        std::vector<std::shared_ptr<Observer>> matching;
        {
            auto& impl = *center->m_impl;
            std::lock_guard guard(impl.lock);
            for (auto const& [token, observer] : impl.observers) {
                if (observer->identity == identity && observer->name == name)
                    matching.push_back(observer);
            }
        }
        for (auto const& observer : matching) {
            auto queue = observer->queue ? observer->queue : OsDispatchQueue::main();
            queue->async([observer, name] {
                if (observer->active)
                    observer->block(name);
            });
        }
    }
};

OsSystemNotificationCenter::OsSystemNotificationCenter()
    : m_impl(std::make_unique<Impl>())
{
}

OsSystemNotificationCenter::~OsSystemNotificationCenter() = default;

std::shared_ptr<OsSystemNotificationCenter> OsSystemNotificationCenter::defaultCenter()
{
    static auto const center = [] {
        auto center = std::shared_ptr<OsSystemNotificationCenter>(new OsSystemNotificationCenter);
        center->m_impl->owner = center;
        return center;
    }();
    return center;
}

OsStatus OsSystemNotificationCenter::connect()
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->ensureConnection();
}

OsStatus OsSystemNotificationCenter::postNotificationName(std::string const& name)
{
    using namespace OsSystemNotificationCenterDetail;
    if (name.empty() || !g_utf8_validate(name.data(), gssize(name.size()), nullptr))
        return error(OsSystemNotificationError::InvalidName, "A system notification needs a UTF-8 name");
    GDBusConnection* connection = nullptr;
    {
        std::lock_guard guard(m_impl->lock);
        TRY(m_impl->ensureConnection());
        connection = G_DBUS_CONNECTION(g_object_ref(m_impl->connection));
    }
    auto path = pathForIdentity(OsDeviceFolder::identity());
    GError* gerror = nullptr;
    bool sent = g_dbus_connection_emit_signal(connection, nullptr, path.c_str(), interfaceName, signalName,
                    g_variant_new("(s)", name.c_str()), &gerror)
        && g_dbus_connection_flush_sync(connection, nullptr, &gerror);
    g_object_unref(connection);
    if (!sent)
        return errorFrom(OsSystemNotificationError::Failed, "Could not post the system notification " + name, gerror);
    return {};
}

OsResult<int32_t> OsSystemNotificationCenter::addObserverForName(std::string const& name, OsDispatchQueueRef queue, Block block)
{
    using namespace OsSystemNotificationCenterDetail;
    if (name.empty() || !g_utf8_validate(name.data(), gssize(name.size()), nullptr))
        return error(OsSystemNotificationError::InvalidName, "A system notification needs a UTF-8 name");
    auto identity = OsDeviceFolder::identity();
    std::lock_guard guard(m_impl->lock);
    TRY(m_impl->ensureConnection());
    TRY(m_impl->subscribe(identity));
    auto observer = std::make_shared<Observer>();
    observer->token = m_impl->nextToken++;
    observer->name = name;
    observer->identity = identity;
    observer->queue = std::move(queue);
    observer->block = std::move(block);
    m_impl->observers[observer->token] = observer;
    return observer->token;
}

void OsSystemNotificationCenter::removeObserver(int32_t token)
{
    std::lock_guard guard(m_impl->lock);
    auto found = m_impl->observers.find(token);
    if (found == m_impl->observers.end())
        return;
    found->second->active = false;
    auto identity = found->second->identity;
    m_impl->observers.erase(found);
    m_impl->unsubscribeIfUnused(identity);
}
