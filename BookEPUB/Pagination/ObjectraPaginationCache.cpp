#include "ObjectraPaginationCache.h"

#include "DocumentPaginationEntity.h"
#include "Documents.h"
#include "OsCodedForm.h"
#include "OsDevice.h"
#include "OsDeviceFolder.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectModel.h"
#include "OsPersistentContainer.h"
#include "OsPersistentStore.h"
#include "OsPersistentStoreDescription.h"
#include "OsPredicate.h"
#include "OsURL.h"

#include <filesystem>

OsLog const& ObjectraPaginationCacheLogger()
{
    static OsLog const log("com.kestrane.Folira", "BookEPUB/ObjectraPaginationCache");
    return log;
}

// What the write blocks need; they hold it strongly so that a write handed
// over just before the store goes still reaches the file.
struct ObjectraPaginationCacheProvider::Core {
    std::shared_ptr<OsPersistentContainer> container;
    std::shared_ptr<OsManagedObjectContext> context;
    std::shared_ptr<OsManagedObjectContext> foregroundContext;
};

namespace {

OsLog const& opcLog() { return ObjectraPaginationCacheLogger(); }

OsFetchRequest opcRequestForKey(std::string const& key)
{
    auto request = Documents::fetchRequest();
    request.setPredicate(OsPredicate::predicateWithFormat("key = %@", { key }));
    request.setFetchLimit(1);
    return request;
}

std::shared_ptr<Documents> opcFirstRecord(OsResult<std::vector<std::shared_ptr<OsManagedObject>>> const& fetched)
{
    if (!fetched || fetched->empty())
        return nullptr;
    return std::dynamic_pointer_cast<Documents>(fetched->front());
}

void opcOnMain(PaginationCacheWriteCompletion const& completion, std::optional<PaginationCacheError> error)
{
    if (completion)
        OsDispatchQueue::main()->async([completion, error] { completion(error); });
}

} // namespace

std::string ObjectraPaginationCacheProvider::defaultCachePath()
{
    return (std::filesystem::path(OsDeviceFolder::cachesPath()) / "YQT-EPUB-InfoSource").string();
}

std::string ObjectraPaginationCacheProvider::defaultStoreName(std::string const& cacheVersion)
{
    return cacheVersion + "-" + OsDevice::systemVersion() + ".sqlite";
}

std::string ObjectraPaginationCacheProvider::keyPrefixForAssetID(std::string const& assetID) { return assetID + "-"; }

std::shared_ptr<OsManagedObjectModel> ObjectraPaginationCacheProvider::makeModel()
{
    auto model = OsManagedObjectModel::create();
    Documents::addEntity(*model);
    return model;
}

