#pragma once

#include "RDLibraryDataSource.h"

// Audiobooks of the media library on the device. The source is ranked and handed to the
// library at launch; it holds no books until its part of the library is built.
class RDLibraryDataSourceMediaLibraryLocal : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourceMediaLibraryLocal> create();
    static std::shared_ptr<RDLibraryDataSourceMediaLibraryLocal> localAudiobooksDataSource() { return create(); }

private:
    RDLibraryDataSourceMediaLibraryLocal() : RDLibraryDataSource("com.kestrane.folira.medialibrary.local") { }
};
