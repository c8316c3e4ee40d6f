#include "PRDNCSession.h"

#include "OsRunLoop.h"
#include "OsSystemNotificationCenter.h"
#include "OsTestChildProcess.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace ProofingMessageTestsDetail {

// Runs the main loop until nothing is queued on it or due on its timers.
void settle()
{
    ASSERT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration(0)) == 0; }));
}

struct Reply {
    int calls { 0 };
    std::shared_ptr<PRDNCMessage> last;
};

PRDNCSession::Handler recordInto(Reply& reply)
{
    return [&reply](std::shared_ptr<PRDNCMessage> const& message) {
        ++reply.calls;
        reply.last = message;
    };
}

// Two sessions in one process on the process-local centre: the authoring
// host and the device.
class ProofingMessageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        PRDNCSession::enableHackForUnitTests(true);
        PRDNCSession::setReplyTimeout(3.0);
        host = PRDNCSession::create();
        device = PRDNCSession::create();
    }
    void TearDown() override
    {
        host = nullptr;
        device = nullptr;
        PRDNCSession::setReplyTimeout(3.0);
        PRDNCSession::enableHackForUnitTests(false);
    }
    std::shared_ptr<PRDNCSession> host;
    std::shared_ptr<PRDNCSession> device;
};

} // namespace ProofingMessageTestsDetail

using ProofingMessageTestsDetail::ProofingMessageFixture;
using ProofingMessageTestsDetail::Reply;
using ProofingMessageTestsDetail::recordInto;
using ProofingMessageTestsDetail::settle;

TEST(ProofingMessage, NamesAndSplitsNotificationNames)
{
    struct Case {
        std::string base;
        std::optional<std::string> param;
        std::string full;
    };
    Case const cases[] {
        { "com.kestrane.Proofing.syncDidStop", "SUCCESS", "com.kestrane.Proofing.syncDidStop.__param__.SUCCESS" },
        { "com.kestrane.Proofing.ping", std::nullopt, "com.kestrane.Proofing.ping" },
        { "com.kestrane.Proofing.x", "", "com.kestrane.Proofing.x.__param__." },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(PRDNCMessage::fullNotificationNameForBaseName(c.base, c.param), c.full);
        auto parts = PRDNCMessage::componentsForFullNotificationName(c.full);
        ASSERT_EQ(parts.size(), c.param ? 2u : 1u) << c.full;
        EXPECT_EQ(parts[0], c.base);
        if (c.param) {
            EXPECT_EQ(parts[1], *c.param);
        }
    }
    // Two separators: not a parameterised name.
    EXPECT_EQ(PRDNCMessage::componentsForFullNotificationName("a.__param__.b.__param__.c").size(), 3u);

    auto message = PRDNCMessage::create("com.kestrane.Proofing.assetTransferred");
    message->setParamAsBool(true);
    EXPECT_EQ(message->dncNotificationName(), "com.kestrane.Proofing.assetTransferred.__param__.YES");
    EXPECT_TRUE(message->paramAsBool());
    message->setParam("yes");
    EXPECT_FALSE(message->paramAsBool());
}

TEST_F(ProofingMessageFixture, ReceivedNamesBecomeBaseNameAndParameter)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> received;
    auto record = [&](std::shared_ptr<PRDNCMessage> const& message) {
        ASSERT_TRUE(message);
        EXPECT_EQ(message->receivingConnection(), device);
        received.emplace_back(message->name(), message->param());
    };
    device->setHandlerForMessageName("com.kestrane.Proofing.syncDidStop", { "SUCCESS" }, record);
    std::string twice = "com.kestrane.Proofing.a.__param__.b.__param__.c";
    device->setHandlerForMessageName(twice, record);

    auto stop = PRDNCMessage::create("com.kestrane.Proofing.syncDidStop");
    stop->setParam("SUCCESS");
    host->sendMessage(*stop);
    stop->setParam("OTHER");   // not accepted: not even observed
    host->sendMessage(*stop);
    host->sendMessage(*PRDNCMessage::create(twice));
    settle();

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].first, "com.kestrane.Proofing.syncDidStop");
    EXPECT_EQ(received[0].second, "SUCCESS");
    EXPECT_EQ(received[1].first, twice);
    EXPECT_FALSE(received[1].second);
}

TEST_F(ProofingMessageFixture, AReplyIsDeliveredOnceAndOtherRepliesAreNotHeard)
{
    int pings = 0;
    std::shared_ptr<PRDNCMessage> lastPing;
    device->setHandlerForMessageName("com.kestrane.Proofing.ping", [&](std::shared_ptr<PRDNCMessage> const& message) {
        ++pings;
        lastPing = message;
        message->sendReply("PONG");
    });
    Reply reply;
    host->sendMessage(*PRDNCMessage::create("com.kestrane.Proofing.ping"), { "PONG" }, recordInto(reply));
    EXPECT_TRUE(host->isWaitingForReply("com.kestrane.Proofing.ping"));
    settle();
    ASSERT_EQ(reply.calls, 1);
    ASSERT_TRUE(reply.last);
    EXPECT_EQ(reply.last->param(), "PONG");
    EXPECT_FALSE(host->isWaitingForReply("com.kestrane.Proofing.ping"));

    // The same reply again finds no handler.
    lastPing->sendReply("PONG");
    settle();
    EXPECT_EQ(reply.calls, 1);

    // A reply outside the accepted ones is lost; the sender times out.
    OsVirtualClockScope clock;
    Reply boolReply;
    device->setHandlerForMessageName("com.kestrane.Proofing.question", [](std::shared_ptr<PRDNCMessage> const& message) {
        message->sendACK();
    });
    host->sendMessageWithBoolReply(*PRDNCMessage::create("com.kestrane.Proofing.question"), recordInto(boolReply));
    settle();
    EXPECT_EQ(boolReply.calls, 0);
    clock.advance(3.01);
    settle();
    ASSERT_EQ(boolReply.calls, 1);
    EXPECT_FALSE(boolReply.last);
}

