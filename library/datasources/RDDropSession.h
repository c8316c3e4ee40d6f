#pragma once

#include "HXTransaction.h"
#include "RDLibraryAsset.h"

#include "OsDropSession.h"
#include "OsURL.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the drop functions ask of the application: the types it imports, the
// import road, collections and URL opening. The application's host works
// through the scene manager and the application delegate; tests set their own.
class RDDropSessionHost {
public:
    virtual ~RDDropSessionHost() = default;
    virtual std::vector<std::string> supportedFileImportTypes() const = 0;
    virtual std::vector<std::string> supportedAudiobookImportTypes() const = 0;
    // Imports one file through the import road; the completion runs once, on
    // the main queue, with the imported book or nothing.
    virtual void handleImportURL(OsURL const&, std::shared_ptr<HXTransaction> const&,
        std::function<void(std::optional<RDLibraryAsset>)> completion) = 0;
    // Main queue.
    virtual void addAssetToCollection(RDLibraryAsset const&, std::string const& collectionID) = 0;
    // Main queue: as if the platform had opened the URL.
    virtual void openURL(OsURL const&) = 0;
};

// The host the functions use; null restores the application's.
void RDDropSessionSetHost(std::shared_ptr<RDDropSessionHost>);
std::shared_ptr<RDDropSessionHost> RDDropSessionCurrentHost();

std::vector<std::string> RDDropSessionAcceptableTypesForDropOnLibrary();
std::vector<std::string> RDDropSessionAcceptableTypesForFileImport();
// The session offers URL objects and none of its items is a map item.
bool RDDropSessionHasURLItems(OsDropSession const&);
bool RDDropSessionHasURLOrAcceptableItems(OsDropSession const&, std::vector<std::string> const& types);
bool RDDropSessionHasFolder(OsDropSession const&);
// Calls the handler once, on the main queue, with the first URL (or nothing)
// when the session offers URL objects; otherwise never.
void RDDropSessionFirstURL(std::shared_ptr<OsDropSession> const&, std::function<void(std::optional<OsURL>)> handler);
void RDDropSessionOpenFirstURL(std::shared_ptr<OsDropSession> const&);
// Imports the dropped files one item at a time through the import road, and
// adds each imported book to the collection when one is named.
void RDDropSessionImportFiles(std::shared_ptr<OsDropSession> const&, std::optional<std::string> const& collectionID,
    std::shared_ptr<HXTransaction> const& transaction);
// Where a dropped file that is not shared in place is moved before import:
// its own name (or, for a provider's temporary file, the suggested name with
// the type's extension) inside a fresh temporary folder.
std::optional<OsURL> RDDropSessionRenamedURLForItem(OsURL const&, std::string const& typeIdentifier, OsItemProvider const&);
