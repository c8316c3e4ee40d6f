#include "PRDNCMessage.h"

#include "PRDNCSession.h"

#include "OsLog.h"

std::shared_ptr<PRDNCMessage> PRDNCMessage::create(std::string name)
{
    return create(nullptr, std::move(name), std::nullopt);
}

std::shared_ptr<PRDNCMessage> PRDNCMessage::create(std::shared_ptr<PRDNCSession> receivingConnection, std::string name,
    std::optional<std::string> param)
{
    auto message = std::shared_ptr<PRDNCMessage>(new PRDNCMessage);
    message->m_receivingConnection = std::move(receivingConnection);
    message->m_name = std::move(name);
    message->m_param = std::move(param);
    return message;
}

std::string PRDNCMessage::fullNotificationNameForBaseName(std::string const& baseName, std::optional<std::string> const& param)
{
    if (!param)
        return baseName;
    return baseName + PRDNCMessageParamSeparator + *param;
}

std::vector<std::string> PRDNCMessage::componentsForFullNotificationName(std::string const& fullName)
{
    std::string_view const separator = PRDNCMessageParamSeparator;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        auto found = fullName.find(separator, start);
        if (found == std::string::npos) {
            parts.push_back(fullName.substr(start));
            return parts;
        }
        parts.push_back(fullName.substr(start, found - start));
        start = found + separator.size();
    }
}

void PRDNCMessage::sendReply(std::string const& reply) const
{
    OS_ASSERT_NONFATAL(m_receivingConnection, "Sending a reply to a message that was not received");
    OS_ASSERT_NONFATAL(!m_param, "Sending a reply to a message that came with a param is not supported");
    if (!m_receivingConnection || m_param)
        return;
    m_receivingConnection->sendMessage(*create(nullptr, m_name, reply));
}
