#pragma once

#include <cstdint>

// What made the user add a bookmark.
enum class AnnotationEventType : uint8_t { unknown, doubleTapOnPage, bookmarkButton };
