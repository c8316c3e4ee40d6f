#include "OsNetworkMonitor.h"

#include "OsNotificationCenter.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

TEST(OsNetworkMonitor, ReachabilityFollowsConnectivity)
{
    struct Row {
        OsNetworkConnectivity connectivity;
        bool reachable;
        bool connectionRequired;
    };
    for (auto row : { Row { OsNetworkConnectivity::None, false, false }, Row { OsNetworkConnectivity::Local, false, false },
             Row { OsNetworkConnectivity::Limited, false, false }, Row { OsNetworkConnectivity::Portal, true, true },
             Row { OsNetworkConnectivity::Full, true, false } }) {
        SCOPED_TRACE(int64_t(row.connectivity));
        OsNetworkMonitor::setStateForTesting(OsNetworkState { row.connectivity });
        auto state = OsNetworkMonitor::currentState();
        EXPECT_EQ(state.connectivity, row.connectivity);
        EXPECT_EQ(state.isReachable(), row.reachable);
        EXPECT_EQ(state.connectionRequired(), row.connectionRequired);
    }
    OsNetworkMonitor::setStateForTesting(std::nullopt);
}

// Only real changes are posted, only while someone monitors, on the main queue.
TEST(OsNetworkMonitor, PostsEachChangeOnceWhileMonitoring)
{
    std::vector<int64_t> posted;
    auto observer = OsNotificationCenter::defaultCenter()->addObserverForName(std::string(OsNetworkStateDidChangeNotification),
        nullptr, nullptr, [&](OsNotification const& notification) {
            EXPECT_TRUE(OsDispatchQueue::isMainThread());
            posted.push_back(notification.userInfo.find("connectivity")->integerValue());
        });
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::Full });
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(posted.empty()) << "nothing is posted before monitoring starts";

    OsNetworkMonitor::startMonitoring();
    EXPECT_TRUE(OsNetworkMonitor::isMonitoring());
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::Full });
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::None });
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::None });
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::Portal });
    ASSERT_EVENTUALLY(posted.size() == 2);
    EXPECT_EQ(posted, (std::vector<int64_t> { 0, 3 }));

    OsNetworkMonitor::stopMonitoring();
    EXPECT_FALSE(OsNetworkMonitor::isMonitoring());
    OsNetworkMonitor::setStateForTesting(OsNetworkState { OsNetworkConnectivity::Full });
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(posted.size(), 2u);
    OsNotificationCenter::defaultCenter()->removeObserver(observer);
    OsNetworkMonitor::setStateForTesting(std::nullopt);
}
