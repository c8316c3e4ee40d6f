#pragma once

#include "RDAsset.h"
#include "RDLibraryDataSource.h"

#include <map>
#include <string>
#include <vector>

// Whether the list was written, and for every asset whose identifier had an
// entry already (so that none was added), the path of that entry's book.
using RDListedPathsCompletion = std::function<void(bool success, std::map<std::string, std::string> alreadyListed, std::optional<OsError> error)>;

// Writes entries of a library property list for another data source. Each
// completion runs once, on the main queue, with whether the list file was
// rewritten (or needed no change); it never carries an error object. A caller
// must not go on with work that depends on the entry (deleting the file it
// came from, say) when success is false.
class RDLibraryDataSourcePlistWriting {
public:
    virtual ~RDLibraryDataSourcePlistWriting() = default;
    // Adds entries only for assets whose identifier has none yet.
    virtual void addPlistAssetsIfNeeded(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) = 0;
    virtual void addPlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) = 0;
    // As addPlistAssetsIfNeeded, and says which identifiers were listed
    // already. A list shared between processes decides this under the lock
    // that writes it, so that two processes adding one book add one entry.
    virtual void addPlistAssetsUnlessListed(std::vector<RDAssetRef> const& assets, RDListedPathsCompletion completion)
    {
        addPlistAssetsIfNeeded(assets, [completion = std::move(completion)](bool success, std::optional<OsError> error) {
            if (completion)
                completion(success, {}, std::move(error));
        });
    }
    virtual void removePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) = 0;
    virtual void updatePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) = 0;
};
