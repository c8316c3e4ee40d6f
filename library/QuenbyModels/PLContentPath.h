#pragma once

#include <string>
#include <string_view>

// A path read relative to a folder of the book, re-expressed relative to the
// book's content root: unchanged when the folder is the content root or when
// the path, resolved, lies outside the root.
std::string PLPathRelativeToContentBase(std::string const& contentBase, std::string const& relativePath, std::string const& absoluteFolderPath);

// An href made fit for a URL: what a URL path cannot hold is percent-escaped
// (spaces, characters outside ASCII, a stray "%"); escapes already present,
// "/" and the "#" of a fragment stay.
std::string stringWithPercentEscape(std::string_view href);
