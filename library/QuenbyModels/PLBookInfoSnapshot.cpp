#include "PLBookInfoSnapshot.h"

#include "BEProtocolCacheItem.h"
#include "PLBookInfo.h"
#include "PLBookInfoCacheItem.h"
#include "RDDocument.h"

namespace PLBookInfoSnapshotDetail {

std::optional<double> optionalDouble(OsValue const& value)
{
    if (!value.isNumber())
        return std::nullopt;
    return value.realValue();
}

} // namespace PLBookInfoSnapshotDetail

std::shared_ptr<PLBookInfoSnapshot> PLBookInfoSnapshot::create()
{
    return std::shared_ptr<PLBookInfoSnapshot>(new PLBookInfoSnapshot());
}

std::shared_ptr<PLBookInfoSnapshot> PLBookInfoSnapshot::plqBookInfoSnapshotFromBookInfo(PLBookInfo& book, int64_t ordinal)
{
    auto snapshot = create();
    snapshot->setCacheItem(PLBookInfoCacheItem(book));
    snapshot->setRdPageProgressionDirection(PLBookInfoRDPageProgressionDirection(book));
    snapshot->setIsFixedLayout(book.isFixedLayout());
    snapshot->setObeyPageBreaks(book.obeyPageBreaks());
    snapshot->setShouldAllowRemoteInspection(PLBookInfoShouldAllowRemoteInspection(book));
    snapshot->setRespectImageSizeClass(book.optionalStringForKey("respectImageSizeClass"));
    snapshot->setRespectImageSizeClassIsPrefix(book.boolForKey("respectImageSizeClassIsPrefix"));
    snapshot->setShouldDisableOptimizeSpeed(PLBookInfoShouldDisableOptimizeSpeed(book));
    snapshot->setBookLanguage(book.optionalStringForKey("bookLanguage"));
    snapshot->setAssetID(book.assetID());
    auto spineIndex = book.valueForKey("spineIndexInPackage");
    if (spineIndex.isNumber())
        snapshot->setSpineIndexInPackage(spineIndex.integerValue());
    auto document = book.documentWithOrdinal(ordinal);
    if (!document)
        document = book.firstDocument();
    if (document) {
        snapshot->setManifestId(document->optionalStringForKey("manifestId"));
        snapshot->setUrl(PLBookInfoURLForDocument(book, *document));
        snapshot->setFixedLayoutWidth(PLBookInfoSnapshotDetail::optionalDouble(document->valueForKey("fixedLayoutWidth")));
        snapshot->setFixedLayoutHeight(PLBookInfoSnapshotDetail::optionalDouble(document->valueForKey("fixedLayoutHeight")));
    }
    return snapshot;
}
