#pragma once

#include "OsDispatch.h"
#include "OsError.h"
#include "OsObject.h"
#include "PLAnnotationMOCHosting.h"
#include "PLAnnotationModifying.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OsManagedObjectContext;
class OsPersistentContainer;
class PLAnnotation;

// The store of the user's annotations and reading positions, shared by every
// reader. A main-queue context for the interface and a private context for
// user edits; each sees what the other saves.
class PLAnnotationProvider : public OsObject, public PLAnnotationMOCHosting, public PLAnnotationModifying {
public:
    static std::shared_ptr<PLAnnotationProvider> sharedInstance();
    // A store in its own file (tests and tools).
    static std::shared_ptr<PLAnnotationProvider> create(std::string storePath);
    ~PLAnnotationProvider() override;

    std::shared_ptr<OsManagedObjectContext> uiManagedObjectContext() const override { return m_uiContext; }
    std::shared_ptr<OsManagedObjectContext> privateUserEditMOC() const override { return m_userEditContext; }

    // On the user-edit context: the records of the identifiers (the earliest
    // created when several share one; a new one for an identifier without a
    // record only with kind 1), handed to the block; when the block calls its
    // completion, the context is saved.
    void modifyAnnotationsWithUUIDs(std::vector<std::string> const& uuids, int64_t kind, ModifyBlock block) override;
    void modifyGlobalAnnotationsWithAssetIDs(std::vector<std::string> const& assetIDs, int64_t type, GlobalModifyBlock block) override;
    void performBlockOnUserSideQueueAndWait(std::function<void(std::shared_ptr<OsManagedObjectContext> const&)> const&);

    std::shared_ptr<PLAnnotation> insertAnnotationWithAssetID(std::string const& assetID, std::string const& creatorIdentifier,
        std::string annotationUuid, std::shared_ptr<OsManagedObjectContext> const&);
    void deleteAnnotation(std::shared_ptr<PLAnnotation> const&);
    void saveManagedObjectContext(std::shared_ptr<OsManagedObjectContext> const&);

    // Opens the annotation store when it is not open yet (a store that
    // failed to open earlier is tried again); answers whether it is open.
    bool loadObjectra();
    bool isObjectraLoaded() const;
    // Once per store: raises the version of every annotation stored without
    // one, or with one below kPLAnnotationUpgradeMinimumVersion, to that
    // version, and marks the store upgraded in its metadata. Answers how many
    // annotations changed.
    int64_t upgradeAnnotationsIfNeeded();
    // The serial queue of cloud and sync-sidecar work on the annotations.
    OsDispatchQueueRef const& ubiquityQueue() const { return m_ubiquityQueue; }
    // Deletes the local copies of annotations that came from the cloud
    // (after the user signed out); the completion runs once.
    void deleteCloudDataWithCompletion(std::function<void(std::optional<OsError>)> const& completion);
    static constexpr char const* upgradeMetadataKey = "PLAnnotationUpgradedToVersion";

    std::string className() const override { return "PLAnnotationProvider"; }

private:
    explicit PLAnnotationProvider(std::string storePath) : m_storePath(std::move(storePath)) { }
    void setUp();

    std::string m_storePath;
    std::shared_ptr<OsPersistentContainer> m_container;
    std::shared_ptr<OsManagedObjectContext> m_uiContext;
    std::shared_ptr<OsManagedObjectContext> m_userEditContext;
    uint64_t m_saveObserver { 0 };
    std::mutex m_loadLock;
    OsDispatchQueueRef m_ubiquityQueue = OsDispatchQueue::create("com.kestrane.PLAnnotationProvider.ubiquity");
};
