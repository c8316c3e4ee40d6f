#include "PLAnnotationProvider.h"
#include "HQRLocalCloudData.h"

#include "OsFetchRequest.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectContextNotification.h"
#include "OsManagedObjectModel.h"
#include "OsMergePolicy.h"
#include "OsPersistentContainer.h"
#include "OsPersistentStoreCoordinator.h"
#include "OsSortDescriptor.h"
#include "OsUUID.h"
#include "PLAnnotation.h"

#include <filesystem>
#include <system_error>

namespace PLAnnotationProviderDetail {

OsLog const& annotationLog()
{
    static OsLog log("com.kestrane.Folira", "PLAnnotationProvider");
    return log;
}

}

std::shared_ptr<PLAnnotationProvider> PLAnnotationProvider::sharedInstance()
{
    // Never destroyed: workers of the launch and the readers still use it
    // while the process ends.
    static auto* instance = new std::shared_ptr<PLAnnotationProvider>([] {
        auto support = OsFileManager::defaultManager()->URLsForDirectory(OsSearchPathDirectory::ApplicationSupport, OsSearchPathDomainMask::User);
        auto folder = std::filesystem::path(support.empty() ? std::string() : support.front().path()) / "Annotations";
        return create((folder / "PLAnnotation.sqlite").string());
    }());
    return *instance;
}

std::shared_ptr<PLAnnotationProvider> PLAnnotationProvider::create(std::string storePath)
{
    auto provider = std::shared_ptr<PLAnnotationProvider>(new PLAnnotationProvider(std::move(storePath)));
    provider->setUp();
    return provider;
}

PLAnnotationProvider::~PLAnnotationProvider()
{
    if (m_saveObserver)
        OsManagedObjectContext::removeObserver(m_saveObserver);
}

void PLAnnotationProvider::setUp()
{
    m_container = OsPersistentContainer::create("PLAnnotation", PLAnnotation::managedObjectModel());
    m_container->setPersistentStoreDescriptions({ OsPersistentStoreDescription::persistentStoreDescriptionWithPath(m_storePath) });
    loadObjectra();
    m_uiContext = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::MainQueue);
    m_userEditContext = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::PrivateQueue);
    for (auto const& context : { m_uiContext, m_userEditContext }) {
        context->setPersistentStoreCoordinator(m_container->persistentStoreCoordinator());
        context->setMergePolicy(OsMergePolicy::mergeByPropertyObjectTrump());
    }
    std::weak_ptr<PLAnnotationProvider> weak = sharedAs<PLAnnotationProvider>();
    m_saveObserver = OsManagedObjectContext::addObserver(OsManagedObjectContextDidSaveNotification, nullptr,
        [weak](OsManagedObjectContextNotification const& notification) {
            auto self = weak.lock();
            if (!self || !notification.context)
                return;
            std::shared_ptr<OsManagedObjectContext> other;
            if (notification.context == self->m_uiContext)
                other = self->m_userEditContext;
            else if (notification.context == self->m_userEditContext)
                other = self->m_uiContext;
            if (!other)
                return;
            other->perform([other, notification] { other->mergeChangesFromContextDidSaveNotification(notification); });
        });
}

void PLAnnotationProvider::performBlockOnUserSideQueueAndWait(std::function<void(std::shared_ptr<OsManagedObjectContext> const&)> const& block)
{
    if (!block)
        return;
    auto context = m_userEditContext;
    context->performAndWait([&] { block(context); });
}

std::shared_ptr<PLAnnotation> PLAnnotationProvider::insertAnnotationWithAssetID(std::string const& assetID, std::string const& creatorIdentifier,
    std::string annotationUuid, std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (!context)
        return nullptr;
    auto annotation = context->insertNewObject<PLAnnotation>("PLAnnotation");
    if (!annotation)
        return nullptr;
    if (annotationUuid.empty())
        annotationUuid = OsUUID::random().uuidString();
    annotation->setValueForKey("annotationUuid", annotationUuid);
    annotation->setValueForKey("annotationAssetID", assetID);
    annotation->setValueForKey("annotationCreatorIdentifier", creatorIdentifier);
    annotation->setValueForKey("annotationDeleted", false);
    annotation->setValueForKey("spineIndexUpdated", false);
    annotation->setValueForKey("annotationCreationDate", OsValue(OsDate::now()));
    annotation->setValueForKey("annotationModificationDate", OsValue(OsDate::now()));
    return annotation;
}

void PLAnnotationProvider::modifyAnnotationsWithUUIDs(std::vector<std::string> const& uuids, int64_t kind, ModifyBlock block)
{
    if (!block)
        return;
    auto context = m_userEditContext;
    std::weak_ptr<PLAnnotationProvider> weak = sharedAs<PLAnnotationProvider>();
    context->perform([weak, context, uuids, kind, block = std::move(block)] {
        auto self = weak.lock();
        if (!self)
            return;
        std::vector<std::shared_ptr<PLAnnotation>> annotations;
        for (auto const& uuid : uuids) {
            OsFetchRequest request("PLAnnotation");
            request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(uuid));
            request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
            request.setFetchLimit(1);
            auto found = context->executeFetchRequest(request);
            if (found && !found->empty()) {
                annotations.push_back(std::static_pointer_cast<PLAnnotation>(found->front()));
            } else if (kind == kPLAnnotationModifyKindCreatingMissing) {
                if (auto created = self->insertAnnotationWithAssetID({}, {}, uuid, context))
                    annotations.push_back(created);
            }
        }
        // The completion may come from anywhere; the save runs on the
        // context's own queue.
        block(annotations, context, [weak, context] {
            context->perform([weak, context] {
                if (auto self = weak.lock())
                    self->saveManagedObjectContext(context);
            });
        });
    });
}