TEST_F(ProofingMessageFixture, KeepAlivesExtendTheWaitAndTheTimeOutFollowsTheLastOne)
{
    OsVirtualClockScope clock;
    std::shared_ptr<PRDNCMessage> request;
    device->setHandlerForMessageName("com.kestrane.Proofing.hostManifestReady",
        [&](std::shared_ptr<PRDNCMessage> const& message) { request = message; });
    Reply reply;
    host->sendMessageWithBoolReply(*PRDNCMessage::create("com.kestrane.Proofing.hostManifestReady"), recordInto(reply));
    settle();
    ASSERT_TRUE(request);

    // A keep-alive every two seconds, for twenty seconds.
    for (int i = 0; i < 10; ++i) {
        clock.advance(2);
        settle();
        ASSERT_EQ(reply.calls, 0) << "timed out after keep-alive " << i;
        request->sendStillAlive();
        settle();
    }
    clock.advance(2.9);
    settle();
    EXPECT_EQ(reply.calls, 0);
    clock.advance(0.2);
    settle();
    ASSERT_EQ(reply.calls, 1);
    EXPECT_FALSE(reply.last);
    EXPECT_FALSE(host->isWaitingForReply("com.kestrane.Proofing.hostManifestReady"));

    // A late answer after the time-out reaches nobody.
    request->sendBoolReply(true);
    settle();
    EXPECT_EQ(reply.calls, 1);
}

TEST_F(ProofingMessageFixture, WithoutTimeOutASenderWaitsForEver)
{
    OsVirtualClockScope clock;
    PRDNCSession::setReplyTimeout(0);
    std::shared_ptr<PRDNCMessage> request;
    device->setHandlerForMessageName("com.kestrane.Proofing.slow", [&](std::shared_ptr<PRDNCMessage> const& message) { request = message; });
    Reply reply;
    host->sendMessageWithAckReply(*PRDNCMessage::create("com.kestrane.Proofing.slow"), recordInto(reply));
    settle();
    clock.advance(3600);
    settle();
    EXPECT_EQ(reply.calls, 0);
    ASSERT_TRUE(request);
    request->sendACK();
    settle();
    ASSERT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.last->param(), "ACK");
}

TEST_F(ProofingMessageFixture, ClearingHandlersEndsWaitsWithoutCallingThem)
{
    OsVirtualClockScope clock;
    Reply reply;
    host->sendMessageWithBoolReply(*PRDNCMessage::create("com.kestrane.Proofing.syncWillStart"), recordInto(reply));
    host->clearAllHandlers();
    EXPECT_FALSE(host->isWaitingForReply("com.kestrane.Proofing.syncWillStart"));
    clock.advance(10);
    settle();
    EXPECT_EQ(reply.calls, 0);
    // A session gone while its timer runs leaves nothing behind to fire.
    host->sendMessageWithBoolReply(*PRDNCMessage::create("com.kestrane.Proofing.syncWillStart"), recordInto(reply));
    host = nullptr;
    clock.advance(10);
    settle();
    EXPECT_EQ(reply.calls, 0);
}

namespace ProofingMessageTestsDetail {
constexpr char const* childHomeVariable = "FOLIRA_TEST_PROOFING_HOST_HOME";
}

// The authoring host, run by the test below in its own process: it pings the
// device over the system-wide centre and waits for the answer.
TEST(ProofingMessageChild, HostPingsTheDevice)
{
    auto home = ::getenv(ProofingMessageTestsDetail::childHomeVariable);
    if (!home)
        GTEST_SKIP() << "runs only as the child of a test";
    ::setenv("FOLIRA_HOME", home, 1);
    auto host = PRDNCSession::create();
    Reply reply;
    host->sendMessage(*PRDNCMessage::create("com.kestrane.Proofing.ping"), { "PONG" }, recordInto(reply));
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return reply.calls > 0; }, 20));
    ASSERT_TRUE(reply.last) << "timed out";
    EXPECT_EQ(reply.last->param(), "PONG");
}

TEST(ProofingMessage, AHostInAnotherProcessIsAnsweredOverTheSystemCentre)
{
    if (auto status = OsSystemNotificationCenter::defaultCenter()->connect(); !status)
        GTEST_SKIP() << "no session bus: " << status.error();
    PRDNCSession::setReplyTimeout(10);
    auto device = PRDNCSession::create();
    int pings = 0;
    device->setHandlerForMessageName("com.kestrane.Proofing.ping", [&](std::shared_ptr<PRDNCMessage> const& message) {
        ++pings;
        message->sendReply("PONG");
    });
    pid_t child = OsTestSpawnChildTest("ProofingMessageChild.HostPingsTheDevice",
        { std::string(ProofingMessageTestsDetail::childHomeVariable) + "=" + OsTestDeviceFolder().string() });
    ASSERT_GT(child, 0);
    int status = -1;
    bool exited = OsTestRunMainLoopUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30);
    PRDNCSession::setReplyTimeout(3.0);
    ASSERT_TRUE(exited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(pings, 1);
}
