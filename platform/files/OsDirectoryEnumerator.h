#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsURL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class OsFileType { Regular, Directory, SymbolicLink, Socket, CharacterSpecial, BlockSpecial, Fifo, Unknown };

enum class OsDirectoryEnumerationOptions : uint32_t {
    None = 0,
    SkipsSubdirectoryDescendants = 1 << 0,
    SkipsPackageDescendants = 1 << 1,
    SkipsHiddenFiles = 1 << 2,
};
inline OsDirectoryEnumerationOptions operator|(OsDirectoryEnumerationOptions a, OsDirectoryEnumerationOptions b)
{
    return OsDirectoryEnumerationOptions(uint32_t(a) | uint32_t(b));
}
inline bool operator&(OsDirectoryEnumerationOptions a, OsDirectoryEnumerationOptions b)
{
    return (uint32_t(a) & uint32_t(b)) != 0;
}

// Lazy depth-first enumeration of a folder. Items come in name order within
// each folder, a folder before its contents.
class OsDirectoryEnumerator : public OsObject {
public:
    struct Item {
        std::string path;          // absolute
        std::string relativePath;  // relative to the enumerated folder
        OsFileType type { OsFileType::Unknown };
        size_t level { 0 };        // 1 for items directly inside
    };

    // Errors met on the way go to the handler, which answers whether to go
    // on; without a handler the enumeration goes on. A root that cannot be
    // read is such an error too.
    static std::shared_ptr<OsDirectoryEnumerator> create(std::string root, OsDirectoryEnumerationOptions,
        std::function<bool(std::string const& path, OsError const&)> errorHandler = {});

    // Folder extensions that count as packages (one document stored as a
    // folder): "epub", "folira", "bundle", "app", "framework", "plugin", "rtfd".
    static bool isPackageExtension(std::string const& extension);

    ~OsDirectoryEnumerator() override;

    // The next item, or none at the end (or after an error the handler
    // refused to go past).
    std::optional<Item> nextItem();
    // Convenience forms of nextItem: the relative path, and the file URL.
    std::optional<std::string> nextObject();
    std::optional<OsURL> nextURL();
    // Do not descend into the folder last returned.
    void skipDescendants();
    size_t level() const;
    // Everything that is left.
    std::vector<Item> allItems();

    struct Impl;

private:
    OsDirectoryEnumerator();
    std::unique_ptr<Impl> m_impl;
};
