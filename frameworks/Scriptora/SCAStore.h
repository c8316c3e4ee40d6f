#pragma once

#include "SCAObservable.h"

#include <memory>

// The script application's store: whose purchases and sign-ins it tells.
// Observers are held weakly.
class SCAStore : public SCAObservable {
public:
    static std::shared_ptr<SCAStore> sharedInstance();
    std::string className() const override { return "SCAStore"; }

private:
    SCAStore() = default;
};
