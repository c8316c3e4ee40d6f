#include "RDLibraryOperationObserver.h"

#include "PLRenderingCaches.h"
#include "RDLibrary.h"
#include "RDSnapshotManager.h"

#include "OsNotificationCenter.h"

std::shared_ptr<RDLibraryOperationObserver> RDLibraryOperationObserver::init()
{
    auto observer = std::shared_ptr<RDLibraryOperationObserver>(new RDLibraryOperationObserver);
    observer->setup();
    return observer;
}

RDLibraryOperationObserver::~RDLibraryOperationObserver()
{
    if (m_observer)
        OsNotificationCenter::defaultCenter()->removeObserver(m_observer);
}

void RDLibraryOperationObserver::setup()
{
    // Any sender; handled on the posting thread.
    m_observer = OsNotificationCenter::defaultCenter()->addObserverForName(std::string(RDLibraryOperationCompleteNotification), nullptr,
        nullptr, [weak = weakAs<RDLibraryOperationObserver>()](OsNotification const& notification) {
            if (auto self = weak.lock())
                self->libraryOperationCompleteNotificationReceived(notification);
        });
}

void RDLibraryOperationObserver::libraryOperationCompleteNotificationReceived(OsNotification const& notification)
{
    if (notification.userInfo.empty())
        return;
    auto type = notification.userInfo.find(RDLibraryOperationTypeKey);
    auto ids = notification.userInfo.find(RDLibraryOperationAssetIDsKey);
    if (!type || !type->isNumber() || type->integerValue() != 0 || !ids || !ids->isArray())
        return;
    std::vector<std::string> assetIDs;
    for (auto const& value : ids->arrayValue()) {
        if (value.isString())
            assetIDs.push_back(value.stringValue());
    }
    if (!assetIDs.empty())
        invalidateBookIndices(assetIDs);
}

void RDLibraryOperationObserver::invalidateBookIndices(std::vector<std::string> const& assetIDs)
{
    auto snapshots = RDSnapshotManager::init();
    for (auto const& assetID : assetIDs) {
        PLPictureBookRenderingCache::purgeCacheForIdentifier(assetID);
        PLPdfRenderingCache::purgeCacheForIdentifier(assetID);
        BEPageSnapshotCache::purgeCacheForIdentifier(assetID);
        snapshots->purgeSnapshotsForAssetID(assetID, nullptr);
    }
    RDTextIndex::invalidateBookIndicesWithNames(assetIDs);
}
