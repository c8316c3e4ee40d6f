#pragma once

#include "RDAppURLHandlingDelegate.h"

#include "OsObject.h"

// Opens books for URLs, activities and quick actions. Until the book
// opening road exists it records the request, completes the transaction and
// answers that nothing was opened.
class RDBookFlowController : public OsObject, public RDBookPresenting {
public:
    static std::shared_ptr<RDBookFlowController> create() { return std::shared_ptr<RDBookFlowController>(new RDBookFlowController); }
    void showAssetWithTransaction(std::shared_ptr<HXTransaction> const&, std::string const& assetID,
        std::shared_ptr<RDLocation> const&, OsDictionary const& options, std::function<void(bool)> completion) override;
    std::vector<std::string> const& requestedAssetIDs() const { return m_requested; }

private:
    RDBookFlowController() = default;
    std::vector<std::string> m_requested;
};
