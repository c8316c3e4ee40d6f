#include "HXIntaroAssetViewControllerInfo.h"

#include "OsNotificationCenter.h"

void HXIntaroAssetViewControllerNotifyInfoChanged(std::shared_ptr<OsObject> const& assetViewController)
{
    OsNotificationCenter::defaultCenter()->postNotificationName(HXIntaroAssetViewControllerInfoDidChangeNotification, assetViewController);
}
