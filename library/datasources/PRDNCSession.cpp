#include "PRDNCSession.h"

#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsSystemNotificationCenter.h"

#include <atomic>

namespace PRDNCSessionDetail {

std::atomic<bool> unitTestHack { false };
std::atomic<bool> loggingEnabled { false };
std::atomic<double> replyTimeoutSeconds { 3.0 };

OsLog const& log()
{
    static OsLog log("com.kestrane.Folira", "PRDNCSession");
    return log;
}

std::string stillAliveName(std::string const& baseName)
{
    return PRDNCMessage::fullNotificationNameForBaseName(baseName, std::string(PRDNCReplyStillAlive));
}

} // namespace PRDNCSessionDetail

// Where notifications go and come from. Each observed name has exactly one
// observation; delivery always reaches the session on the main queue.
struct PRDNCSession::Transport {
    using Deliver = std::function<void(std::string const&)>;
    virtual ~Transport() = default;
    virtual std::shared_ptr<OsObject> center() const = 0;
    virtual void post(std::string const& name) = 0;
    virtual void observe(std::string const& name, Deliver) = 0;
    virtual void stopObserving(std::string const& name) = 0;
    virtual void stopAll() = 0;
};

namespace PRDNCSessionDetail {

// The observation book-keeping both transports share: one token per name,
// handed back to the centre that issued it.
template<typename Center, typename Token>
class TokenTransport : public PRDNCSession::Transport {
public:
    explicit TokenTransport(std::shared_ptr<Center> center) : m_center(std::move(center)) { }
    std::shared_ptr<OsObject> center() const override { return m_center; }
    void stopObserving(std::string const& name) override
    {
        auto found = m_tokens.find(name);
        if (found == m_tokens.end())
            return;
        m_center->removeObserver(found->second);
        m_tokens.erase(found);
    }
    void stopAll() override
    {
        for (auto const& [name, token] : m_tokens)
            m_center->removeObserver(token);
        m_tokens.clear();
    }

protected:
    std::shared_ptr<Center> m_center;
    std::map<std::string, Token> m_tokens;
};

class SystemTransport final : public TokenTransport<OsSystemNotificationCenter, int32_t> {
public:
    SystemTransport() : TokenTransport(OsSystemNotificationCenter::defaultCenter()) { }
    ~SystemTransport() override { stopAll(); }
    void post(std::string const& name) override
    {
        if (auto status = m_center->postNotificationName(name); !status)
            log().error("Could not post {}: {}", OsPublic(name), status.error());
    }
    void observe(std::string const& name, Deliver deliver) override
    {
        if (m_tokens.count(name))
            return;
        auto token = m_center->addObserverForName(name, OsDispatchQueue::main(), std::move(deliver));
        if (!token) {
            log().error("Could not observe {}: {}", OsPublic(name), token.error());
            return;
        }
        m_tokens[name] = *token;
    }
};

// The process-local centre posts synchronously; the hop to the main queue
// makes delivery asynchronous, as it is between processes, so that a reply
// never runs inside the send that caused it.
class LocalTransport final : public TokenTransport<OsNotificationCenter, OsNotificationObserverRef> {
public:
    LocalTransport() : TokenTransport(OsNotificationCenter::defaultCenter()) { }
    ~LocalTransport() override { stopAll(); }
    void post(std::string const& name) override { m_center->postNotificationName(name); }
    void observe(std::string const& name, Deliver deliver) override
    {
        if (m_tokens.count(name))
            return;
        m_tokens[name] = m_center->addObserverForName(name, nullptr, nullptr, [deliver = std::move(deliver)](OsNotification const& notification) {
            OsDispatchQueue::main()->async([deliver, name = notification.name] { deliver(name); });
        });
    }
};

} // namespace PRDNCSessionDetail

void PRDNCSession::enableHackForUnitTests(bool enabled) { PRDNCSessionDetail::unitTestHack = enabled; }
bool PRDNCSession::isHackForUnitTestsEnabled() { return PRDNCSessionDetail::unitTestHack; }
void PRDNCSession::setLoggingEnabled(bool enabled) { PRDNCSessionDetail::loggingEnabled = enabled; }
bool PRDNCSession::isLoggingEnabled() { return PRDNCSessionDetail::loggingEnabled; }
void PRDNCSession::setReplyTimeout(double seconds) { PRDNCSessionDetail::replyTimeoutSeconds = seconds < 0 ? 0 : seconds; }
double PRDNCSession::replyTimeout() { return PRDNCSessionDetail::replyTimeoutSeconds; }

