#include "AnnotationStyleNumbers.h"

#include "PLAnnotation.h"

namespace AnnotationStyleNumbers {

int32_t recordNumber(AnnotationStyle style)
{
    return int32_t(style) + 1;
}

AnnotationStyle styleFromObjectNumber(int64_t number)
{
    if (number >= 1 && number <= 6)
        return AnnotationStyle(number - 1);
    return AnnotationStyle::yellow;
}

StoredDefault storedDefault(AnnotationStyle style)
{
    if (style == AnnotationStyle::underline)
        return { 0, true };
    return { recordNumber(style), false };
}

AnnotationStyle styleFromStoredDefault(int64_t color, bool underline)
{
    if (color == 0)
        return underline ? AnnotationStyle::underline : AnnotationStyle::yellow;
    return styleFromObjectNumber(color);
}

}

AnnotationStyle normalizedStyle(PLAnnotation const& annotation)
{
    return AnnotationStyleNumbers::styleFromStoredDefault(annotation.annotationStyle(), annotation.annotationIsUnderline());
}
