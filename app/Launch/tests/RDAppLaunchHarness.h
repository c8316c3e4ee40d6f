#pragma once

#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppRegistration.h"
#include "RDApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs the application in this process as the platform host would, up to
// the first window (or, with connectScene false, without one).
struct RDAppLaunchHarness {
    std::shared_ptr<RDApplication> application;
    std::shared_ptr<RDAppDelegate> delegate;

    void start(std::function<void(RDAppDelegate&)> const& beforeLaunch = {}, bool connectScene = true)
    {
        RDAppRegisterWithPlatform();
        application = RDApplication::create();
        OsApplication::setSharedApplication(application);
        delegate = RDAppDelegate::create();
        ASSERT_TRUE(delegate);
        application->setDelegate(delegate);
        if (beforeLaunch)
            beforeLaunch(*delegate);
        application->finishLaunching({});
        if (connectScene)
            connect();
    }
    void connect()
    {
        application->connectScene(nullptr, {});
        application->becomeActive();
    }
    bool satisfied(RDAppLaunchCondition condition) const
    {
        return delegate->appLaunchCoordinator()->appLaunchCoordinatorIsConditionSatisfied(condition);
    }
};