std::shared_ptr<PRDNCSession> PRDNCSession::create()
{
    auto session = std::shared_ptr<PRDNCSession>(new PRDNCSession);
    session->setUp();
    return session;
}

void PRDNCSession::setUp()
{
    if (PRDNCSessionDetail::unitTestHack)
        m_transport = std::make_shared<PRDNCSessionDetail::LocalTransport>();
    else
        m_transport = std::make_shared<PRDNCSessionDetail::SystemTransport>();
}

PRDNCSession::~PRDNCSession()
{
    clearAllHandlers();
}

std::shared_ptr<OsObject> PRDNCSession::cfNC() const
{
    auto center = m_transport ? m_transport->center() : nullptr;
    OS_ASSERT_NONFATAL(center, "notCenterRef");
    return center;
}

void PRDNCSession::sendMessage(PRDNCMessage const& message)
{
    auto name = message.dncNotificationName();
    if (PRDNCSessionDetail::loggingEnabled)
        PRDNCSessionDetail::log().notice("{}, Send {}", OsPublic(className()), OsPublic(name));
    m_transport->post(name);
}

void PRDNCSession::setHandlerForMessageName(std::string const& fullName, Handler handler)
{
    setHandlerForFullNotificationName(fullName, std::nullopt, std::move(handler));
}

void PRDNCSession::setHandlerForMessageName(std::string const& baseName, std::vector<std::string> const& acceptedParams, Handler handler)
{
    for (auto const& param : acceptedParams)
        setHandlerForFullNotificationName(PRDNCMessage::fullNotificationNameForBaseName(baseName, param), baseName, handler);
}

void PRDNCSession::setHandlerForFullNotificationName(std::string const& fullName, std::optional<std::string> const& baseName, Handler handler)
{
    m_fullNotName2MessageHandler[fullName] = std::move(handler);
    if (baseName)
        m_baseMessageName2fullNotNames[*baseName].push_back(fullName);
    observe(fullName);
}

void PRDNCSession::observe(std::string const& fullName)
{
    m_transport->observe(fullName, [weak = weakAs<PRDNCSession>()](std::string const& name) {
        if (auto self = weak.lock())
            self->handleNotification(name);
    });
}

void PRDNCSession::stopObserving(std::string const& fullName)
{
    m_transport->stopObserving(fullName);
}

void PRDNCSession::sendMessage(PRDNCMessage const& message, std::vector<std::string> const& acceptedReplies, Handler withReply)
{
    auto const& baseName = message.name();
    if (isWaitingForReply(baseName)) {
        OS_ASSERT_NONFATAL(false, "Already waiting for a reply for message: " + baseName);
        return;
    }
    observe(PRDNCSessionDetail::stillAliveName(baseName));
    setHandlerForMessageName(baseName, acceptedReplies, std::move(withReply));
    m_baseMessageNamesWaitingForReply.insert(baseName);
    restartTimeoutHandlerForMessage(baseName);
    sendMessage(message);
}

void PRDNCSession::sendMessageWithBoolReply(PRDNCMessage const& message, Handler handler)
{
    sendMessage(message, { PRDNCReplyYes, PRDNCReplyNo }, std::move(handler));
}

void PRDNCSession::sendMessageWithAckReply(PRDNCMessage const& message, Handler handler)
{
    sendMessage(message, { PRDNCReplyACK }, std::move(handler));
}

