#pragma once

#include "OsResult.h"

#include <optional>
#include <string>
#include <string_view>

// The identifier of the application group that the main program and its
// extensions share.
inline constexpr char const* OsFoliraApplicationGroupIdentifier = "group.com.kestrane.Folira";
// The cloud-documents container that an unnamed request resolves to.
inline constexpr char const* OsDefaultCloudContainerIdentifier = "Nimbra.com.kestrane.Folira";

// The one folder under which the platform keeps everything on disk:
//
//   <root>/Documents/
//   <root>/Library/Caches/
//   <root>/Library/Preferences/            one property list per defaults suite
//   <root>/Library/Application Support/
//   <root>/tmp/
//   <root>/AppGroups/<group identifier>/   shared with the extensions
//   <root>/CloudDocuments/<container>/     the cloud-documents containers
//
// The root is FOLIRA_HOME, else $XDG_DATA_HOME/folira, else
// ~/.local/share/folira. It is read at every call, never cached, because
// tests give each test its own FOLIRA_HOME. Every accessor creates its folder
// when it is missing (a failure to create is logged, and the path is still
// answered so that the caller's own operation reports the error).
class OsDeviceFolder {
public:
    // Absolute, without a trailing slash, "." and ".." steps removed.
    static std::string rootPath();

    static std::string documentsPath();
    static std::string libraryPath();
    static std::string cachesPath();
    static std::string preferencesPath();
    static std::string applicationSupportPath();
    static std::string temporaryPath();

    // The container of an application group; empty when the identifier cannot
    // name a folder (empty, ".", "..", or holding "/" or a NUL).
    static std::optional<std::string> applicationGroupContainerPath(std::string_view groupIdentifier);
    // The container of a cloud-documents identifier (the default one when
    // empty); empty when the identifier cannot name a folder.
    static std::optional<std::string> cloudDocumentsContainerPath(std::string_view containerIdentifier = {});
    // The folder that holds every cloud-documents container.
    static std::string cloudDocumentsRootPath();

    // A short stable text naming this device folder (a hash of the root's
    // canonical path), so that services shared between processes, such as
    // the system-wide notifications, can keep device folders apart.
    static std::string identity();

    // Creates the folder and its parents when missing.
    static OsStatus ensureFolder(std::string const& path);

    // Whether a text can be used as one path component.
    static bool isSafePathComponent(std::string_view);
};
