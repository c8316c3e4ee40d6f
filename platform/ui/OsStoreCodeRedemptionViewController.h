#pragma once

#include "OsNavigationController.h"

// The platform store's screen for redeeming a gift card or code.
// It shows its pages under its own navigation bar.
class OsStoreCodeRedemptionViewController : public OsNavigationController {
public:
    static std::shared_ptr<OsStoreCodeRedemptionViewController> create(std::shared_ptr<OsViewController> rootViewController = nullptr)
    {
        auto controller = std::shared_ptr<OsStoreCodeRedemptionViewController>(new OsStoreCodeRedemptionViewController);
        if (rootViewController)
            controller->setViewControllers({ std::move(rootViewController) }, false);
        return controller;
    }
    std::string className() const override { return "OsStoreCodeRedemptionViewController"; }

protected:
    OsStoreCodeRedemptionViewController() = default;
};
