#pragma once

#include "PRAsset.h"

#include "OsResult.h"
#include "OsValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Sync types the host sets in its manifest; containers made here carry 0.
enum class PRSyncType : int32_t { None = 0, Restore = 1, Initial = 2, Incremental = 3 };

// A manifest of the proofing exchange: format version, sync type, the book's
// metadata and its files. Dictionary keys "ContainerVersion", "SyncType",
// "Metadata", "Manifest". Reading is forgiving: missing keys give 0 or
// nothing, a missing "Manifest" an empty list.
class PRManifestContainer {
public:
    PRManifestContainer() = default;
    explicit PRManifestContainer(OsDictionary const&);

    uint64_t containerVersion { 1 };
    int32_t syncType { 0 };
    std::optional<OsDictionary> metadata;
    std::vector<PRAsset> manifest;

    OsDictionary dictionaryRep() const { return dictionaryRepRenamingRootTo(std::nullopt); }
    OsDictionary dictionaryRepRenamingRootTo(std::optional<std::string> const& newRootName) const;

    // The host is outside the system: its manifest may only name files below
    // the proofing folder. Refuses a file path, a "BundleName" or a
    // "CoverImage" that could lead elsewhere.
    OsStatus validateHostPaths() const;
};
