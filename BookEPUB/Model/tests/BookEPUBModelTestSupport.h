#pragma once

#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "OsLog.h"
#include "PagePaginationEntity.h"

#include <memory>
#include <string>
#include <vector>

// Builders and log probes shared by the value-model tests.
namespace BookEPUBModelTestSupport {

inline DocumentRelativeRect documentRect(int64_t ordinal, double x, double y, double width, double height)
{
    return { DocumentEntityID(ordinal), OsRect { x, y, width, height } };
}

// A paginated left-to-right document of `pages` pages laid side by side with
// the given stride (page i covers x from i * stride, width stride - 50).
inline std::shared_ptr<DocumentPaginationEntity> makeDocument(int64_t ordinal, int64_t pages, bool complete = true,
    double stride = 700, DocumentPaginationMode mode = DocumentPaginationMode::paginated,
    DocumentPaginationDirection direction = DocumentPaginationDirection::leftToRight)
{
    DocumentPaginationEntity::Properties p;
    p.ordinal = ordinal;
    p.pageSize = { stride - 50, 1000 };
    p.pageWidthIncludingGutter = stride;
    p.paginationComplete = complete;
    p.pageCount = pages;
    p.paginationDirection = direction;
    p.contentSize = { stride * double(pages), 1000 };
    p.paginationMode = mode;
    p.configurationKey = "config";
    for (int64_t i = 0; i < pages; ++i)
        p.pages.push_back(PagePaginationEntity::create(i, documentRect(ordinal, double(i) * stride, 0, stride, 1000)));
    return DocumentPaginationEntity::create(std::move(p));
}

inline size_t logCount(std::string_view text)
{
    return OsLogStore::find(text).size();
}

} // namespace BookEPUBModelTestSupport
