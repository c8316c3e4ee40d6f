#include "PLProofingHelperRegistry.h"

#include "PLEPubProofingHelper.h"

std::shared_ptr<PLProofingHelperRegistry> PLProofingHelperRegistry::create()
{
    return std::shared_ptr<PLProofingHelperRegistry>(new PLProofingHelperRegistry);
}

std::shared_ptr<PLProofingHelperRegistry> PLProofingHelperRegistry::sharedInstance()
{
    static auto const shared = [] {
        auto registry = create();
        // Reflowable and fixed-layout EPUB books share one helper.
        auto epub = [](OsDictionary const& metadata) -> std::shared_ptr<PLProofingHelper> { return PLEPubProofingHelper::create(metadata); };
        registry->registerFactory("application/ePub", epub);
        registry->registerFactory("application/ePubPictureBook", epub);
        return registry;
    }();
    return shared;
}

void PLProofingHelperRegistry::registerFactory(std::string const& assetType, Factory factory)
{
    std::lock_guard guard(m_lock);
    m_factories[assetType] = std::move(factory);
}

std::shared_ptr<PLProofingHelper> PLProofingHelperRegistry::proofingHelperForMetadata(OsDictionary const& metadata) const
{
    std::string assetType = "Unknown";
    if (auto value = metadata.find("AssetType"); value && value->isString() && !value->stringValue().empty())
        assetType = value->stringValue();
    Factory factory;
    {
        std::lock_guard guard(m_lock);
        auto found = m_factories.find(assetType);
        if (found == m_factories.end())
            return nullptr;
        factory = found->second;
    }
    return factory ? factory(metadata) : nullptr;
}
