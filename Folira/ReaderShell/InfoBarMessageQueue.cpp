#include "InfoBarMessageQueue.h"

#include "OsClock.h"
#include "OsLog.h"

#include <cmath>

namespace InfoBar {

namespace {
OsLog const& infoBarLog()
{
    static OsLog const log("com.kestrane.Folira", "InfoBar");
    return log;
}

char const* yesNo(bool value)
{
    return value ? "yes" : "no";
}

char const* trueFalse(bool value)
{
    return value ? "true" : "false";
}

std::string optionalText(std::optional<std::string> const& text)
{
    return text ? "Optional(\"" + *text + "\")" : "nil";
}

std::string optionalIcon(std::optional<Content::Icon> const& icon)
{
    return icon ? "Optional(checkmark)" : "nil";
}

double secondsSince(OsDate date)
{
    return OsClock::dateNow().secondsSinceReferenceDate - date.secondsSinceReferenceDate;
}
}

std::optional<Content::Icon> Content::iconFromRawValue(std::string_view raw)
{
    if (raw == "checkmark")
        return Icon::checkmark;
    return std::nullopt;
}

Content Content::titleText(std::string text, bool allowMultiline, bool showCloseAffordance, bool showHistoryButtons)
{
    return { TitleText { std::move(text), allowMultiline, showCloseAffordance, showHistoryButtons } };
}

Content Content::plainText(std::string text, bool allowMultiline, bool showCloseAffordance, std::optional<Icon> icon, bool showHistoryButtons)
{
    return { PlainText { std::move(text), allowMultiline, showCloseAffordance, icon, showHistoryButtons } };
}

Content Content::action(std::string primary, std::string description, bool showCloseAffordance)
{
    return { Action { std::move(primary), std::move(description), showCloseAffordance } };
}

Content Content::info(std::string primary, std::optional<std::string> description, bool allowMultiline, bool showCloseAffordance)
{
    return { Info { std::move(primary), std::move(description), allowMultiline, showCloseAffordance } };
}

bool Content::allowMultiline() const
{
    return std::visit(
        [](auto const& content) {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, Action>)
                return true;
            else
                return content.allowMultiline;
        },
        value);
}

std::string Content::description() const
{
    return std::visit(
        [](auto const& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TitleText>)
                return "titleText: " + c.text + ", showCloseAffordance: " + yesNo(c.showCloseAffordance)
                    + ", showHistoryButtons: " + trueFalse(c.showHistoryButtons);
            else if constexpr (std::is_same_v<T, PlainText>)
                return "plainText: " + c.text + ", showCloseAffordance: " + yesNo(c.showCloseAffordance) + ", icon: " + optionalIcon(c.icon)
                    + ", showHistoryButtons: " + trueFalse(c.showHistoryButtons);
            else if constexpr (std::is_same_v<T, Action>)
                return "action: primary(" + c.primary + "), secondary(" + c.description + ", showCloseAffordance: "
                    + yesNo(c.showCloseAffordance) + ")";
            else
                return "info: primary(" + c.primary + "), secondary(" + optionalText(c.description) + ", showCloseAffordance: "
                    + yesNo(c.showCloseAffordance) + ")";
        },
        value);
}

Message::Message(Content content)
    : m_content(std::move(content))
    , m_id(OsUUID::random())
{
}

double Message::totalDisplayedTime() const
{
    if (!m_currentVisibleStartTime)
        return 0;
    return secondsSince(*m_currentVisibleStartTime);
}

void Message::willShow(OsDate date)
{
    m_currentVisibleStartTime = date;
}

void Message::didHide(OsDate date)
{
    infoBarLog().debug("Hid message ({}), displayed for {} seconds", m_content.description(), totalDisplayedTime());
    m_currentVisibleStartTime.reset();
    m_lastVisibleEndTime = date;
}

TimedMessage::TimedMessage(Content content, double duration)
    : Message(std::move(content))
    , m_duration(std::isnan(duration) || duration < 0 ? 0 : std::min(duration, maxDuration))
{
}

double TimedMessage::timeRemaining() const
{
    double remaining = m_duration - totalDisplayedTime();
    return std::isnan(remaining) || remaining < 0 ? 0 : remaining;
}

std::shared_ptr<MessageQueue> MessageQueue::create()
{
    return std::shared_ptr<MessageQueue>(new MessageQueue);
}

