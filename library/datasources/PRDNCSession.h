#pragma once

#include "PRDNCMessage.h"

#include "OsObject.h"
#include "OsRunLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One messaging session of the proofing exchange over name-only notifications.
// Received notifications go to handlers registered per notification name; a
// sender may wait for one of several accepted replies, with a time-out that
// the receiver extends by answering "STILLALIVE". The system-wide centre
// (scoped to the device folder) carries the messages; in test mode the
// process-local centre does, delivered on the main queue as the system-wide
// one would. Main thread only.
class PRDNCSession : public OsObject {
public:
    // Called with the received message; with null when a reply timed out.
    using Handler = std::function<void(std::shared_ptr<PRDNCMessage> const&)>;

    static std::shared_ptr<PRDNCSession> create();
    ~PRDNCSession() override;

    // Process-wide settings, read by every session.
    static void enableHackForUnitTests(bool enabled = true);
    static bool isHackForUnitTestsEnabled();
    static void setLoggingEnabled(bool);
    static bool isLoggingEnabled();
    // Seconds a sender waits for the next answer; 0 waits for ever. Default 3.
    static void setReplyTimeout(double seconds);
    static double replyTimeout();

    // The centre in use: the system-wide one, or the process-local one in test mode.
    std::shared_ptr<OsObject> cfNC() const;

    void sendMessage(PRDNCMessage const&);
    // Exactly that notification name.
    void setHandlerForMessageName(std::string const& fullName, Handler);
    // The base name with each accepted parameter.
    void setHandlerForMessageName(std::string const& baseName, std::vector<std::string> const& acceptedParams, Handler);

    // Sends and waits for one of the accepted replies (or the time-out, which
    // calls the handler with null). One wait per base name at a time.
    void sendMessage(PRDNCMessage const&, std::vector<std::string> const& acceptedReplies, Handler withReply);
    void sendMessageWithBoolReply(PRDNCMessage const&, Handler);
    void sendMessageWithAckReply(PRDNCMessage const&, Handler);

    void clearAllHandlers();

    // Whether a sent message of this base name still waits for its reply.
    bool isWaitingForReply(std::string const& baseName) const { return m_baseMessageNamesWaitingForReply.count(baseName) != 0; }

    std::string className() const override { return "PRDNCSession"; }

    // The notification centre behind the session (defined with it).
    struct Transport;

private:
    PRDNCSession() = default;
    void setUp();

    void setHandlerForFullNotificationName(std::string const& fullName, std::optional<std::string> const& baseName, Handler);
    void observe(std::string const& fullName);
    void stopObserving(std::string const& fullName);
    void handleNotification(std::string const& fullName);
    void restartTimeoutHandlerForMessage(std::string const& baseName);
    void handleReplyTimeout(std::string const& baseName);
    void cleanupReplyHandlersForBaseName(std::string const& baseName);
    void cancelTimeout(std::string const& baseName);

    std::shared_ptr<Transport> m_transport;

    std::map<std::string, Handler> m_fullNotName2MessageHandler;
    std::map<std::string, std::vector<std::string>> m_baseMessageName2fullNotNames;
    std::set<std::string> m_baseMessageNamesWaitingForReply;
    std::map<std::string, OsCancellableRef> m_pendingTimeouts;
};
