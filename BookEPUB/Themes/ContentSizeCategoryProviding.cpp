#include "ContentSizeCategoryProviding.h"

OsPublisher<std::string> ContentSizeCategoryProviding::contentSizeCategoryStream() const
{
    return contentSizeCategoryPublisher().prepend(contentSizeCategory());
}
