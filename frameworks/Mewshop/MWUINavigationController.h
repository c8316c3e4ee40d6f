#pragma once

#include "OsNavigationController.h"

// The store interface's navigation controller.
class MWUINavigationController : public OsNavigationController {
public:
    static std::shared_ptr<MWUINavigationController> initWithRootViewController(std::shared_ptr<OsViewController> root);
    std::string className() const override { return "MWUINavigationController"; }

private:
    MWUINavigationController() = default;
};
