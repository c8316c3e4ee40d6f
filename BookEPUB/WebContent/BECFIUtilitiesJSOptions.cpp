#include "BECFIUtilitiesJSOptions.h"

#include "PLBookInfoSnapshot.h"

std::shared_ptr<BECFIUtilitiesJSOptions> BECFIUtilitiesJSOptions::create()
{
    return std::shared_ptr<BECFIUtilitiesJSOptions>(new BECFIUtilitiesJSOptions());
}

std::shared_ptr<BECFIUtilitiesJSOptions> BECFIUtilitiesJSOptions::cfiUtilitiesJSOptionsForBookInfoSnapshot(
    PLBookInfoSnapshot const& snapshot, int64_t ordinal)
{
    auto options = create();
    options->setManifestId(snapshot.manifestId());
    options->setAssetId(snapshot.assetID());
    options->setChapterIndex(uint64_t(ordinal));
    options->setSpineIndex(uint64_t(snapshot.spineIndexInPackage().value_or(0)));
    return options;
}
