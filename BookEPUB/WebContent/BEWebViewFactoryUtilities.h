#pragma once

#include "OsURL.h"

#include <optional>
#include <set>
#include <string>

// The image types the reader treats as images: MIME types of the manifest and
// file extensions of URLs (compared as written: "PNG" is not "png").
std::set<std::string> const& BESupportedImageMimeTypes();
// The MIME types as a compact JSON array, for the content-support script.
std::optional<std::string> const& BESupportedImageMimeTypesJSON();
bool BEDoesURLPointToAnImageFile(OsURL const&);
bool BEDoesURLPointToUSDZFile(OsURL const&);
