#include "RDAsset.h"


RDLibraryAsset RDAsset::libraryAsset() const
{
    RDLibraryAsset asset;
    asset.assetID = assetID();
    asset.storeID = storeID();
    asset.temporaryAssetID = temporaryAssetID();
    asset.title = title();
    asset.sortTitle = sortTitle();
    asset.author = author();
    asset.sortAuthor = sortAuthor();
    asset.genre = genre();
    auto const fileURL = url();
    if (fileURL.isFileURL()) {
        asset.path = fileURL.path();
        asset.fileName = fileURL.lastPathComponent();
    }
    asset.state = state();
    asset.contentType = contentType();
    asset.isStoreAsset = !asset.storeID.empty();
    asset.isSample = isSample();
    asset.isProof = isProof();
    asset.isEphemeral = isEphemeral();
    asset.purchaseDate = purchaseDate();
    asset.expectedDate = expectedDate();
    asset.lastOpenDate = lastOpenDate();
    asset.dataSourceIdentifier = dataSourceIdentifier();
    asset.creationDate = dataSourceInsertionDate();
    asset.isExplicit = isExplicit();
    asset.fileSize = fileSize();
    asset.seriesID = seriesID().value_or("");
    return asset;
}

std::string RDAsset::description() const
{
    std::string text = "<";
    for (auto const& part : { className(), std::string(" assetID="), assetID(), std::string(" storeID="), storeID(),
             std::string(" temporaryAssetID="), temporaryAssetID(), std::string(" title=\""), title(), std::string("\" state="),
             std::to_string(state()), std::string(" contentType="), std::to_string(contentType()), std::string(" dataSource="),
             dataSourceIdentifier(), std::string(" url="), url().absoluteString() })
        text.append(part);
    return text + ">";
}
