#pragma once

#include "OsIndexPath.h"

#include <memory>
#include <optional>
#include <string>

class OsFetchedResultsController;
class OsFetchedResultsSectionInfo;
class OsManagedObject;

enum class OsFetchedResultsChangeType { Insert = 1, Delete = 2, Move = 3, Update = 4 };

// Told of the controller's changes, on the context's queue: will change,
// then section deletions and insertions, then object deletions (old index
// paths), insertions (new index paths), moves (old and new) and updates
// (old and new), then did change. Every method is optional.
class OsFetchedResultsControllerDelegate {
public:
    virtual ~OsFetchedResultsControllerDelegate() = default;
    virtual void controllerWillChangeContent(OsFetchedResultsController&) { }
    virtual void controllerDidChangeSection(OsFetchedResultsController&, OsFetchedResultsSectionInfo const&, int64_t sectionIndex,
        OsFetchedResultsChangeType) { }
    virtual void controllerDidChangeObject(OsFetchedResultsController&, std::shared_ptr<OsManagedObject> const&,
        std::optional<OsIndexPath> indexPath, OsFetchedResultsChangeType, std::optional<OsIndexPath> newIndexPath) { }
    virtual void controllerDidChangeContent(OsFetchedResultsController&) { }
    // The index title of a section; empty: the capitalised first letter of its name.
    virtual std::optional<std::string> controllerSectionIndexTitleForSectionName(OsFetchedResultsController&, std::string const&)
    {
        return std::nullopt;
    }
};
