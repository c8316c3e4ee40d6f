#include "InfoBarMessageQueue.h"
#include "OsLog.h"
#include "OsTestSupport.h"

#include <mutex>

#include <gtest/gtest.h>

namespace InfoBarMessageQueueTestsDetail {
// Everything the queue publishes, as content descriptions ("-" for a clear).
struct Recorder {
    std::mutex lock;
    std::vector<std::string> shown;
    std::vector<std::shared_ptr<InfoBar::Message>> messages;
    OsAnyCancellable sink;

    explicit Recorder(InfoBar::MessageQueue& queue)
    {
        sink = queue.currentMessagePublisher().sink([this](std::shared_ptr<InfoBar::Message> const& message) {
            std::lock_guard guard(lock);
            shown.push_back(message ? message->content().description() : "-");
            messages.push_back(message);
        });
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard guard(lock);
        return shown;
    }
};

InfoBar::Content note(std::string text)
{
    return InfoBar::Content::plainText(std::move(text), false, false, std::nullopt, false);
}

std::string described(std::string text)
{
    return note(std::move(text)).description();
}

void advance(OsVirtualClockScope& clock, InfoBar::MessageQueue& queue, double seconds)
{
    queue.waitUntilIdle();
    clock.advance(seconds);
    queue.waitUntilIdle();
}
}

using namespace InfoBarMessageQueueTestsDetail;

TEST(InfoBarMessageQueue, TimedMessagesGiveWayAfterOneSecondAndTheLastStaysItsTime)
{
    OsVirtualClockScope clock;
    auto queue = InfoBar::MessageQueue::create();
    Recorder recorder(*queue);
    queue->addTimedMessage(note("a"), 0.5);
    queue->addTimedMessage(note("b"), 3);
    queue->addTimedMessage(note("c"), 3);
    queue->waitUntilIdle();
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string> { "-", described("a") }));
    // Half a second is not enough while others wait.
    advance(clock, *queue, 0.6);
    EXPECT_EQ(recorder.snapshot().back(), described("a"));
    advance(clock, *queue, 0.4);
    EXPECT_EQ(recorder.snapshot().back(), described("b"));
    advance(clock, *queue, 1);
    EXPECT_EQ(recorder.snapshot().back(), described("c"));
    advance(clock, *queue, 2.9);
    EXPECT_EQ(recorder.snapshot().back(), described("c"));
    advance(clock, *queue, 0.1);
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string> { "-", described("a"), described("b"), described("c"), "-" }));
    EXPECT_EQ(queue->currentMessage(), nullptr);
    // Every shown message was hidden with its end time.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(recorder.messages[i]->currentVisibleStartTime());
        EXPECT_TRUE(recorder.messages[i]->lastVisibleEndTime());
    }
}

TEST(InfoBarMessageQueue, PersistentMessageComesBackAfterTimedRuns)
{
    OsVirtualClockScope clock;
    auto queue = InfoBar::MessageQueue::create();
    Recorder recorder(*queue);
    queue->setPersistentMessage(InfoBar::Content::titleText("Title", false, true, false));
    queue->waitUntilIdle();
    auto persistent = queue->currentMessage();
    ASSERT_TRUE(persistent);
    queue->addTimedMessage(note("bookmark added"), 3);
    queue->waitUntilIdle();
    EXPECT_EQ(recorder.snapshot().back(), described("bookmark added"));
    // A new persistent message does not cut the timed one short.
    queue->setPersistentMessage(InfoBar::Content::titleText("Title", false, true, false));
    queue->waitUntilIdle();
    EXPECT_EQ(recorder.snapshot().back(), described("bookmark added"));
    advance(clock, *queue, 3);
    auto back = queue->currentMessage();
    ASSERT_TRUE(back);
    EXPECT_NE(back->id(), persistent->id());
    EXPECT_EQ(back->content(), persistent->content());

    // Removing it while it shows clears the bar; removing nothing does nothing.
    queue->removePersistentMessage();
    queue->waitUntilIdle();
    EXPECT_EQ(queue->currentMessage(), nullptr);
    OsLogStore::clear();
    queue->removePersistentMessage();
    queue->waitUntilIdle();
    EXPECT_TRUE(OsLogStore::find("Persistent message removed").empty());
}

TEST(InfoBarMessageQueue, ContentsAndDurations)
{
    using InfoBar::Content;
    EXPECT_EQ(Content::plainText("x", true, false, std::nullopt, false), Content::plainText("x", false, false, std::nullopt, false));
    EXPECT_NE(Content::plainText("x", true, false, Content::Icon::checkmark, false), Content::plainText("x", true, false, std::nullopt, false));
    EXPECT_NE(Content::titleText("x", false, false, false), Content::plainText("x", false, false, std::nullopt, false));
    EXPECT_NE(Content::info("x", std::string("y"), false, false), Content::info("x", std::nullopt, false, false));
    EXPECT_TRUE(Content::action("Lock", "On", false).allowMultiline());
    EXPECT_EQ(Content::action("Lock", "On", false).description(), "action: primary(Lock), secondary(On, showCloseAffordance: no)");
    EXPECT_EQ(Content::iconFromRawValue("checkmark"), Content::Icon::checkmark);
    EXPECT_FALSE(Content::iconFromRawValue("star"));

    // Durations that cannot be waited for: nothing, or as long as the queue can wait.
    EXPECT_EQ(InfoBar::TimedMessage(note("n"), std::nan("")).timeRemaining(), 0);
    EXPECT_EQ(InfoBar::TimedMessage(note("n"), -4).duration(), 0);
    EXPECT_EQ(InfoBar::TimedMessage(note("n"), INFINITY).duration(), InfoBar::TimedMessage::maxDuration);

    OsVirtualClockScope clock;
    auto queue = InfoBar::MessageQueue::create();
    Recorder recorder(*queue);
    queue->addTimedMessage(note("forever"), INFINITY);
    queue->waitUntilIdle();
    advance(clock, *queue, 3600);
    EXPECT_EQ(recorder.snapshot().back(), described("forever"));
    queue->addTimedMessage(note("next"), std::nan(""));
    queue->waitUntilIdle();
    auto shown = recorder.snapshot();
    EXPECT_EQ(shown, (std::vector<std::string> { "-", described("forever"), described("next"), "-" }));
}
