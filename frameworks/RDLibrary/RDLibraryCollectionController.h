#pragma once

#include "OsObject.h"

#include <atomic>
#include <memory>

// The library's collections; merges collection changes from the cloud once
// enabled (at the end of launch).
class RDLibraryCollectionController : public OsObject {
public:
    static std::shared_ptr<RDLibraryCollectionController> create()
    {
        return std::shared_ptr<RDLibraryCollectionController>(new RDLibraryCollectionController);
    }
    bool enableCloudMerge() const { return m_enableCloudMerge; }
    void setEnableCloudMerge(bool enable) { m_enableCloudMerge = enable; }
    std::string className() const override { return "RDLibraryCollectionController"; }

private:
    RDLibraryCollectionController() = default;
    std::atomic<bool> m_enableCloudMerge { false };
};
