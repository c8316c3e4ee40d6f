#include "RDAppRegistration.h"

#include "FoliraFeatureFlagKey.h"
#include "RDAppDelegate.h"
#include "RDApplication.h"
#include "RDBookSceneMainViewController.h"
#include "RDRoutingWindowSceneDelegate.h"
#include "RETestDriver.h"

#include "OsApplicationManifest.h"
#include "OsBundle.h"
#include "OsClassRegistry.h"

void RDAppRegisterWithPlatform()
{
    OsApplicationManifest manifest;
    manifest.bundleIdentifier = OsDefaultMainBundleIdentifier;
    manifest.urlSchemes = { "folira", "qvrx-folira", "qvrx-foliras" };
    manifest.supportsMultipleScenes = true;
    OsSceneConfiguration configuration;
    configuration.name = "Default Configuration";
    configuration.role = OsWindowSceneSessionRoleApplication;
    configuration.delegateClassName = RDRoutingWindowSceneDelegate::registeredClassName;
    manifest.sceneConfigurations = { configuration };
    OsApplicationManifest::setMain(manifest);

    OsClassRegistry::registerClass(RDApplication::registeredClassName, [] { return RDApplication::create(); });
    OsClassRegistry::registerClass(RDAppDelegate::registeredClassName, [] { return RDAppDelegate::create(); });
    OsClassRegistry::registerClass(RDRoutingWindowSceneDelegate::registeredClassName, [] { return RDRoutingWindowSceneDelegate::create(); });
    RDBookSceneMainViewController::registerClass();
    // The performance-test entry can close books and change layouts: it is
    // known only under the test harness.
    RETestDriver::registerIfTestHarness();
    FoliraFeatureFlagsDeclareShippingValues();
}
