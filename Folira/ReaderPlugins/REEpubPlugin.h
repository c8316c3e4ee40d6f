#pragma once

#include "PLEpubPlugin.h"

#include <memory>

class RDEngagementManager;
class RDStoreController;

// The EPUB plug-in of the reader engine: everything of the reflowable
// plug-in but the reader, which is the engine's module host. Fixed-layout
// books are taken only while "YQT.EnableFixedLayout" is on.
class REEpubPlugin : public PLEpubPlugin {
public:
    static std::shared_ptr<REEpubPlugin> create() { return initWithStoreController(nullptr, nullptr); }
    static std::shared_ptr<REEpubPlugin> initWithStoreController(std::shared_ptr<RDStoreController>, std::shared_ptr<RDEngagementManager>);
    std::shared_ptr<PLAssetViewController> newViewControllerForBook(REBookDescription const&) override;
    std::shared_ptr<RDStoreController> storeController() const { return m_storeController; }
    std::shared_ptr<RDEngagementManager> engagementManager() const { return m_engagementManager; }
    std::string className() const override { return "REEpubPlugin"; }

private:
    REEpubPlugin() = default;
    std::shared_ptr<RDStoreController> m_storeController;
    std::shared_ptr<RDEngagementManager> m_engagementManager;
};
