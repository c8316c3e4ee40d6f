#pragma once

#include "OsCurrentValueSubject.h"

#include <memory>
#include <string>

// A service's set-up state; raw values are stable.
enum class ServiceSetupState { notReady = 0, settingUp = 1, ready = 2 };

// A long-lived service of the service center. Its identifier is the
// unqualified name of its type unless it says otherwise.
class Service {
public:
    virtual ~Service() = default;
    virtual std::string identifier() const = 0;
    // Reports ready, on any thread, once set up.
    virtual std::shared_ptr<OsCurrentValueSubject<ServiceSetupState>> setupState() const = 0;
};
