#pragma once

#include "OsResult.h"

#include <optional>
#include <string>
#include <string_view>

// Paths of the proofing exchange. The authoring host names every book file by
// a manifest path, "/" + bundle name + "/" + path inside the bundle, that is
// joined to the device's proofing folder. The host is outside the system, so
// nothing it names may reach beyond that folder: no ".." or "." steps, no
// empty steps, no NUL.

// Whether a manifest path stays below the proofing folder when joined to it.
bool PLProofingIsConfinedManifestPath(std::string_view manifestPath);
// Whether a text can name one folder directly in the proofing folder.
bool PLProofingIsSafeBundleName(std::string_view bundleName);
// root + manifestPath; nothing when the manifest path is not confined.
std::optional<std::string> PLProofingPathBelowRoot(std::string const& root, std::string_view manifestPath);
// Removes the item at root + manifestPath. Refused ("OsPlatformErrorDomain"
// invalid argument) when the path is not confined, or when a symbolic link on
// the way leads the item's folder out of the root.
OsStatus PLProofingRemoveItemBelowRoot(std::string const& root, std::string_view manifestPath);
