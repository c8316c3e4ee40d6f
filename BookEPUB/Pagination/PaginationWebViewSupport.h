#pragma once

#include "OsGeometry.h"

#include <cstdint>

class OsWebView;
struct PaginationLayoutConfiguration;

// The page count of a web view: the engine's count when it paginates,
// otherwise its content length (the estimated size united with the measured
// one) over the page length, rounded up.
int64_t be_pageCount(OsWebView&);

// The page count a pagination settles on: in the scrolling modes the count
// the content size gives, in the paged modes the script's count (a size that
// gives another is logged). A page length of 0 or a quotient that is not
// finite keeps the script's count, with a log line.
int64_t calcFinalPageCount(PaginationLayoutConfiguration const&, OsSize contentSize, int64_t pageCount);
