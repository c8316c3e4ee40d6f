#include "HXReadingProgressFormatting.h"

#include <cmath>

std::string hx_formattedReadingProgress(double progress)
{
    if (!std::isfinite(progress) || progress < 0)
        progress = 0;
    if (progress > 1)
        progress = 1;
    return std::to_string(static_cast<int>(std::floor(progress * 100 + 0.5))) + "%";
}
