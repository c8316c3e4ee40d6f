#pragma once

#include "RDAppURLHandlingDelegate.h"

#include "OsObject.h"

// Shows the library and its collections. Until the collections screens
// exist it records the request and completes at once.
class RDLibraryCollectionsFlowController : public OsObject, public RDLibraryCollectionPresenting {
public:
    static std::shared_ptr<RDLibraryCollectionsFlowController> create()
    {
        return std::shared_ptr<RDLibraryCollectionsFlowController>(new RDLibraryCollectionsFlowController);
    }
    void showLibraryWithTransaction(std::shared_ptr<HXTransaction> const& transaction, bool, std::optional<std::string> const& assetID,
        std::function<void()> completion) override
    {
        m_shownAssetIDs.push_back(assetID.value_or(std::string()));
        if (transaction)
            transaction->complete();
        if (completion)
            completion();
    }
    std::vector<std::string> const& shownAssetIDs() const { return m_shownAssetIDs; }

private:
    RDLibraryCollectionsFlowController() = default;
    std::vector<std::string> m_shownAssetIDs;
};
