#pragma once

#include "PLProofingHelper.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The reader plug-ins' proofing helpers by asset type ("AssetType" of the host
// metadata). The shared registry knows the EPUB helper for reflowable and
// fixed-layout books; PDF and audiobooks have none.
class PLProofingHelperRegistry : public OsObject {
public:
    using Factory = std::function<std::shared_ptr<PLProofingHelper>(OsDictionary const& metadata)>;

    static std::shared_ptr<PLProofingHelperRegistry> sharedInstance();
    static std::shared_ptr<PLProofingHelperRegistry> create();

    void registerFactory(std::string const& assetType, Factory);
    // Null when no plug-in of that asset type has a helper, or it refused the metadata.
    std::shared_ptr<PLProofingHelper> proofingHelperForMetadata(OsDictionary const& metadata) const;

private:
    PLProofingHelperRegistry() = default;
    mutable std::mutex m_lock;
    std::map<std::string, Factory> m_factories;
};
