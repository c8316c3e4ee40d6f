#pragma once

#include "OsGeometry.h"

// Lengths shared by the reader's declarative screens.
struct ReaderLayoutMetrics {
    static constexpr OsFloat readerCompactPadding = 10;
    static constexpr OsFloat readerRegularPadding = 25;
    static constexpr OsFloat readerRowHeight = 48;
    static constexpr OsFloat readerTallRowHeight = 52;
    static constexpr OsFloat readerCornerRadius = 12;
};
