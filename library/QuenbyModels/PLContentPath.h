#pragma once

#include <string>

// A path read relative to a folder of the book, re-expressed relative to the
// book's content root: unchanged when the folder is the content root or when
// the path, resolved, lies outside the root.
std::string PLPathRelativeToContentBase(std::string const& contentBase, std::string const& relativePath, std::string const& absoluteFolderPath);