OsResult<std::shared_ptr<ObjectraPaginationCacheProvider>> ObjectraPaginationCacheProvider::create(std::string cacheVersion,
    std::string cachePath, std::optional<std::string> storeName, bool inMemory)
{
    auto store = std::shared_ptr<ObjectraPaginationCacheProvider>(new ObjectraPaginationCacheProvider());
    store->m_cacheVersion = std::move(cacheVersion);
    auto name = storeName.value_or(defaultStoreName(store->m_cacheVersion));
    store->m_storePath = (std::filesystem::path(cachePath) / name).string();
    if (!inMemory) {
        std::error_code ec;
        std::filesystem::create_directories(cachePath, ec);
    }

    auto container = OsPersistentContainer::create(modelName, makeModel());
    OsPersistentStoreDescription description(OsURL::fileURL(store->m_storePath));
    description.setType(inMemory ? OsInMemoryStoreType : OsSQLiteStoreType);
    description.setShouldInferMappingModelAutomatically(true);
    description.setShouldMigrateStoreAutomatically(true);
    container->setPersistentStoreDescriptions({ description });
    std::optional<OsError> loadError;
    container->loadPersistentStores([&](OsPersistentStoreDescription const&, std::optional<OsError> error) {
        if (error)
            loadError = error;
    });
    if (loadError) {
        opcLog().error("Pagination Cache load failed: {}", OsPublic(loadError->description()));
        return *loadError;
    }

    store->m_core = std::make_shared<Core>();
    store->m_core->container = container;
    store->m_core->context = container->newBackgroundContext();
    store->m_core->context->setMergePolicy(OsMergePolicy::mergeByPropertyObjectTrump());
    store->m_core->foregroundContext = container->viewContext();
    store->m_core->foregroundContext->setMergePolicy(OsMergePolicy::mergeByPropertyObjectTrump());

    std::weak_ptr<ObjectraPaginationCacheProvider> weak = store;
    store->m_contextSaveObservation = OsManagedObjectContext::addObserver(OsManagedObjectContextDidSaveNotification,
        store->m_core->context, [weak](OsManagedObjectContextNotification const& notification) {
            auto copy = std::make_shared<OsManagedObjectContextNotification>(notification);
            OsDispatchQueue::main()->async([weak, copy] {
                auto self = weak.lock();
                if (!self) {
                    opcLog().error("ObjectraPaginationCacheProvider released while receiving save notification - will not be processed");
                    return;
                }
                auto foreground = self->m_core->foregroundContext;
                foreground->perform([foreground, copy] {
                    foreground->mergeChangesFromContextDidSaveNotification(*copy);
                    if (foreground->hasChanges()) {
                        if (auto status = foreground->save(); !status)
                            opcLog().error("Failed to save foregroundContext - {}", OsPublic(status.error().description()));
                    }
                });
            });
        });
    return store;
}

ObjectraPaginationCacheProvider::~ObjectraPaginationCacheProvider()
{
    if (m_contextSaveObservation)
        OsManagedObjectContext::removeObserver(m_contextSaveObservation);
    waitForPendingWrites();
}

void ObjectraPaginationCacheProvider::waitForPendingWrites()
{
    if (m_core && m_core->context)
        m_core->context->performAndWait([] { });
}

void ObjectraPaginationCacheProvider::paginationData(std::string const& key, PaginationCacheLookupCompletion completion)
{
    auto core = m_core;
    PaginationCacheLookupResult answer = PaginationCacheError::noCachedData;
    core->foregroundContext->performAndWait([&] {
        auto fetched = core->foregroundContext->executeFetchRequest(opcRequestForKey(key));
        if (!fetched) {
            opcLog().error("Failed to fetch cached data for {} - {}", OsPrivate(key), OsPublic(fetched.error().description()));
            return;
        }
        auto record = opcFirstRecord(fetched);
        std::optional<OsData> data = record && !record->isDeleted() ? record->data() : std::nullopt;
        if (!data) {
            opcLog().debug("No pagination Data found for {}", OsPrivate(key));
            return;
        }
        auto decoded = OsDecodeFromPropertyList<PaginationCacheData>(*data);
        if (!decoded) {
            opcLog().error("Failed decode fetch cached data for {} - {}", OsPrivate(key), OsPublic(decoded.error().description()));
            // An unreadable record is of no use to anyone: it goes at once.
            core->foregroundContext->deleteObject(record);
            if (auto status = core->foregroundContext->save(); !status)
                opcLog().error("Failed to save foregroundContext - {}", OsPublic(status.error().description()));
            return;
        }
        answer = std::move(*decoded);
    });
    completion(std::move(answer));
}

void ObjectraPaginationCacheProvider::recordResult(std::shared_ptr<DocumentPaginationEntity> const& document, std::string const& key)
{
    recordResults({ document }, key, nullptr);
}

void ObjectraPaginationCacheProvider::recordResults(std::vector<std::shared_ptr<DocumentPaginationEntity>> const& documents,
    std::string const& key, PaginationCacheWriteCompletion completion)
{
    std::vector<PaginationCacheSnapshot> snapshots;
    for (auto const& document : documents) {
        if (!document)
            continue;
        auto encoded = OsEncodeToValue(document);
        if (!encoded) {
            opcLog().error("Failed to encode data: {}", OsPublic(encoded.error().description()));
            continue;
        }
        snapshots.push_back({ document->ordinal(), std::move(*encoded) });
    }
    recordSnapshots(std::move(snapshots), key, std::move(completion));
}

