#pragma once

#include "OsObject.h"

// Brings files into the library, one import at a time.
// Its work comes with its part of the library; the launch creates it.
class RDAppImportCoordinator : public OsObject {
public:
    static std::shared_ptr<RDAppImportCoordinator> create() { return std::shared_ptr<RDAppImportCoordinator>(new RDAppImportCoordinator); }

private:
    RDAppImportCoordinator() = default;
};
