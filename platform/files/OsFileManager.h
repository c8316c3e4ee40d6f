#pragma once

#include "OsDirectoryEnumerator.h"
#include "OsObject.h"
#include "OsResult.h"
#include "OsURL.h"
#include "OsValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The platform's standard directories, all in the user domain of the device
// folder.
enum class OsSearchPathDirectory {
    Library,               // <root>/Library
    Documents,             // <root>/Documents
    Caches,                // <root>/Library/Caches
    ApplicationSupport,    // <root>/Library/Application Support
    Preferences,           // <root>/Library/Preferences
    ItemReplacement,       // a fresh temporary folder on the volume of a given item
};

// Only the user domain holds anything here; the others answer nothing.
enum class OsSearchPathDomainMask : uint32_t { User = 1, Local = 2, Network = 4, System = 8, All = 0xffff };

// Data protection classes. A file without a recorded class has
// CompleteUntilFirstUserAuthentication, the platform's default for files.
enum class OsFileProtection { None, Complete, CompleteUnlessOpen, CompleteUntilFirstUserAuthentication };
char const* OsFileProtectionName(OsFileProtection);

// Attributes of a file-system item. Reading fills every field it can;
// setAttributes applies the optional fields that are set.
struct OsFileAttributes {
    OsFileType type { OsFileType::Unknown };
    uint64_t size { 0 };
    uint64_t systemNumber { 0 };        // the device
    uint64_t systemFileNumber { 0 };    // the inode
    uint64_t referenceCount { 0 };      // hard links
    uint32_t ownerAccountID { 0 };
    uint32_t groupOwnerAccountID { 0 };
    // Settable:
    std::optional<uint32_t> posixPermissions;
    std::optional<OsDate> modificationDate;
    // The birth time where the file system records one; a creation date set
    // with setAttributes (or kept by replaceItemAtURL) takes its place. Empty
    // when neither is known.
    std::optional<OsDate> creationDate;
    std::optional<OsFileProtection> protection;
};

enum class OsFileManagerItemReplacementOptions : uint32_t {
    None = 0,
    // The result keeps the new item's permissions and extended attributes
    // instead of taking the original's.
    UsingNewMetadataOnly = 1 << 0,
    // The original is kept under the backup name after a successful swap.
    WithoutDeletingBackupItem = 1 << 1,
};
inline OsFileManagerItemReplacementOptions operator|(OsFileManagerItemReplacementOptions a, OsFileManagerItemReplacementOptions b)
{
    return OsFileManagerItemReplacementOptions(uint32_t(a) | uint32_t(b));
}
inline bool operator&(OsFileManagerItemReplacementOptions a, OsFileManagerItemReplacementOptions b)
{
    return (uint32_t(a) & uint32_t(b)) != 0;
}

// File operations on the device folder and anywhere else. Stateless and safe
// to use from any thread. Errors are of OsPOSIXErrorDomain with the errno
// value as code (ENOENT for a missing item, EEXIST when a destination is
// taken) and name the path.
class OsFileManager : public OsObject {
public:
    static std::shared_ptr<OsFileManager> defaultManager();
    static std::shared_ptr<OsFileManager> create();

    // Standard directories. Created when missing.
    std::vector<OsURL> URLsForDirectory(OsSearchPathDirectory, OsSearchPathDomainMask) const;
    // For ItemReplacement, appropriateForURL names the item that will be
    // replaced, and a fresh empty folder on its volume is made (create is
    // then implied); the caller removes it when done.
    OsResult<OsURL> URLForDirectory(OsSearchPathDirectory, OsSearchPathDomainMask, std::optional<OsURL> const& appropriateForURL,
        bool create) const;
    std::string temporaryDirectory() const;
    std::string homeDirectory() const;

    // The shared container of an application group (created when missing);
    // empty for an identifier that cannot name a folder.
    std::optional<OsURL> containerURLForSecurityApplicationGroupIdentifier(std::string const& groupIdentifier) const;
    // A cloud-documents container (the default one for an empty identifier).
    std::optional<OsURL> URLForUbiquityContainerIdentifier(std::string const& containerIdentifier = {}) const;
    // Whether the item lies inside a cloud-documents container.
    bool isUbiquitousItemAtURL(OsURL const&) const;

    // Existence (symbolic links followed, as the platform does).
    bool fileExistsAtPath(std::string const& path) const;
    bool fileExistsAtPath(std::string const& path, bool& isDirectory) const;
    bool isReadableFileAtPath(std::string const& path) const;
    bool isWritableFileAtPath(std::string const& path) const;
    // Whether the item could be removed: its folder is writable.
    bool isDeletableFileAtPath(std::string const& path) const;

    OsStatus createDirectoryAtPath(std::string const& path, bool withIntermediateDirectories,
        OsFileAttributes const* attributes = nullptr) const;
    OsStatus createDirectoryAtURL(OsURL const&, bool withIntermediateDirectories, OsFileAttributes const* attributes = nullptr) const;
    // Writes the contents atomically (replacing what is there).
    OsStatus createFileAtPath(std::string const& path, OsData const& contents, OsFileAttributes const* attributes = nullptr) const;
    OsResult<OsData> contentsAtPath(std::string const& path) const;

