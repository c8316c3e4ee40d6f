#pragma once

#include "AnnotationStyle.h"

#include <cstdint>

class PLAnnotation;

// How highlight styles are numbered where they are stored: records and the
// object-visible calls count green 1 to underline 6; the stored default
// colour keeps underline as 0 beside a separate underline flag.
namespace AnnotationStyleNumbers {

int32_t recordNumber(AnnotationStyle);
// 1 to 6 give their styles; anything else is yellow.
AnnotationStyle styleFromObjectNumber(int64_t);

struct StoredDefault {
    int32_t color;
    bool underline;
    bool operator==(StoredDefault const&) const = default;
};
StoredDefault storedDefault(AnnotationStyle);
// 1 to 6 give their styles; 0 is underline when the flag is set and yellow
// otherwise; anything else is yellow.
AnnotationStyle styleFromStoredDefault(int64_t color, bool underline);

}

// The record's style as the reader shows it (the stored-default reading rule
// over the record's style number and underline flag).
AnnotationStyle normalizedStyle(PLAnnotation const&);
