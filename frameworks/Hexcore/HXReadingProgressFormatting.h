#pragma once

#include <string>

// The reading progress (a fraction of the book) as the store screens show
// it: a whole percentage, "42%". Values outside 0…1 are clamped; a value that
// is not a number shows as "0%".
std::string hx_formattedReadingProgress(double progress);
