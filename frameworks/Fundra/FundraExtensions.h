#pragma once

#include "OsURL.h"

#include <functional>
#include <string>

// A URL's path, query and fragment as one relative reference, without the
// path's leading slashes ("OPS/ch2.xhtml?x=1#note"); empty for a URL with none.
std::string pathQueryAndFragmentWithoutLeadingSlash(OsURL const&);

// Runs the block at once on the main thread, else asynchronously on the main queue.
void dispatchAsyncOnMainIfNeeded(std::function<void()> block);
