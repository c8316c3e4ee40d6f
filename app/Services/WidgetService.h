#pragma once

#include "AnyServiceFactory.h"

#include "OsObject.h"

class ServiceCenter;

// The home-screen widget's service. Its data and cover work come with the
// widget; for now it only reports ready once set up.
class WidgetService : public OsObject, public Service {
public:
    static std::shared_ptr<WidgetService> create(std::shared_ptr<ServiceCenter> const& serviceCenter);
    std::string identifier() const override { return "WidgetService"; }
    std::shared_ptr<OsCurrentValueSubject<ServiceSetupState>> setupState() const override { return m_setupState; }
    void setupWithLibrary(std::shared_ptr<RDLibrary> const&);
    // Whether a widget of the program is configured, as last stored in the
    // application group's defaults ("RDHasWidgetConfigurations").
    static bool hasWidgetConfigurations();

private:
    WidgetService() = default;
    std::shared_ptr<ServiceCenter> m_serviceCenter; // the widget service keeps its center
    std::shared_ptr<OsCurrentValueSubject<ServiceSetupState>> m_setupState
        = OsCurrentValueSubject<ServiceSetupState>::create(ServiceSetupState::notReady);
};

class WidgetServiceFactory : public ServiceFactory<WidgetService> {
public:
    std::shared_ptr<WidgetService> makeService(ServiceCenter&) override;
    void setup(std::shared_ptr<WidgetService> const&, std::shared_ptr<RDLibrary> const&,
        std::shared_ptr<RDAppDelegate> const&) override;
    void deleteCloudData(std::function<void()> const& completion) override { completion(); }
    std::string factoryName() const override { return "WidgetServiceFactory"; }
};
