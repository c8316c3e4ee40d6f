#include "RDApplication.h"

#include "HXAppDelegateReference.h"
#include "QXJAccessibility.h"
#include "RDAppDelegate.h"
#include "RDAppSceneManager.h"
#include "RDSceneController.h"

#include "OsClassRegistry.h"
#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsNotificationCenter.h"
#include "OsProcessInfo.h"
#include "OsUserDefaults.h"

#include <chrono>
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

std::vector<std::string> const& RDApplication::accessibilitySafeCategoryNames()
{
    static std::vector<std::string> const names {
        "RDViewAccessibility", "RDUITableViewAccessibility", "RDContinuousWebScrollViewAccessibility", "RDLibraryAccessibility",
        "RDLibraryBookshelfCollectionViewCellAccessibility", "RDLibraryBookshelfGridBookCellAccessibility", "RDAudioControllerAccessibility",
        "RDEPubContentViewControllerAccessibility", "RDEPubContentViewControllerViewAccessibility", "RDLibraryViewControllerAccessibility",
        "PaginatingWebViewAccessibility", "RDBookViewControllerAccessibility", "RDAppearanceViewControllerAccessibility",
        "RDAppearanceFontViewControllerAccessibility", "RDAssetPresentingViewControllerAccessibility",
        "RDLibraryBookCoverViewControllerAccessibility", "RDBrightnessControllerAccessibility", "RDThumbnailDirectoryAccessibility",
        "RDFlowingBookViewControllerAccessibility", "RDToolbarAccessibility", "RDSwitcherContentAccessibility",
        "RDThumbnailDirectoryCellAccessibility", "RDUISliderAccessibility", "RDCollectionsListCellAccessibility",
        "RDUIToolbarButtonAccessibility", "RDZoomingScrollViewAccessibility", "FoliraSUWebViewAccessibility", "RDWebViewAccessibility",
        "FoliraDOMNodeAccessibility", "RDPictureBookWebViewAccessibility", "RDSearchViewControllerAccessibility",
        "RDSpreadThumbnailDirectoryCellAccessibility", "RDUICalloutBarAccessibility", "RDUIWebPlugInViewAccessibility",
        "RDAXUILabelAccessibility", "RDUIButtonAccessibility", "RDTappyScrollViewAccessibility", "QXJToolbarAccessibility",
        "RDUIPickerComponentAccessibility", "RDAVRouteButtonAccessibility", "RDUITransitionViewAccessibility",
    };
    return names;
}

void RDApplication::accessibilityInitialize()
{
    QXJAccessibilityInitialize();
    RDAccessibilityTraitBookContent = uint64_t(1) << 48;
    RDAccessibilityTraitZoom = uint64_t(1) << 46;
    RDAccessibilityWebPageLoadedNotification = 1007;
    if (OsUserDefaults::create("com.kestrane.Accessibility")->boolForKey("ReportValidationErrors")) {
        // What the categories rely on; failures are only reported.
        for (auto name : { "RDFlowingBookViewController", "RDLibraryViewController", "RDBookViewController", "RDAppearanceViewController",
                 "RDLibraryAsset", "RDLibrary", "RDAssetPresentingViewController", "RDPaginationController", "RDBookInfo", "RDBookController" })
            QXJValidateClass(name);
    }
    for (auto const& name : accessibilitySafeCategoryNames())
        QXJAccessibilityInstallSafeCategory(name);
    // The rich-book engine installs its own support when it is linked in.
    if (OsClassRegistry::isRegistered("RBAccessibility"))
        (void)OsClassRegistry::createInstance("RBAccessibility");
    loadWebEngineOverrides();
}

void RDApplication::loadWebEngineOverrides()
{
    OsDispatchQueue::main()->after(std::chrono::seconds(6), [] {
        QXJAccessibilityInstallSafeCategory("FoliraAccessibilityObjectWrapper");
        QXJAccessibilityInstallSafeCategory("RDUIWebDocumentViewAccessibility");
    });
}

std::shared_ptr<OsResponder> RDApplication::targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender)
{
    if (canPerformActionWithSender(action, sender))
        return sharedAs<OsResponder>();
    auto delegate = std::dynamic_pointer_cast<RDAppDelegate>(this->delegate());
    return delegate ? delegate->targetForActionWithSender(action, sender) : nullptr;
}
