#pragma once

#include <memory>
#include <vector>

class RDAssetMetadataCache;
class RDLibrary;
class RDLibraryDataSource;

// The library build of the launch: the metadata cache, every data source
// with its rank, and the library model over them. Runs once per process, on
// the library-setup queue.
class RDLibraryBuild {
public:
    struct Result {
        std::shared_ptr<RDAssetMetadataCache> assetMetadataCache;
        std::shared_ptr<RDLibraryDataSource> downloadDataSource;
        std::shared_ptr<RDLibraryDataSource> trelmarkController;
        std::shared_ptr<RDLibraryDataSource> proofingMgr;
        std::shared_ptr<RDLibraryDataSource> untetheredPlistDataSource;
        std::shared_ptr<RDLibraryDataSource> ubiquityVosDataSource;
        std::shared_ptr<RDLibraryDataSource> tunorauUbiquityVosDataSource;
        std::shared_ptr<RDLibraryDataSource> performanceDataSource;
        // In the order handed to the library.
        std::vector<std::shared_ptr<RDLibraryDataSource>> libraryDataSources;
        std::shared_ptr<RDLibrary> library;
    };
    static Result run();
    // Makes the default cover cache fetch registered covers through the
    // library's data sources and draw generic covers from the library's books.
    static void setUpCoverCache(std::shared_ptr<RDLibrary> const& library);
};
