#pragma once

#include "OsObject.h"

// Opens books where they lie, without copying them.
// Its work comes with its part of the library; the launch creates it.
class RDAppOpenInPlaceCoordinator : public OsObject {
public:
    static std::shared_ptr<RDAppOpenInPlaceCoordinator> create() { return std::shared_ptr<RDAppOpenInPlaceCoordinator>(new RDAppOpenInPlaceCoordinator); }

private:
    RDAppOpenInPlaceCoordinator() = default;
};
