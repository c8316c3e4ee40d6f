#include "ServiceCenter.h"
#include "ServiceCenterAppConfiguration.h"

#include "OsFeatureFlags.h"
#include "OsLog.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace ServiceCenterTestsDetail {
// A service whose readiness the test controls.
class ManualService : public OsObject, public Service {
public:
    explicit ManualService(std::string identifier) : m_identifier(std::move(identifier)) { }
    std::string identifier() const override { return m_identifier; }
    std::shared_ptr<OsCurrentValueSubject<ServiceSetupState>> setupState() const override { return m_state; }
    std::atomic<int> setups { 0 };

private:
    std::string m_identifier;
    std::shared_ptr<OsCurrentValueSubject<ServiceSetupState>> m_state = OsCurrentValueSubject<ServiceSetupState>::create(ServiceSetupState::notReady);
};

class ManualFactory : public ServiceFactory<ManualService> {
public:
    ManualFactory(std::string identifier, bool readyOnSetup, int readyReports = 1)
        : m_identifier(std::move(identifier)), m_readyOnSetup(readyOnSetup), m_readyReports(readyReports) { }
    std::shared_ptr<ManualService> makeService(ServiceCenter&) override { return service = std::make_shared<ManualService>(m_identifier); }
    void setup(std::shared_ptr<ManualService> const& target, std::shared_ptr<RDLibrary> const&, std::shared_ptr<RDAppDelegate> const&) override
    {
        ++target->setups;
        if (m_readyOnSetup) {
            for (int i = 0; i < m_readyReports; ++i)
                target->setupState()->send(ServiceSetupState::ready);
        }
    }
    void deleteCloudData(std::function<void()> const& completion) override { ++deletes; completion(); }
    std::string factoryName() const override { return "ManualFactory"; }
    std::shared_ptr<ManualService> service;
    int deletes { 0 };

private:
    std::string m_identifier;
    bool m_readyOnSetup;
    int m_readyReports;
};

class ManualConfiguration : public ServiceCenterConfiguration {
public:
    std::vector<std::shared_ptr<AnyServiceFactory>> factories;
    std::vector<std::shared_ptr<AnyServiceFactory>> serviceFactories() const override { return factories; }
};
}

TEST(ServiceCenter, SetupStates)
{
    using namespace ServiceCenterTestsDetail;
    struct Row {
        char const* name;
        std::vector<std::tuple<std::string, bool, int>> services; // identifier, ready on set-up, ready reports
        bool setupTwice;
        ServiceSetupState expected;
    };
    std::vector<Row> const rows {
        { "no services: ready at once", {}, false, ServiceSetupState::ready },
        { "one service ready", { { "A", true, 1 } }, false, ServiceSetupState::ready },
        { "a service reporting ready twice counts once", { { "A", true, 3 }, { "B", true, 1 } }, false, ServiceSetupState::ready },
        { "a service never ready keeps the center setting up", { { "A", true, 1 }, { "B", false, 0 } }, false, ServiceSetupState::settingUp },
        { "a second set-up does nothing", { { "A", true, 1 }, { "B", true, 1 } }, true, ServiceSetupState::ready },
        { "a later factory with the same identifier replaces the earlier", { { "A", false, 0 }, { "A", true, 1 } }, false, ServiceSetupState::ready },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ManualConfiguration configuration;
        std::vector<std::shared_ptr<ManualFactory>> factories;
        for (auto const& [identifier, ready, reports] : row.services) {
            factories.push_back(std::make_shared<ManualFactory>(identifier, ready, reports));
            configuration.factories.push_back(factories.back());
        }
        auto center = ServiceCenter::create(configuration);
        EXPECT_EQ(center->currentSetupState(), ServiceSetupState::notReady);
        center->setupServices(nullptr, nullptr);
        if (row.setupTwice)
            center->setupServices(nullptr, nullptr);
        if (row.expected == ServiceSetupState::ready) {
            EXPECT_EVENTUALLY(center->currentSetupState() == ServiceSetupState::ready);
        } else {
            OsTestRunMainLoopUntil([] { return false; }, 0.2);
            EXPECT_EQ(center->currentSetupState(), row.expected);
        }
        // Each registered service is set up exactly once; replaced ones never.
        for (auto const& identifier : center->registeredIdentifiers()) {
            auto service = center->registeredService<ManualService>(identifier);
            ASSERT_TRUE(service);
            EXPECT_EVENTUALLY(service->setups == 1);
        }
    }
}

TEST(ServiceCenter, AppConfigurationFollowsTheWidgetSwitch)
{
    struct Row { bool widget; std::vector<std::string> identifiers; char const* finished; };
    std::vector<Row> const rows {
        { false, { "ReadingActivityService" }, "Finished setting up 1 service" },
        { true, { "ReadingActivityService", "WidgetService" }, "Finished setting up 2 services" },
    };
    OsLogStore::clear();
    for (auto const& row : rows) {
        SCOPED_TRACE(row.widget);
        OsFeatureFlags::setOverride("Folira", "use_folira_widget", row.widget);
        auto center = ServiceCenter::initWithAppConfiguration();
        EXPECT_EQ(center->registeredIdentifiers(), row.identifiers);
        EXPECT_TRUE(center->readingActivityService());
        EXPECT_EQ(center->registeredService<ServiceCenterTestsDetail::ManualService>("WidgetService"), nullptr)
            << "a service of another type is none";
        center->setupServices(nullptr, nullptr);
        ASSERT_EVENTUALLY(center->currentSetupState() == ServiceSetupState::ready);
        bool found = false;
        for (auto const& entry : OsLogStore::find(row.finished)) {
            if (entry.message.size() == std::string(row.finished).size())
                found = true;
        }
        EXPECT_TRUE(found) << row.finished;
    }
    OsFeatureFlags::removeAllOverrides();
}

TEST(ServiceCenter, DeleteCloudDataCallsBackOnceAfterEveryFactory)
{
    using namespace ServiceCenterTestsDetail;
    ManualConfiguration configuration;
    auto a = std::make_shared<ManualFactory>("A", true);
    auto b = std::make_shared<ManualFactory>("B", true);
    configuration.factories = { a, b };
    auto center = ServiceCenter::create(configuration);
    int calls = 0;
    center->deleteCloudData([&] {
        ++calls;
        EXPECT_EQ(a->deletes + b->deletes, 2);
    });
    EXPECT_EQ(calls, 1);
}
