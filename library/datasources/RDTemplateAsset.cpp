#include "RDTemplateAsset.h"

std::shared_ptr<RDTemplateAsset> RDTemplateAsset::generateNewAssetWithID(std::string const& assetID,
    std::string const& dataSourceIdentifier)
{
    auto asset = create();
    asset->setAccountID("templateAccountID");
    asset->setAssetID(assetID);
    asset->setStoreID(assetID);
    asset->setAuthor("Jane Placeholder");
    asset->setTitle("I am a template book and want out of here!!!");
    asset->setSortTitle("sortTitle");
    asset->setUrl(*OsURL::parse("https://example.com/template-book"));
    asset->setGenre("genre");
    asset->setGeneration(1);
    asset->setFileSize(1);
    asset->setContentType(2);
    asset->setState(1);
    asset->setScrollDirection("horizontal");
    asset->setPageCount(1);
    asset->setRating(1);
    asset->setVersionNumber(OsValue(1));
    asset->setBookDescription("bookDescription");
    asset->setComments("comments");
    asset->setKind("kind");
    asset->setYear("year");
    asset->setGrouping("grouping");
    asset->setDataSourceIdentifier(dataSourceIdentifier);
    return asset;
}