void PLAnnotationProvider::modifyGlobalAnnotationsWithAssetIDs(std::vector<std::string> const& assetIDs, int64_t type, GlobalModifyBlock block)
{
    if (!block)
        return;
    auto context = m_userEditContext;
    if (!context) {
        block(std::nullopt, nullptr, {});
        return;
    }
    std::weak_ptr<PLAnnotationProvider> weak = sharedAs<PLAnnotationProvider>();
    context->perform([weak, context, assetIDs, type, block = std::move(block)] {
        auto self = weak.lock();
        if (!self)
            return block(std::nullopt, context, {});
        std::vector<std::shared_ptr<PLAnnotation>> records;
        for (auto const& assetID : assetIDs) {
            OsFetchRequest request("PLAnnotation");
            request.setPredicate(PLAnnotation::predicateForGlobalAnnotationWithAssetID(assetID));
            request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
            auto found = context->executeFetchRequest(request);
            if (!found)
                return block(std::nullopt, context, {});
            if (!found->empty()) {
                records.push_back(std::static_pointer_cast<PLAnnotation>(found->back()));
                continue;
            }
            auto created = self->insertAnnotationWithAssetID(assetID, kPLAnnotationCreatorIdentifier_Folira, {}, context);
            if (!created)
                return block(std::nullopt, context, {});
            created->setAnnotationType(PLAnnotation::GlobalReadingPosition);
            created->setValueForKey("annotationVersion", kPLAnnotationVersion_5);
            records.push_back(created);
        }
        (void)type;
        // The commit is called from within the block, on this queue: the
        // record is dated and saved before its changes are announced, so
        // observers never see a changed position without its date.
        block(records, context, [weak, context, records] {
            for (auto const& record : records) {
                if (record->hasChanges())
                    record->setLocationModificationDate(record->userModificationDate().value_or(OsDate::now()));
            }
            if (auto self = weak.lock())
                self->saveManagedObjectContext(context);
        });
    });
}

void PLAnnotationProvider::deleteAnnotation(std::shared_ptr<PLAnnotation> const& annotation)
{
    if (!annotation)
        return;
    if (auto context = annotation->managedObjectContext())
        context->deleteObject(annotation);
}

void PLAnnotationProvider::saveManagedObjectContext(std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (!context || !context->hasChanges())
        return;
    auto saved = context->save();
    // Unsaved edits stay in the context so that a later save can keep them.
    if (!saved)
        PLAnnotationProviderDetail::annotationLog().error("Could not save annotations: {}", saved.error().description());
}

bool PLAnnotationProvider::isObjectraLoaded() const
{
    return m_container && !m_container->persistentStoreCoordinator()->persistentStores().empty();
}

bool PLAnnotationProvider::loadObjectra()
{
    std::lock_guard lock(m_loadLock);
    if (isObjectraLoaded())
        return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(m_storePath).parent_path(), error);
    m_container->loadPersistentStores([&](OsPersistentStoreDescription const&, std::optional<OsError> failure) {
        // The user's own annotations: an unreadable store is reported and
        // kept for repair, never replaced.
        if (failure)
            PLAnnotationProviderDetail::annotationLog().error("Could not open the annotation store at {}: {}", m_storePath, failure->description());
    });
    return isObjectraLoaded();
}

int64_t PLAnnotationProvider::upgradeAnnotationsIfNeeded()
{
    if (!loadObjectra())
        return 0;
    auto coordinator = m_container->persistentStoreCoordinator();
    auto store = coordinator->persistentStores().front();
    auto metadata = coordinator->metadataForPersistentStore(store);
    if (auto done = metadata.find(upgradeMetadataKey);
        done && done->isString() && PLAnnotation::compareVersions(done->stringValue(), kPLAnnotationUpgradeMinimumVersion) >= 0)
        return 0;
    int64_t changed = 0;
    bool saved = true;
    performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        OsFetchRequest request("PLAnnotation");
        auto found = context->executeFetchRequest(request);
        if (!found) {
            PLAnnotationProviderDetail::annotationLog().error("Could not read annotations to upgrade: {}", found.error().description());
            saved = false;
            return;
        }
        for (auto const& object : *found) {
            auto annotation = std::static_pointer_cast<PLAnnotation>(object);
            auto before = annotation->annotationVersion();
            annotation->bumpAnnotationVersionToMinimumVersion(kPLAnnotationUpgradeMinimumVersion);
            if (annotation->annotationVersion() != before)
                ++changed;
        }
        metadata.set(upgradeMetadataKey, std::string(kPLAnnotationUpgradeMinimumVersion));
        coordinator->setMetadata(metadata, store);
        // The metadata is written with the next save, so the mark and the
        // upgraded records land together.
        auto status = context->save();
        if (!status) {
            PLAnnotationProviderDetail::annotationLog().error("Could not save upgraded annotations: {}", status.error().description());
            context->rollback();
            saved = false;
        }
    });
    if (saved && changed)
        PLAnnotationProviderDetail::annotationLog().notice("Upgraded {} annotations to version {}", changed, OsPublic(std::string(kPLAnnotationUpgradeMinimumVersion)));
    return saved ? changed : 0;
}

void PLAnnotationProvider::deleteCloudDataWithCompletion(std::function<void(std::optional<OsError>)> const& completion)
{
    HQRLocalCloudData::deleteComponent("Annotations", completion);
}
