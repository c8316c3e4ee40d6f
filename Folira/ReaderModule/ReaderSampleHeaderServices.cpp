#include "ReaderSampleHeaderServices.h"

#include "HXCacheManager.h"
#include "OsDispatch.h"
#include "RDLibrary.h"
#include "RDLibraryFetchRequest.h"

#include <algorithm>

void ReaderCoverCacheService::getCoverImage(std::string const& assetID, OsSize, std::function<void(Result const&)> completion)
{
    auto stored = m_cache && !assetID.empty() ? m_cache->imageForIdentifier(assetID) : std::nullopt;
    Result result = OsError("ReaderCoverCacheServiceErrorDomain", 1, "no cover for the book");
    if (stored) {
        auto image = OsImage::imageWithData(stored->data);
        if (image)
            result = *image;
        else
            result = image.error();
    }
    OsDispatchQueue::main()->async([completion = std::move(completion), result] {
        if (completion)
            completion(result);
    });
}

bool ReaderWantToReadService::isInWantToRead(std::string const& assetID) const
{
    auto asset = m_library ? m_library->libraryAssetWithAssetID(assetID) : std::nullopt;
    if (!asset)
        return false;
    auto const& members = asset->collectionMemberIDs;
    return std::find(members.begin(), members.end(), kRDCollectionDefaultIDWantToRead) != members.end();
}

void ReaderWantToReadService::start()
{
}

void ReaderWantToReadService::setInWantToRead(std::string const& assetID, bool)
{
    if (assetID.empty())
        return;
    auto found = m_handlers.find(assetID);
    if (found == m_handlers.end())
        return;
    auto handler = found->second;
    OsDispatchQueue::main()->async([handler] {
        handler(OsError(errorDomain, 1, "The want-to-read list cannot be changed from the reader."));
    });
}

void ReaderWantToReadService::registerForWantToReadDidChange(std::string const& assetID, std::function<void(Result const&)> handler)
{
    if (!handler)
        return;
    m_handlers[assetID] = handler;
    handler(isInWantToRead(assetID));
}
