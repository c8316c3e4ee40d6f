#pragma once

#include "OsBundle.h"

#include <memory>
#include <optional>
#include <string>

// The reader engine's resources: its scripts, placeholder template, style
// sheets and string table, shipped in a "BookEPUB" folder inside each of the
// main bundle's resource folders (see BEResources.h). Made once and kept.
std::shared_ptr<OsBundle> BookEPUBBundle();

// A script of the engine by file name ("cfi_utilities.js"), read once and
// kept; empty (and logged) when the resource is missing.
std::string const& BookEPUBScriptSource(std::string const& fileName);