void ObjectraPaginationCacheProvider::recordSnapshots(std::vector<PaginationCacheSnapshot> snapshots, std::string const& key,
    PaginationCacheWriteCompletion completion)
{
    auto core = m_core;
    auto context = core->context;
    context->perform([core, context, key, snapshots = std::move(snapshots), completion] {
        auto fetched = context->executeFetchRequest(opcRequestForKey(key));
        if (!fetched) {
            context->rollback();
            opcLog().error("Failed to save pagination data - {}", OsPublic(fetched.error().description()));
            opcOnMain(completion, PaginationCacheError::persistenceFailed);
            return;
        }
        auto record = opcFirstRecord(fetched);
        bool existing = record && !record->isDeleted();
        if (!existing)
            record = context->insertNewObject<Documents>(Documents::entityName);
        if (!record) {
            opcLog().error("Failed to save pagination data - {}", OsPublic("no record"));
            opcOnMain(completion, PaginationCacheError::persistenceFailed);
            return;
        }
        // The merged record: what the key holds, with the new documents
        // replacing those of their ordinals.
        OsDictionary merged;
        if (existing) {
            if (auto data = record->data()) {
                auto tree = OsPropertyListParse(*data);
                if (tree && tree->ifDictionary())
                    merged = *tree->ifDictionary();
                else
                    opcLog().error("Failed to decode existing data - discarding: {}", OsPrivate(key));
            }
        }
        for (auto const& snapshot : snapshots)
            merged.set(std::to_string(snapshot.ordinal), OsCodingReplacingNulls(snapshot.encoded));
        auto encoded = OsPropertyListSerialize(OsValue(std::move(merged)), OsPropertyListFormat::Binary);
        if (!encoded)
            opcLog().error("Failed to encode data: {}", OsPublic(encoded.error().description()));
        if (!encoded || encoded->empty()) {
            opcLog().error("encoded data was empty. Encoding failed");
            opcOnMain(completion, PaginationCacheError::encodingFailed);
            return;
        }
        record->setData(*encoded);
        record->setLastUpdated(OsDate::now());
        record->setKey(key);
        if (auto status = context->save(); !status) {
            opcLog().error("Failed to save context: {}", OsPublic(status.error().description()));
            opcOnMain(completion, PaginationCacheError::persistenceFailed);
            return;
        }
        opcOnMain(completion, std::nullopt);
    });
}

void ObjectraPaginationCacheProvider::dropStaleDataForAssetID(std::string const& assetID)
{
    // A prefix, not a substring: the identifier "12" must not reach "A12-…".
    deleteRecords("key BEGINSWITH %@", keyPrefixForAssetID(assetID), assetID);
}

void ObjectraPaginationCacheProvider::dropStaleDataForKey(std::string const& key) { deleteRecords("key = %@", key, key); }

void ObjectraPaginationCacheProvider::deleteRecords(std::string const& format, std::string const& argument, std::string const& logText)
{
    if (!OsDispatchQueue::isMainThread())
        OsFatalError(__FILE__, __LINE__, "The pagination cache drops data on the main queue only");
    // A write handed over earlier must not land after the deletion.
    waitForPendingWrites();
    auto foreground = m_core->foregroundContext;
    foreground->performAndWait([&] {
        auto request = Documents::fetchRequest();
        request.setPredicate(OsPredicate::predicateWithFormat(format, { argument }));
        auto fetched = foreground->executeFetchRequest(request);
        if (!fetched) {
            opcLog().error("Failed to delete #staleCache data for {} - {}", OsPrivate(logText), OsPublic(fetched.error().description()));
            return;
        }
        for (auto const& object : *fetched)
            foreground->deleteObject(object);
        opcLog().notice("DeleteRequest #staleCache resulted in {} deletions", fetched->size());
        if (foreground->hasChanges()) {
            if (auto status = foreground->save(); !status)
                opcLog().error("Failed to save foregroundContext - {}", OsPublic(status.error().description()));
        }
    });
}
