#pragma once

#include <cstdint>

struct BookThemeEntity;

// The highlight renderer's page theme for a reading theme: white 0, sepia 1,
// gray 2, night 3, the six named themes 5 to 10 (11 to 16 in dark mode).
int64_t annotationThemeStyle(BookThemeEntity const&);
// The blend mode of highlights over that theme's page.
int64_t annotationBlendMode(BookThemeEntity const&);
