#pragma once

#include "BookContentLayoutProviding.h"
#include "BookEntity.h"
#include "BookNavigationDirection.h"
#include "BookPaginationEntity.h"
#include "DocumentEntity.h"
#include "DocumentPaginationEntity.h"
#include "NonPaginatingService.h"
#include "PagePaginationEntity.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A paginated book for page-turning tests: documents of the given page
// counts (ordinals 1, 2, ...), shown in one or two columns.
struct PageTurningPagination : NonPaginatingService {
    std::shared_ptr<BookPaginationEntity> book;
    std::shared_ptr<BookContentLayout> layoutValue { std::make_shared<BookContentLayout>() };
    std::map<std::string, Location> hrefs;
    bool complete { true };
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return book; }
    std::shared_ptr<BookContentLayoutProviding> contentLayout() const override { return layoutValue; }
    bool isPaginationComplete() const override { return complete; }
    PaginatingServiceResult<Location> location(std::string const& href) const override
    {
        auto found = hrefs.find(href);
        if (found == hrefs.end())
            return PaginatingServiceError::unknownHref(href);
        return found->second;
    }
    void insert(HistoryEntity const&, Location const&) override { }

    static std::shared_ptr<DocumentPaginationEntity> document(int64_t ordinal, int64_t pages)
    {
        DocumentPaginationEntity::Properties p;
        p.ordinal = ordinal;
        p.pageSize = { 500, 800 };
        p.pageWidthIncludingGutter = 500;
        p.paginationComplete = true;
        p.pageCount = pages;
        p.contentSize = { 500.0 * double(pages), 800 };
        p.configurationKey = "config";
        for (int64_t i = 0; i < pages; ++i)
            p.pages.push_back(PagePaginationEntity::create(i, { DocumentEntityID(ordinal), OsRect { 500.0 * double(i), 0, 500, 800 } }));
        return DocumentPaginationEntity::create(std::move(p));
    }

    static std::shared_ptr<PageTurningPagination> make(std::vector<int64_t> const& pageCounts, int64_t columns,
        BookNavigationDirection direction = BookNavigationDirection::leftToRight)
    {
        auto pagination = std::make_shared<PageTurningPagination>();
        BookPaginationEntity::Documents documents;
        int64_t total = 0;
        for (size_t i = 0; i < pageCounts.size(); ++i) {
            documents.push_back(document(int64_t(i) + 1, pageCounts[i]));
            total += pageCounts[i];
        }
        pagination->book = BookPaginationEntity::create(true, total, columns, std::move(documents), {}, direction, false, "config");
        pagination->layoutValue->columns = columns;
        return pagination;
    }
};

inline std::shared_ptr<BookEntity> pageTurningBook(size_t documentCount)
{
    BookEntity::Properties p;
    p.assetID = "turning";
    p.firstDocumentOrdinal = 1;
    for (size_t i = 1; i <= documentCount; ++i) {
        auto document = DocumentEntity::create("ch" + std::to_string(i) + ".xhtml", int64_t(i), false, "c" + std::to_string(i));
        p.linearDocuments.push_back(document);
        p.allDocuments.push_back(document);
    }
    return BookEntity::create(std::move(p));
}
