#include "RDDatabaseBackupFileManager.h"

#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"

#include "OsDeviceFolder.h"
#include "OsFetchRequest.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsPropertyList.h"

#include <algorithm>
#include <filesystem>

namespace RDDatabaseBackupFileManagerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDDatabaseBackupFileManager");
    return log;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
}

std::shared_ptr<RDDatabaseBackupFileManager> RDDatabaseBackupFileManager::initWithLibrary(std::shared_ptr<RDLibrary> library,
    std::shared_ptr<PLAnnotationProvider> annotationProvider)
{
    auto manager = std::shared_ptr<RDDatabaseBackupFileManager>(new RDDatabaseBackupFileManager);
    manager->m_library = library;
    manager->m_annotationProvider = std::move(annotationProvider);
    return manager;
}

std::string RDDatabaseBackupFileManager::booksRepositoryPath()
{
    return (std::filesystem::path(OsDeviceFolder::documentsPath()) / "Books").string();
}

bool RDDatabaseBackupFileManager::doesSyncSidecarExist()
{
    using namespace RDDatabaseBackupFileManagerDetail;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(booksRepositoryPath()) / (lowered(bundleIdentifier) + "-sync.plist"), error);
}

std::string RDDatabaseBackupFileManager::mergeSyncSidecarPath()
{
    using namespace RDDatabaseBackupFileManagerDetail;
    return (std::filesystem::path(booksRepositoryPath()) / (lowered(siblingBundleIdentifier) + "-sync.plist")).string();
}

void RDDatabaseBackupFileManager::mergeSyncSidecarWithCompletionBlock(std::function<void()> completion)
{
    using namespace RDDatabaseBackupFileManagerDetail;
    auto provider = m_annotationProvider;
    auto queue = provider ? provider->ubiquityQueue() : nullptr;
    if (!queue) {
        log().error("Missing annotation provider ubiquity queue. Not saving sync side car.");
        return;
    }
    queue->async([provider, completion = std::move(completion)] {
        auto sidecar = OsPropertyListReadFile(mergeSyncSidecarPath());
        std::vector<OsDictionary> entries;
        if (sidecar && sidecar->isDictionary()) {
            if (auto list = sidecar->dictionaryValue().find("annotations"); list && list->ifArray()) {
                for (auto const& item : *list->ifArray()) {
                    if (item.isDictionary())
                        entries.push_back(item.dictionaryValue());
                }
            }
        }
        if (!entries.empty() && provider->loadObjectra()) {
            int64_t added = 0;
            provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
                for (auto const& entry : entries) {
                    auto uuid = entry["annotationUuid"];
                    auto assetID = entry["annotationAssetID"];
                    if (!uuid.isString() || uuid.stringValue().empty() || !assetID.isString())
                        continue;
                    OsFetchRequest request("PLAnnotation");
                    request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(uuid.stringValue()));
                    auto found = context->executeFetchRequest(request);
                    if (!found || !found->empty())
                        continue;
                    auto creator = entry["annotationCreatorIdentifier"];
                    provider->insertAnnotationWithAssetID(assetID.stringValue(),
                        creator.isString() ? creator.stringValue() : std::string(siblingBundleIdentifier), uuid.stringValue(), context);
                    ++added;
                }
                if (added)
                    provider->saveManagedObjectContext(context);
            });
            log().info("Merged {} annotations from the sync sidecar", added);
        }
        if (completion)
            completion();
    });
}
