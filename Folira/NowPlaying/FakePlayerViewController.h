#pragma once

#include "OsViewController.h"

// A placeholder player (a view with a label) that can be docked as the mini
// player.
class FakePlayerViewController : public OsViewController {
public:
    static std::shared_ptr<FakePlayerViewController> init();
    void loadView() override;
    std::string className() const override { return "FakePlayerViewController"; }

private:
    FakePlayerViewController() = default;
};