MessageQueue::MessageQueue()
    : m_queue(OsDispatchQueue::createSerial("InfoBar.MessageQueue"))
    , m_currentMessage(OsCurrentValueSubject<std::shared_ptr<Message>>::create(nullptr))
{
}

MessageQueue::~MessageQueue()
{
    ++m_resolveGeneration;
    m_currentMessage->send(nullptr);
}

std::shared_ptr<Message> MessageQueue::currentMessage() const
{
    return m_queue->syncResult([this] { return m_currentMessage->value(); });
}

void MessageQueue::waitUntilIdle() const
{
    m_queue->sync([] { });
}

void MessageQueue::addTimedMessage(Content content, double duration)
{
    m_queue->async([self = shared_from_this(), content = std::move(content), duration] {
        auto message = std::make_shared<TimedMessage>(content, duration);
        infoBarLog().debug("Timed message added ({}), for {} seconds", content.description(), message->duration());
        self->m_timedMessages.push_back(message);
        self->startResolution();
    });
}

void MessageQueue::setPersistentMessage(Content content)
{
    m_queue->async([self = shared_from_this(), content = std::move(content)] {
        infoBarLog().debug("Persistent message added ({})", content.description());
        self->m_persistentMessage = std::make_shared<Message>(content);
        self->startResolution();
    });
}

void MessageQueue::removePersistentMessage()
{
    m_queue->async([self = shared_from_this()] {
        if (!self->m_persistentMessage)
            return;
        infoBarLog().debug("Persistent message removed ({})", self->m_persistentMessage->content().description());
        self->m_persistentMessage->didHide(OsClock::dateNow());
        self->m_persistentMessage.reset();
        self->startResolution();
    });
}

void MessageQueue::startResolution()
{
    if (m_resolving)
        infoBarLog().debug("Cancelled message resolution");
    auto generation = ++m_resolveGeneration;
    m_resolving = true;
    resolveMessages(generation);
}

void MessageQueue::resolveMessages(uint64_t generation)
{
    double wait = waitForCurrentMessage();
    auto nanoseconds = int64_t(wait * 1000 * 1000 * 1000);
    if (nanoseconds <= 0)
        return resolveStep(generation);
    std::weak_ptr<MessageQueue> weakSelf = weak_from_this();
    m_queue->after(OsDuration(nanoseconds), [weakSelf, generation] {
        auto self = weakSelf.lock();
        if (self && self->m_resolveGeneration == generation)
            self->resolveStep(generation);
    });
}

void MessageQueue::resolveStep(uint64_t generation)
{
    if (generation != m_resolveGeneration)
        return;
    auto count = int64_t(m_timedMessages.size());
    infoBarLog().debug("Resolving timed messages. ({} in queue)", count);
    auto next = dequeueNextMessage();
    if (!next) {
        infoBarLog().debug("Clear messages");
        setCurrentMessage(nullptr);
        m_resolving = false;
        return;
    }
    setCurrentMessage(next);
    if (count >= 1)
        return resolveMessages(generation);
    m_resolving = false;
}

double MessageQueue::waitForCurrentMessage() const
{
    auto current = m_currentMessage->value();
    auto timed = std::dynamic_pointer_cast<TimedMessage>(current);
    if (!timed)
        return 0;
    if (!m_timedMessages.empty())
        return std::max(0.0, 1 - timed->totalDisplayedTime());
    return timed->timeRemaining();
}

std::shared_ptr<Message> MessageQueue::dequeueNextMessage()
{
    if (m_timedMessages.empty())
        return m_persistentMessage;
    auto next = m_timedMessages.front();
    m_timedMessages.pop_front();
    return next;
}

void MessageQueue::setCurrentMessage(std::shared_ptr<Message> const& message)
{
    auto current = m_currentMessage->value();
    if ((!message && !current) || (message && current && message->id() == current->id()))
        return;
    auto now = OsClock::dateNow();
    if (current) {
        infoBarLog().info("Hide message: {}", current->content().description());
        current->didHide(now);
    }
    if (message) {
        infoBarLog().info("Show message: {}", message->content().description());
        message->willShow(now);
    } else {
        infoBarLog().info("Clear messages");
    }
    m_currentMessage->send(message);
}

}