void PRDNCSession::handleNotification(std::string const& fullName)
{
    auto self = sharedAs<PRDNCSession>();   // a handler may drop the session's last owner
    auto parts = PRDNCMessage::componentsForFullNotificationName(fullName);
    std::optional<std::string> param;
    std::string baseName = fullName;
    if (parts.size() == 2) {
        baseName = parts[0];
        param = parts[1];
    }
    auto message = PRDNCMessage::create(self, baseName, param);
    if (PRDNCSessionDetail::loggingEnabled)
        PRDNCSessionDetail::log().notice("{}, Received {}", OsPublic(className()), OsPublic(fullName));

    if (auto found = m_fullNotName2MessageHandler.find(fullName); found != m_fullNotName2MessageHandler.end()) {
        auto handler = found->second;
        // An awaited reply is delivered once: its handlers go before the
        // call, so that the handler may send the same message again.
        if (param && isWaitingForReply(baseName))
            cleanupReplyHandlersForBaseName(baseName);
        if (handler)
            handler(message);
        return;
    }
    if (param && *param == PRDNCReplyStillAlive) {
        PRDNCSessionDetail::log().notice("STILLALIVE received for {}", OsPublic(baseName));
        // A keep-alive still in flight when the wait ended finds nothing to extend.
        if (isWaitingForReply(baseName))
            restartTimeoutHandlerForMessage(baseName);
    }
}

void PRDNCSession::cancelTimeout(std::string const& baseName)
{
    if (auto found = m_pendingTimeouts.find(baseName); found != m_pendingTimeouts.end()) {
        if (found->second)
            found->second->cancel();
        m_pendingTimeouts.erase(found);
    }
}

void PRDNCSession::restartTimeoutHandlerForMessage(std::string const& baseName)
{
    if (!isWaitingForReply(baseName)) {
        OS_ASSERT_NONFATAL(false, "Handling ReplyTimeout for unexpected basename: " + baseName);
        return;
    }
    double timeout = replyTimeout();
    if (timeout == 0)
        return;
    OsDispatchQueue::main()->async([weak = weakAs<PRDNCSession>(), baseName, timeout] {
        auto self = weak.lock();
        // The reply may have come, or the session been cleared, meanwhile.
        if (!self || !self->isWaitingForReply(baseName))
            return;
        if (PRDNCSessionDetail::loggingEnabled)
            PRDNCSessionDetail::log().notice("Restarting timeout timer for Message {}", OsPublic(baseName));
        self->cancelTimeout(baseName);
        self->m_pendingTimeouts[baseName] = OsRunLoop::main().performAfterDelay(OsSeconds(timeout), [weak, baseName] {
            if (auto self = weak.lock())
                self->handleReplyTimeout(baseName);
        });
    });
}

void PRDNCSession::handleReplyTimeout(std::string const& baseName)
{
    if (PRDNCSessionDetail::loggingEnabled)
        PRDNCSessionDetail::log().notice("Cleaning up reply handlers for basename: {}", OsPublic(baseName));
    if (!isWaitingForReply(baseName)) {
        OS_ASSERT_NONFATAL(false, "Cleaning Up Reply for unexpected basename: " + baseName);
        return;
    }
    auto self = sharedAs<PRDNCSession>();
    Handler handler;
    auto names = m_baseMessageName2fullNotNames.find(baseName);
    if (names != m_baseMessageName2fullNotNames.end() && !names->second.empty()) {
        if (auto found = m_fullNotName2MessageHandler.find(names->second.back()); found != m_fullNotName2MessageHandler.end())
            handler = found->second;
    }
    OS_ASSERT_NONFATAL(handler, "No reply handler for basename: " + baseName);
    cleanupReplyHandlersForBaseName(baseName);
    if (handler)
        handler(nullptr);
}

void PRDNCSession::cleanupReplyHandlersForBaseName(std::string const& baseName)
{
    if (!isWaitingForReply(baseName)) {
        OS_ASSERT_NONFATAL(false, "Cleaning Up Reply for unexpected basename: " + baseName);
        return;
    }
    cancelTimeout(baseName);
    stopObserving(PRDNCSessionDetail::stillAliveName(baseName));
    if (auto names = m_baseMessageName2fullNotNames.find(baseName); names != m_baseMessageName2fullNotNames.end()) {
        for (auto const& name : names->second) {
            stopObserving(name);
            m_fullNotName2MessageHandler.erase(name);
        }
        m_baseMessageName2fullNotNames.erase(names);
    }
    m_baseMessageNamesWaitingForReply.erase(baseName);
}

void PRDNCSession::clearAllHandlers()
{
    for (auto& [baseName, pending] : m_pendingTimeouts) {
        if (pending)
            pending->cancel();
    }
    m_pendingTimeouts.clear();
    if (m_transport)
        m_transport->stopAll();
    m_fullNotName2MessageHandler.clear();
    m_baseMessageName2fullNotNames.clear();
    m_baseMessageNamesWaitingForReply.clear();
}
