#pragma once

#include "BEProtocolCacheItem.h"
#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "BookNavigationDirection.h"
#include "BookProviding.h"
#include "DocumentEntity.h"
#include "NonPaginatingService.h"
#include "OsTestSupport.h"
#include "PageNumberProviding.h"

#include <filesystem>
#include <fstream>

// A book of three chapters written to a temporary folder; nothing shows it.
struct SearchTestBook {
    std::filesystem::path root { OsTestMakeTemporaryFolder("search-book") / "OEBPS" };
    std::shared_ptr<BookEntity> book;
    std::vector<std::string> chapters;

    static std::string page(std::string const& body)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title>"
               "<style>p { margin: 0 }</style></head><body>"
            + body + "</body></html>";
    }

    explicit SearchTestBook(std::vector<std::string> bodies, uint64_t spineIndexInPackage = 2)
    {
        std::filesystem::create_directories(root);
        BookEntity::Properties p;
        OsDictionary manifest;
        for (size_t i = 0; i < bodies.size(); ++i) {
            std::string href = "ch" + std::to_string(i + 1) + ".xhtml";
            auto text = page(bodies[i]);
            chapters.push_back(text);
            std::ofstream(root / href) << text;
            manifest.set(href, OsDictionary { { "href", href }, { "mime", "application/xhtml+xml" }, { "fileSize", int64_t(text.size()) } });
            p.linearDocuments.push_back(DocumentEntity::create(href, int64_t(i), false, "item" + std::to_string(i + 1)));
        }
        p.allDocuments = p.linearDocuments;
        p.assetID = "SEARCH-BOOK";
        p.spineIndexInPackage = spineIndexInPackage;
        auto item = BEProtocolCacheItem::create();
        item->setBookID(p.assetID);
        item->setRootPath(root.string() + "/");
        item->setDocuments(manifest);
        book = BookEntity::create(p);
        book->setProtocolCacheItem(item);
    }
};

struct SearchTestBookProvider : BookProviding {
    std::shared_ptr<BookEntity> book;
    std::shared_ptr<BookEntity> bookEntity() const override { return book; }
};

// Pagination that is complete with ten pages per chapter.
struct SearchTestPagination : NonPaginatingService {
    std::shared_ptr<OsCurrentValueSubject<bool>> complete = OsCurrentValueSubject<bool>::create(true);
    int64_t pages { 30 };
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override
    {
        return BookPaginationEntity::create(true, pages, 1, {}, {}, BookNavigationDirection::leftToRight, false, "search-test");
    }
    bool isPaginationComplete() const override { return complete->value(); }
    OsPublisher<bool> paginationComplete() const override { return complete->eraseToAnyPublisher(); }
    PaginatingServiceResult<std::string> chapterNameForPageNumber(int64_t number) const override
    {
        if (number < 1 || number > pages)
            return PaginatingServiceError::unknownPageOffset(number - 1);
        return "Chapter " + std::to_string((number - 1) / 10 + 1);
    }
};

// Display page numbers are book page offsets plus one; ten pages per chapter.
struct SearchTestPageNumbers : PageNumberProviding {
    std::shared_ptr<OsCurrentValueSubject<bool>> physical = OsCurrentValueSubject<bool>::create(false);
    int64_t pages { 30 };
    std::shared_ptr<Paginating> paginationProvider() const override { return nullptr; }
    std::shared_ptr<BookContentLayoutProviding> currentConfiguration() const override { return nullptr; }
    void setCurrentConfiguration(std::shared_ptr<BookContentLayoutProviding>) override { }
    bool useMultipleLabelsInTwoColumnLayout() const override { return false; }
    std::shared_ptr<OsCurrentValueSubject<bool>> usePhysicalPages() const override { return physical; }
    int64_t pageNumber(Location const& location) const override { return location.documentOrdinal() * 10 + location.pageLocation().pageOffset + 1; }
    int64_t pageNumber(PageLocation const& location) const override { return location.documentOrdinal * 10 + location.pageOffset + 1; }
    int64_t pageNumber(DocumentEntityType const&) const override { return 1; }
    int64_t pageNumber(DocumentPaginationEntity const&) const override { return 1; }
    int64_t maxPageNumber() const override { return pages; }
    std::string lastPageNumber() const override { return std::to_string(pages); }
    int64_t rawPageNumber(Location const& location) const override { return pageNumber(location); }
    std::string pageName(int64_t displayPageNumber) const override { return std::to_string(displayPageNumber); }
    std::string pageNameForPageOffset(int64_t offset) const override { return std::to_string(offset + 1); }
    std::string pageName(Location const& location) const override { return std::to_string(pageNumber(location)); }
    std::optional<int64_t> pageOffset(int64_t displayPageNumber) const override
    {
        if (displayPageNumber < 1 || displayPageNumber > pages)
            return std::nullopt;
        return displayPageNumber - 1;
    }
    int64_t displayPageNumber(int64_t offset) const override { return offset + 1; }
};
