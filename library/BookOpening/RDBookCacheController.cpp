#include "RDBookCacheController.h"

#include "HXCacheManager.h"
#include "PLHelper.h"
#include "PLHelperMetadataKeys.h"
#include "RDLibrary.h"
#include "RDLibraryManagedObjectContext.h"

#include "OsDispatch.h"
#include "OsLog.h"

#include <limits>

namespace RDBookCacheControllerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDBookCacheController");
    return log;
}

std::optional<std::string> stringMetadata(PLHelper& helper, char const* key)
{
    auto value = helper.helperMetadataForKey(key, true);
    if (!value || !value->isString())
        return std::nullopt;
    return value->stringValue();
}
}

std::shared_ptr<RDBookCacheController> RDBookCacheController::sharedInstance()
{
    static auto const shared = create();
    return shared;
}

std::shared_ptr<RDBookCacheController> RDBookCacheController::create()
{
    auto controller = std::shared_ptr<RDBookCacheController>(new RDBookCacheController);
    controller->m_serialQueue = OsDispatchQueue::create("RDBookCacheController.serial");
    return controller;
}

bool RDBookCacheController::isVerticalWritingMode(std::string const& mode)
{
    return mode.starts_with("vertical") || mode.starts_with("tb");
}

void RDBookCacheController::setMetadataForAssetID(std::string const& assetID, std::shared_ptr<PLHelper> const& helper, int64_t pageCount)
{
    using RDBookCacheControllerDetail::stringMetadata;
    if (assetID.empty() || !helper)
        return;
    auto library = m_libraryWasSet ? m_library.lock() : RDLibrary::defaultLibrary();
    if (!library)
        return;
    auto context = library->newManagedObjectContext();
    auto record = context->existingAssetWithID(assetID);
    if (!record)
        return;

    if (record->author.empty() || record->author == unknownAuthorString) {
        if (auto author = stringMetadata(*helper, PLHelperStringMetadataAuthorKey); author && !author->empty())
            context->setDifferentMetadata(assetID, &RDLibraryAssetDerivedAttributes::author, *author);
    }
    struct Filled {
        std::string RDLibraryAsset::*recorded;
        std::optional<std::string> RDLibraryAssetDerivedAttributes::*stored;
        char const* key;
    };
    for (auto const& filled : { Filled { &RDLibraryAsset::title, &RDLibraryAssetDerivedAttributes::title, PLHelperStringMetadataTitleKey },
             Filled { &RDLibraryAsset::genre, &RDLibraryAssetDerivedAttributes::genre, PLHelperStringMetadataGenreKey },
             Filled { &RDLibraryAsset::language, &RDLibraryAssetDerivedAttributes::language, PLHelperStringMetadataLanguageKey } }) {
        if (((*record).*filled.recorded).empty())
            context->setDifferentMetadata(assetID, filled.stored, stringMetadata(*helper, filled.key).value_or(std::string()));
    }
    if (record->epubID.empty())
        context->setDifferentEpubID(assetID, stringMetadata(*helper, PLHelperStringMetadataBookIdUrlIdentifierKey).value_or(std::string()));

    bool rightToLeft = false;
    if (record->pageProgressionDirection.empty()) {
        if (auto direction = stringMetadata(*helper, PLHelperStringMetadataPageProgressionKey)) {
            context->setDifferentMetadata(assetID, &RDLibraryAssetDerivedAttributes::pageProgressionDirection, *direction);
            rightToLeft = *direction == PLHelperStringMetadataPageProgressionRightToLeftValue;
        }
    }
    // A right-to-left or vertical cover is drawn differently, so a cover
    // drawn before either was known must be drawn again.
    bool renewCover = rightToLeft;
    if (record->coverWritingMode.empty()) {
        if (auto mode = stringMetadata(*helper, PLHelperStringMetadataCoverWritingModeKey)) {
            context->setDifferentMetadata(assetID, &RDLibraryAssetDerivedAttributes::coverWritingMode, *mode);
            renewCover = isVerticalWritingMode(*mode);
        }
    }
    if (renewCover && !record->temporaryAssetID.empty())
        HXCacheManager::defaultCacheManager()->incrementVersionForIdentifiers({ assetID });

    if (pageCount >= 1 && pageCount < std::numeric_limits<int64_t>::max() && record->pageCount == 0)
        context->setDifferentPageCount(assetID, pageCount);

    if (!context->hasChanges())
        return;
    std::optional<OsError> storeError;
    if (!library->saveManagedObjectContext(*context, &storeError) || storeError)
        RDBookCacheControllerDetail::log().error("Saving the metadata of {} failed", OsPrivate(assetID));
}

void RDBookCacheController::cachedURLForAssetURL(OsURL const& url, std::function<void(std::optional<OsURL>, std::optional<OsError>)> completion)
{
    m_serialQueue->async([url, completion = std::move(completion)] {
        OsDispatchQueue::global(OsQoSClass::Default)->async([url, completion] {
            if (completion)
                completion(url, std::nullopt);
        });
    });
}
