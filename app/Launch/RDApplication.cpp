#include "RDApplication.h"

#include "HXAppDelegateReference.h"
#include "RDAppDelegate.h"
#include "RDAppSceneManager.h"
#include "RDSceneController.h"

#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsNotificationCenter.h"
#include "OsProcessInfo.h"

#include <cstdlib>
#include <limits>

uint64_t RDAccessibilityTraitBookContent = 0;
uint64_t RDAccessibilityTraitZoom = 0;
uint32_t RDAccessibilityWebPageLoadedNotification = 0;

std::shared_ptr<RDApplication> RDApplication::create()
{
    return std::shared_ptr<RDApplication>(new RDApplication);
}

int64_t RDApplication::intValueForProcessArgument(std::string const& name, std::vector<std::string> const& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != name)
            continue;
        if (i + 1 == arguments.size())
            return std::numeric_limits<int64_t>::max();
        return int64_t(int32_t(std::strtol(arguments[i + 1].c_str(), nullptr, 10)));
    }
    return std::numeric_limits<int64_t>::max();
}

int64_t RDApplication::intValueForProcessArgument(std::string const& name)
{
    return intValueForProcessArgument(name, OsProcessInfo::arguments());
}

std::string RDApplication::osBuildVersion()
{
    std::lock_guard lock(m_lock);
    if (m_osBuildVersion.empty())
        m_osBuildVersion = OsDevice::buildVersion();
    return m_osBuildVersion;
}

bool RDApplication::isConnectedToInternet() const
{
    auto appDelegate = RDAppDelegate::delegate();
    return appDelegate && appDelegate->isConnectedToInternet();
}

std::shared_ptr<RDStoreController> RDApplication::clientApplicationController() const
{
    auto appDelegate = HXGetUnsafeAppDelegateReferenceAs<RDAppDelegate>();
    return appDelegate ? appDelegate->storeController() : nullptr;
}

void RDApplication::presentViewController(std::shared_ptr<OsViewController> const& viewController,
    std::shared_ptr<HXTransaction> const& transaction, bool animated, std::function<void()> completion)
{
    auto manager = RDAppDelegate::sceneManager();
    if (auto controller = manager ? manager->defaultSceneControllerForTransaction(transaction) : nullptr)
        controller->presentViewController(viewController, animated, std::move(completion));
}

void RDApplication::presentViewControllerOverMainCanvas(std::shared_ptr<OsViewController> const& viewController, bool animated,
    std::function<void()> completion)
{
    auto manager = RDAppDelegate::sceneManager();
    if (!manager)
        return;
    manager->requestPrimaryScene([viewController, animated, completion](std::shared_ptr<RDSceneController> controller) {
        if (controller)
            controller->presentViewController(viewController, animated, completion);
    });
}

std::shared_ptr<OsViewController> RDApplication::mainViewControllerForTransaction(std::shared_ptr<HXTransaction> const& transaction) const
{
    auto manager = RDAppDelegate::sceneManager();
    auto controller = manager ? manager->defaultSceneControllerForTransaction(transaction) : nullptr;
    return controller ? controller->mainViewControllerForModalPresenting() : nullptr;
}

void RDApplication::prepareForDefaultImageSnapshotForScreen(std::shared_ptr<OsScreen> const& screen)
{
    auto center = OsNotificationCenter::defaultCenter();
    auto self = sharedAs<RDApplication>();
    center->postNotificationName(RDApplicationWillTakeSnapshotNotification, self);
    OsApplication::prepareForDefaultImageSnapshotForScreen(screen);
    OsDispatchQueue::main()->async([center, self] { center->postNotificationName(RDApplicationDidTakeSnapshotNotification, self); });
}

void RDApplication::accessibilityInitialize()
{
    RDAccessibilityTraitBookContent = uint64_t(1) << 48;
    RDAccessibilityTraitZoom = uint64_t(1) << 46;
    RDAccessibilityWebPageLoadedNotification = 1007;
}
