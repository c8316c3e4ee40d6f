#pragma once

#include "OsObject.h"

#include <memory>

// The reader engine's registry of the application objects it asks for
// application information and store services.
class PLAssetEngine {
public:
    static void setAppInfoMgr(std::shared_ptr<OsObject>);
    static void setStoreMgr(std::shared_ptr<OsObject>);
    static std::shared_ptr<OsObject> appInfoMgr();
    static std::shared_ptr<OsObject> storeMgr();
};
