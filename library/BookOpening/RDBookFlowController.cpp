#include "RDBookFlowController.h"

#include "OsLog.h"

void RDBookFlowController::showAssetWithTransaction(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID,
    std::shared_ptr<RDLocation> const&, OsDictionary const&, std::function<void(bool)> completion)
{
    static OsLog const log("com.kestrane.Folira", "RDBookFlowController");
    log.notice("showAsset: {}", OsPrivate(assetID));
    m_requested.push_back(assetID);
    if (transaction)
        transaction->complete();
    if (completion)
        completion(false);
}
