#pragma once

#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PRDNCSession;

// Separator between a message's base name and its parameter inside one
// notification name; the authoring host uses the same rule.
inline constexpr char const* PRDNCMessageParamSeparator = ".__param__.";

// Reply texts with a fixed meaning.
inline constexpr char const* PRDNCReplyStillAlive = "STILLALIVE";
inline constexpr char const* PRDNCReplyYes = "YES";
inline constexpr char const* PRDNCReplyNo = "NO";
inline constexpr char const* PRDNCReplyACK = "ACK";

// One message of the proofing exchange: a base name (reverse-DNS text) and an
// optional parameter, travelling as one name-only notification. A message
// received by a session remembers it, so that it can be answered.
class PRDNCMessage : public OsObject {
public:
    // A message to send: no receiving session, no parameter.
    static std::shared_ptr<PRDNCMessage> create(std::string name);
    // A received message (or a reply made for one).
    static std::shared_ptr<PRDNCMessage> create(std::shared_ptr<PRDNCSession> receivingConnection, std::string name,
        std::optional<std::string> param);

    static std::string fullNotificationNameForBaseName(std::string const& baseName, std::optional<std::string> const& param);
    // One part (no parameter) or two (base name, parameter).
    static std::vector<std::string> componentsForFullNotificationName(std::string const& fullName);

    std::shared_ptr<PRDNCSession> const& receivingConnection() const { return m_receivingConnection; }
    std::string const& name() const { return m_name; }
    std::optional<std::string> const& param() const { return m_param; }
    void setParam(std::optional<std::string> param) { m_param = std::move(param); }

    std::string dncNotificationName() const { return fullNotificationNameForBaseName(m_name, m_param); }
    bool paramAsBool() const { return m_param && *m_param == PRDNCReplyYes; }
    void setParamAsBool(bool value) { m_param = value ? PRDNCReplyYes : PRDNCReplyNo; }

    // Answers through the receiving session. Only a message received without
    // parameter can be answered (the answer is carried as the parameter).
    void sendReply(std::string const& reply) const;
    void sendStillAlive() const { sendReply(PRDNCReplyStillAlive); }
    void sendBoolReply(bool value) const { sendReply(value ? PRDNCReplyYes : PRDNCReplyNo); }
    void sendACK() const { sendReply(PRDNCReplyACK); }

    std::string className() const override { return "PRDNCMessage"; }

private:
    PRDNCMessage() = default;

    std::shared_ptr<PRDNCSession> m_receivingConnection;
    std::string m_name;
    std::optional<std::string> m_param;
};