    // Copies a file, a symbolic link (as a link) or a whole folder. The copy
    // keeps permissions, modification date, creation date, protection and
    // extended attributes, but is a new item: its creation date is now. The
    // destination must not exist. A partial copy is removed when the copy
    // fails.
    OsStatus copyItemAtPath(std::string const& source, std::string const& destination) const;
    OsStatus copyItemAtURL(OsURL const& source, OsURL const& destination) const;
    // Renames when both are on one volume, else copies and removes the source.
    // The destination must not exist.
    OsStatus moveItemAtPath(std::string const& source, std::string const& destination) const;
    OsStatus moveItemAtURL(OsURL const& source, OsURL const& destination) const;
    // Removes a file, a link or a folder with everything in it.
    OsStatus removeItemAtPath(std::string const& path) const;
    OsStatus removeItemAtURL(OsURL const&) const;
    // Hard links: a file gets a second name; a folder is recreated with each
    // file inside linked. The destination must not exist (EEXIST).
    OsStatus linkItemAtPath(std::string const& source, std::string const& destination) const;
    OsStatus linkItemAtURL(OsURL const& source, OsURL const& destination) const;
    OsStatus createSymbolicLinkAtPath(std::string const& path, std::string const& destination) const;

    // Names of the items directly inside a folder, sorted.
    OsResult<std::vector<std::string>> contentsOfDirectoryAtPath(std::string const& path) const;
    // URLs of the items directly inside a folder, sorted; only SkipsHiddenFiles
    // applies.
    OsResult<std::vector<OsURL>> contentsOfDirectoryAtURL(OsURL const&,
        OsDirectoryEnumerationOptions = OsDirectoryEnumerationOptions::None) const;
    // Paths relative to the folder of everything below it, sorted depth first.
    OsResult<std::vector<std::string>> subpathsOfDirectoryAtPath(std::string const& path) const;
    // Lazy recursive enumeration; see OsDirectoryEnumerator.
    std::shared_ptr<OsDirectoryEnumerator> enumeratorAtPath(std::string const& path) const;
    // Errors met on the way (an unreadable folder, an item that vanished) go
    // to the handler, which answers whether to go on; without a handler the
    // enumeration goes on.
    std::shared_ptr<OsDirectoryEnumerator> enumeratorAtURL(OsURL const&, OsDirectoryEnumerationOptions,
        std::function<bool(OsURL const&, OsError const&)> errorHandler = {}) const;

    // Attributes of the item itself (a symbolic link is not followed).
    OsResult<OsFileAttributes> attributesOfItemAtPath(std::string const& path) const;
    OsStatus setAttributes(OsFileAttributes const&, std::string const& path) const;

    // Extended attributes, by name without the system's namespace prefix.
    OsResult<OsData> extendedAttribute(std::string const& name, std::string const& path) const;
    OsStatus setExtendedAttribute(std::string const& name, OsData const& value, std::string const& path) const;
    // Removing an attribute that is not there succeeds.
    OsStatus removeExtendedAttribute(std::string const& name, std::string const& path) const;
    OsResult<std::vector<std::string>> extendedAttributeNames(std::string const& path) const;

    // Backup exclusion and file protection, kept as extended attributes.
    OsResult<bool> isExcludedFromBackup(std::string const& path) const;
    OsStatus setExcludedFromBackup(bool excluded, std::string const& path) const;
    OsResult<OsFileProtection> protectionOfItemAtPath(std::string const& path) const;
    OsStatus setProtection(OsFileProtection, std::string const& path) const;

    // A name under which nothing exists yet in the folder: the name itself
    // when free, else "Book 2.epub", "Book 3.epub", ... ("Book 2.epub" taken
    // by "Book 3.epub"; a name without extension gets the number at its end;
    // a leading dot does not start an extension). "/" in the name becomes "_",
    // and an empty name becomes "Untitled".
    std::string nonCollidingNameForFileName(std::string const& fileName, std::string const& inDestPath) const;

    // Replaces the item at the original URL by the new item in one step, so
    // that readers see either the old item or the new one. Unless
    // UsingNewMetadataOnly, the result keeps the original's permissions,
    // creation date, protection, backup exclusion and extended attributes.
    // With a backup name the original is kept under that name in its folder
    // during the swap, and afterwards when WithoutDeletingBackupItem is set.
    // A missing original is simply replaced by the new item. The new item is
    // gone afterwards. Answers the URL of the resulting item.
    OsResult<OsURL> replaceItemAtURL(OsURL const& originalItemURL, OsURL const& newItemURL,
        std::optional<std::string> const& backupItemName = std::nullopt,
        OsFileManagerItemReplacementOptions = OsFileManagerItemReplacementOptions::None) const;
    OsResult<std::string> replaceItemAtPath(std::string const& originalPath, std::string const& newItemPath,
        std::optional<std::string> const& backupItemName = std::nullopt,
        OsFileManagerItemReplacementOptions = OsFileManagerItemReplacementOptions::None) const;

private:
    OsFileManager() = default;
};
