#pragma once

#include "RDAsset.h"
#include "RDLibraryDataSource.h"

#include <vector>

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
    virtual void removePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) = 0;
    virtual void updatePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) = 0;
};
