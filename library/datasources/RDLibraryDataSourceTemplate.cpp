#include "RDLibraryDataSourceTemplate.h"

#include "RDTemplateAsset.h"

std::shared_ptr<RDLibraryDataSourceTemplate> RDLibraryDataSourceTemplate::create()
{
    return std::shared_ptr<RDLibraryDataSourceTemplate>(new RDLibraryDataSourceTemplate());
}

RDLibraryDataSourceTemplate::RDLibraryDataSourceTemplate()
    : RDLibraryDataSource("com.kestrane.folira.RDLibraryDataSourceTemplate")
{
}

bool RDLibraryDataSourceTemplate::fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion)
{
    std::vector<std::string> assetIDs;
    assetIDs.reserve(size_t(assetCount));
    for (int64_t number = 1; number <= assetCount; ++number)
        assetIDs.push_back(std::to_string(number));
    if (completion)
        completion(std::move(assetIDs), std::nullopt);
    return true;
}

bool RDLibraryDataSourceTemplate::fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion)
{
    // Any identifier gets a placeholder, in or out of the listed range.
    std::vector<RDAssetRef> assets;
    assets.reserve(assetIDs.size());
    for (auto const& assetID : assetIDs)
        assets.push_back(RDTemplateAsset::generateNewAssetWithID(assetID, identifier()));
    if (completion)
        completion(std::move(assets), std::nullopt);
    return true;
}

void RDLibraryDataSourceTemplate::bookCoverForLibraryAssetProperties(OsDictionary const&, OsSize, RDCoverCompletion completion)
{
    if (completion)
        completion(std::nullopt, std::nullopt);
}

void RDLibraryDataSourceTemplate::deleteAssets(std::vector<RDLibraryAsset> const&, bool, RDBoolCompletion completion)
{
    if (completion)
        completion(false, std::nullopt);
}

void RDLibraryDataSourceTemplate::assetForLibraryAsset(RDLibraryAsset const&, RDAssetCompletion completion)
{
    if (completion)
        completion(nullptr, std::nullopt);
}

OsDictionary RDLibraryDataSourceTemplate::coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const&)
{
    return { { "coverWritingMode", "horizontal" }, { "language", "en" }, { "pageProgressionDirection", "ltr" } };
}

std::optional<OsDictionary> RDLibraryDataSourceTemplate::plistEntryAsDictionaryFromAssetID(std::string const&, std::string const&, bool)
{
    return std::nullopt;
}
