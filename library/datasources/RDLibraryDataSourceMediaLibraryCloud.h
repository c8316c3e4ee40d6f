#pragma once

#include "RDLibraryDataSource.h"

// Audiobooks of the media library in the cloud. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceMediaLibraryCloud : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceMediaLibraryCloud> create();
    static std::shared_ptr<RDLibraryDataSourceMediaLibraryCloud> cloudAudiobooksDataSource() { return create(); }

private:
    RDLibraryDataSourceMediaLibraryCloud() : RDLibraryDataSource("com.kestrane.folira.medialibrary.cloud") { }
};
