#pragma once

#include "HXAugmentedExperience.h"
#include "HXIntaroAssetViewControllerInfo.h"
#include "OsPublisher.h"
#include "OsViewController.h"
#include "PLAssetViewController.h"
#include "PLUserPublishingProductProfile.h"

#include <functional>
#include <memory>
#include <optional>

class RDLocation;

// The open-animation object the shell hands to a reader.
class PLAssetOpenAnimating {
public:
    virtual ~PLAssetOpenAnimating() = default;
};

// The reader module's view controller, as the module host sees it: the
// asset-view-controller operations the host passes on. The operations a
// module need not answer do nothing by default.
class REBookReaderModuleViewController : public OsViewController, public PLAssetViewController {
public:
    virtual void open(bool animated) = 0;
    virtual void openToLocation(std::shared_ptr<RDLocation> const& location, bool animated) = 0;
    virtual void jumpToBeginningAnimated(bool animated) = 0;
    virtual void setAssetIsPreordered(std::optional<int64_t>) { }
    virtual void assetViewControllerUpdateToolbars() = 0;
    virtual void assetViewControllerUpdateCloseStateTypeIfNeeded() = 0;
    virtual void assetViewControllerUpdateToolbarsForOpenAnimation() = 0;
    virtual void assetViewControllerUpdateToolbarsAfterOpenAnimation() = 0;
    virtual void saveStateClosingSuspending(bool closing, bool suspending) = 0;
    virtual void requestClose(bool animated) = 0;
    // The completion runs once, with whether the purchase went through.
    virtual void didPurchaseWithProductProfile(PLUserPublishingProductProfile const&, std::function<void(bool)> completion) = 0;
    virtual void assetViewControllerPrepareForReload() { }
    virtual void assetViewControllerWillEnterForeground() { }
    virtual void assetViewControllerDidEnterBackground() { }
    virtual void assetViewControllerDidCloseAnimated(bool) { }
    virtual void setBuyButtonProgress(double) { }
    virtual void setUpSellData(std::optional<OsValue> data) = 0;
    virtual std::optional<OsValue> upSellData() const = 0;
    virtual void forceRepagination() = 0;
    virtual void setFinishedForAssetID(std::string const&) { }
    virtual void setContentOpenAnimator(std::shared_ptr<PLAssetOpenAnimating>) { }
    virtual void setBookPositionProcessor(std::shared_ptr<HXBookPositionProcessing>) { }
    // None when the module does not count pages with the upsell.
    virtual std::optional<int64_t> pageCountIncludingUpsell() const { return std::nullopt; }
    virtual bool prefersStatusBarHidden() const { return true; }
    OsInterfaceOrientationMask supportedInterfaceOrientations() const override { return OsInterfaceOrientationMaskAll; }
    // The module's intents information, the current value first.
    virtual OsPublisher<std::optional<HXIntaroAssetViewControllerInfo>> intaroInfoPublisher() const
    {
        return OsPublisher<std::optional<HXIntaroAssetViewControllerInfo>>().prepend(std::nullopt);
    }
};
