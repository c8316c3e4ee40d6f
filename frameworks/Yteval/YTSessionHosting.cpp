#include "YTSessionHosting.h"

std::string YTViewTypeEnumName(YTViewTypeEnum type)
{
    switch (type) {
    case YTViewTypeEnum::unknown:
        return "unknown";
    case YTViewTypeEnum::book:
        return "book";
    case YTViewTypeEnum::annotationEditor:
        return "annotationEditor";
    case YTViewTypeEnum::annotationList:
        return "annotationList";
    case YTViewTypeEnum::contextMenu:
        return "contextMenu";
    }
    return "viewType(" + std::to_string(int64_t(type)) + ")";
}
