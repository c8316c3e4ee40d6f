#pragma once

#include "OsNavigationController.h"

// The platform store's screen for giving a book or credit to someone else.
// It shows its pages under its own navigation bar.
class OsStoreGiftViewController : public OsNavigationController {
public:
    static std::shared_ptr<OsStoreGiftViewController> create(std::shared_ptr<OsViewController> rootViewController = nullptr)
    {
        auto controller = std::shared_ptr<OsStoreGiftViewController>(new OsStoreGiftViewController);
        if (rootViewController)
            controller->setViewControllers({ std::move(rootViewController) }, false);
        return controller;
    }
    std::string className() const override { return "OsStoreGiftViewController"; }

protected:
    OsStoreGiftViewController() = default;
};
