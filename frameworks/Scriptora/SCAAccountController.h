#pragma once

#include "SCAObservable.h"

#include <memory>

// The script application's account controller: who hears of account changes.
// Observers are held weakly.
class SCAAccountController : public SCAObservable {
public:
    static std::shared_ptr<SCAAccountController> sharedController();
    std::string className() const override { return "SCAAccountController"; }

private:
    SCAAccountController() = default;
};
