#pragma once

#include "OsFetchRequest.h"
#include "OsFetchedResultsControllerDelegate.h"
#include "OsFetchedResultsSectionInfo.h"
#include "OsIndexPath.h"
#include "OsObject.h"
#include "OsResult.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class OsManagedObject;
class OsManagedObjectContext;
struct OsManagedObjectContextNotification;

// The results of a fetch request kept current as the context changes (its
// own changes when they are processed, and other contexts' saves once
// merged), split into sections by a key path, with a delegate told of each
// change. Used on the context's queue. The request needs sort descriptors
// that order the objects by section first. The cache name is accepted and
// not used. Changes are tracked while a delegate is set.
class OsFetchedResultsController : public OsObject {
public:
    static std::shared_ptr<OsFetchedResultsController> create(OsFetchRequest, std::shared_ptr<OsManagedObjectContext>,
        std::optional<std::string> sectionNameKeyPath = std::nullopt, std::optional<std::string> cacheName = std::nullopt);
    ~OsFetchedResultsController() override;

    OsFetchRequest const& fetchRequest() const { return m_request; }
    std::shared_ptr<OsManagedObjectContext> managedObjectContext() const { return m_context; }
    std::optional<std::string> const& sectionNameKeyPath() const { return m_sectionNameKeyPath; }
    std::optional<std::string> const& cacheName() const { return m_cacheName; }
    static void deleteCacheWithName(std::optional<std::string> const&) { }

    std::shared_ptr<OsFetchedResultsControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsFetchedResultsControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    OsStatus performFetch();
    std::vector<std::shared_ptr<OsManagedObject>> const& fetchedObjects() const { return m_objects; }
    std::vector<std::shared_ptr<OsFetchedResultsSectionInfo>> const& sections() const { return m_sections; }
    // Null when out of range.
    std::shared_ptr<OsManagedObject> objectAtIndexPath(OsIndexPath const&) const;
    std::optional<OsIndexPath> indexPathForObject(std::shared_ptr<OsManagedObject> const&) const;
    std::vector<std::string> sectionIndexTitles() const;

private:
    OsFetchedResultsController() = default;
    std::string sectionNameFor(OsManagedObject const&) const;
    void rebuildSections();
    void contextObjectsDidChange(OsManagedObjectContextNotification const&);

    OsFetchRequest m_request;
    std::shared_ptr<OsManagedObjectContext> m_context;
    std::optional<std::string> m_sectionNameKeyPath;
    std::optional<std::string> m_cacheName;
    std::weak_ptr<OsFetchedResultsControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<OsManagedObject>> m_objects;
    std::vector<std::shared_ptr<OsFetchedResultsSectionInfo>> m_sections;
    std::unordered_map<OsManagedObject const*, OsIndexPath> m_indexPaths;
    uint64_t m_observer { 0 };
    bool m_observingEntity { false };
};
