#pragma once

#include "OsCurrentValueSubject.h"
#include "OsDispatch.h"
#include "OsUUID.h"
#include "OsValue.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>

// The one-line strip of the reader: what it says and which message shows.
namespace InfoBar {

// What a message says and how it is drawn. Two contents are equal when their
// descriptions are; whether text may wrap is no part of that.
struct Content {
    enum class Icon { checkmark };
    static std::optional<Icon> iconFromRawValue(std::string_view);

    struct TitleText {
        std::string text;
        bool allowMultiline { false };
        bool showCloseAffordance { false };
        bool showHistoryButtons { false };
    };
    struct PlainText {
        std::string text;
        bool allowMultiline { false };
        bool showCloseAffordance { false };
        std::optional<Icon> icon;
        bool showHistoryButtons { false };
    };
    struct Action {
        std::string primary;
        std::string description;
        bool showCloseAffordance { false };
    };
    struct Info {
        std::string primary;
        std::optional<std::string> description;
        bool allowMultiline { false };
        bool showCloseAffordance { false };
    };
    std::variant<TitleText, PlainText, Action, Info> value;

    static Content titleText(std::string text, bool allowMultiline, bool showCloseAffordance, bool showHistoryButtons);
    static Content plainText(std::string text, bool allowMultiline, bool showCloseAffordance, std::optional<Icon> icon, bool showHistoryButtons);
    static Content action(std::string primary, std::string description, bool showCloseAffordance);
    static Content info(std::string primary, std::optional<std::string> description, bool allowMultiline, bool showCloseAffordance);

    bool allowMultiline() const;
    std::string description() const;
    bool operator==(Content const& other) const { return description() == other.description(); }
};

// One showing of a content, shared by the queue, its publisher and the
// presenter; equal only to itself.
class Message {
public:
    explicit Message(Content);
    virtual ~Message() = default;

    Content const& content() const { return m_content; }
    OsUUID const& id() const { return m_id; }
    std::optional<OsDate> currentVisibleStartTime() const { return m_currentVisibleStartTime; }
    std::optional<OsDate> lastVisibleEndTime() const { return m_lastVisibleEndTime; }
    // Seconds since the present showing began; 0 when not shown.
    double totalDisplayedTime() const;
    virtual bool isTimed() const { return false; }

    void willShow(OsDate);
    void didHide(OsDate);

private:
    Content m_content;
    OsUUID m_id;
    std::optional<OsDate> m_currentVisibleStartTime;
    std::optional<OsDate> m_lastVisibleEndTime;
};

// A message shown for a time.
class TimedMessage : public Message {
public:
    // Durations that are not a number or negative count as 0; those too long
    // to wait for are cut to maxDuration.
    static constexpr double maxDuration = 1e9;
    TimedMessage(Content, double duration);
    double duration() const { return m_duration; }
    double timeRemaining() const;
    bool isTimed() const override { return true; }

private:
    double m_duration;
};

// Decides the one message the bar shows: timed messages in the order they
// came, each giving way after a second when others wait and the last staying
// its full time, and the persistent message whenever no timed one shows. Its
// state lives on its own serial queue; the operations return at once.
class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
    static std::shared_ptr<MessageQueue> create();
    ~MessageQueue();

    // The message to show now, read on the queue.
    std::shared_ptr<Message> currentMessage() const;
    // The present value, then every change, delivered on the queue.
    OsPublisher<std::shared_ptr<Message>> currentMessagePublisher() const { return m_currentMessage->eraseToAnyPublisher(); }

    void addTimedMessage(Content, double duration);
    void setPersistentMessage(Content);
    void removePersistentMessage();

    // Returns once everything handed to the queue so far has run.
    void waitUntilIdle() const;

private:
    MessageQueue();
    void startResolution();
    void resolveMessages(uint64_t generation);
    void resolveStep(uint64_t generation);
    double waitForCurrentMessage() const;
    std::shared_ptr<Message> dequeueNextMessage();
    void setCurrentMessage(std::shared_ptr<Message> const&);

    OsDispatchQueueRef m_queue;
    std::shared_ptr<OsCurrentValueSubject<std::shared_ptr<Message>>> m_currentMessage;
    uint64_t m_resolveGeneration { 0 };
    bool m_resolving { false };
    std::deque<std::shared_ptr<TimedMessage>> m_timedMessages;
    std::shared_ptr<Message> m_persistentMessage;
};

}
