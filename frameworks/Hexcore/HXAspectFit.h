#pragma once

#include "OsGeometry.h"

#include <algorithm>

// The rectangle of the source's aspect ratio fitted (centred) inside the
// frame, relative to the frame's origin.
inline OsRect HXAspectFitRect(OsRect source, OsRect frame)
{
    if (source.size.width <= 0 || source.size.height <= 0)
        return { 0, 0, 0, 0 };
    double scale = std::min(frame.size.width / source.size.width, frame.size.height / source.size.height);
    double width = source.size.width * scale;
    double height = source.size.height * scale;
    return { (frame.size.width - width) / 2, (frame.size.height - height) / 2, width, height };
}
