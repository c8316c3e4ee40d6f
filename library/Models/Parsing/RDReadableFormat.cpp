#include "RDReadableFormat.h"

#include "ZCNavPoint.h"

namespace RDReadableFormatDetail {
std::string withTrailingSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}
} // namespace RDReadableFormatDetail

RDReadableFormat::RDReadableFormat(std::string basePath, std::string perUserBasePath)
    : mBasePath(RDReadableFormatDetail::withTrailingSlash(std::move(basePath)))
    , mPerUserBasePath(RDReadableFormatDetail::withTrailingSlash(std::move(perUserBasePath)))
{
}

RDReadableFormat::~RDReadableFormat() = default;
