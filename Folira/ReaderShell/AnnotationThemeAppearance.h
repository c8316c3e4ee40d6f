#pragma once

#include <cstdint>

struct BookThemeEntity;

// The page theme under which annotation colours are chosen for a reading
// theme (the annotation framework's page-theme number).
int64_t annotationThemeStyle(BookThemeEntity const&);
// The blend mode a highlight is drawn onto the page with, in the drawing
// interface's numbering (1 multiply, 2 screen, 3 overlay, 9 hard light).
int64_t annotationBlendMode(BookThemeEntity const&);

inline constexpr int64_t AnnotationBlendModeMultiply = 1;
inline constexpr int64_t AnnotationBlendModeScreen = 2;
inline constexpr int64_t AnnotationBlendModeOverlay = 3;
inline constexpr int64_t AnnotationBlendModeHardLight = 9;
