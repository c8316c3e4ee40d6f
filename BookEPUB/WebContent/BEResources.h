#pragma once

#include <optional>
#include <string>
#include <string_view>

// The engine's resource files by file name ("content_support.js",
// "BEExternalResourcesPlaceholder.html.tmpl"). A file of that name in the
// main bundle's resource folders (subfolder "BookEPUB") wins, so an installed
// program can ship newer copies; otherwise the copy compiled into the engine.
std::optional<std::string> BEResourceText(std::string const& fileName);
// The path of the installed copy, when there is one.
std::optional<std::string> BEResourcePath(std::string const& fileName);

// The copies compiled into the engine (generated at build time).
std::optional<std::string_view> BEEmbeddedResource(std::string_view fileName);
