#pragma once

#include <optional>
#include <string>
#include <string_view>

// Confines paths named by a package's own files (the container's full-path,
// manifest hrefs, navigation targets) to the package folder. Inputs are
// already percent-decoded. A path is refused when it is absolute, holds a NUL,
// climbs above the package folder with "..", or (when it exists) resolves
// through a symbolic link to a place outside the package.
class ZCEpubPackagePath {
public:
    // packageFolder: absolute folder of the package. relativeFolder: folder
    // inside the package the path is relative to ("" or ending in "/").
    // Answers the absolute, normalised path, or nothing when refused.
    static std::optional<std::string> resolve(std::string_view packageFolder, std::string_view relativeFolder,
        std::string_view relativePath, bool followLinks = true);

    // The same test on an already joined absolute path.
    static bool isInside(std::string_view packageFolder, std::string_view absolutePath, bool followLinks = true);

    // "." and ".." steps and repeated "/" removed; nothing when ".." climbs
    // above the first step. Keeps a leading "/" and a trailing "/".
    static std::optional<std::string> normalize(std::string_view path);
};
