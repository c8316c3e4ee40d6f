#pragma once

#include "BEProtocolCacheItem.h"
#include "BEStyleManaging.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BookContentLayoutProviding.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "ChapterEntity.h"
#include "DocumentEntity.h"
#include "HistoryEntity.h"
#include "OsTestSupport.h"
#include "OsWebView.h"
#include "PhysicalPageEntity.h"
#include "StylesheetProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#define PT_REQUIRE_DISPLAY() \
    do { \
        if (!OsWebView::isAvailable()) \
            GTEST_SKIP() << "no display for web views"; \
    } while (0)

// A layout whose key names the book first, as every configuration key does.
struct PTLayout : BookContentLayout {
    std::string bookID { "ptbook" };
    std::string key() const override { return bookID + "-reflowable-" + BookContentLayout::key(); }
    std::string logKey() const override { return "redacted-reflowable-" + BookContentLayout::key(); }
};

inline std::shared_ptr<PTLayout> ptLayout(BEBookLayoutMode mode, OsSize size, std::string bookID = "ptbook")
{
    auto layout = std::make_shared<PTLayout>();
    layout->layoutMode = mode;
    layout->size = size;
    layout->bookID = std::move(bookID);
    return layout;
}

struct PTBookProvider : BookProviding {
    std::shared_ptr<BookEntity> book;
    std::shared_ptr<BookEntity> bookEntity() const override { return book; }
};

struct PTStyleManager : BEStyleManaging {
    std::string font() const override { return {}; }
    void setFont(std::string const&) override { }
    float fontSizeForFont(std::string const&, std::string const&) const override { return 17; }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }
};

struct PTHistory : NavigationHistoryProviding {
    std::vector<HistoryEntity> entries;
    std::vector<HistoryEntity> historyList() const override { return entries; }
};

inline std::shared_ptr<StylesheetProvider> ptStylesheets()
{
    return StylesheetProvider::create(nullptr, nullptr, nullptr, nullptr, std::make_shared<PTStyleManager>(), nullptr);
}

// One chapter of the fixture book: a heading, a section anchor halfway and
// paragraphs enough for several pages, with the print edition's page
// anchors "pgN" spread over it.
inline std::string ptChapter(int number, int paragraphs, int& nextPrintPage)
{
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
         << "<head><title>Chapter " << number << "</title></head><body>"
         << "<h1 id=\"c" << number << "\"><span id=\"pg" << nextPrintPage << "\" epub:type=\"pagebreak\"></span>Chapter " << number << "</h1>";
    ++nextPrintPage;
    for (int p = 0; p < paragraphs; ++p) {
        if (p == paragraphs / 2)
            text << "<h2 id=\"sec" << number << "\">Section " << number << "</h2>";
        if (p % 6 == 5)
            text << "<span id=\"pg" << nextPrintPage++ << "\" epub:type=\"pagebreak\"></span>";
        text << "<p>Paragraph " << p << " of chapter " << number
             << ". The quick brown fox jumps over the lazy dog while the reader turns the pages of a long book, one after another, "
                "until the evening light fades and the lamp is lit again.</p>";
    }
    text << "</body></html>";
    return text.str();
}

struct PTBook {
    std::shared_ptr<BookEntity> book;
    std::filesystem::path root;
    std::vector<std::string> hrefs;
};

// The fixture book, written to a fresh folder: three chapters of different
// lengths, a table of contents with a section entry, and a page list.
inline PTBook ptMakeBook(std::string const& bookID, PageProgressDirection direction, std::vector<int> paragraphs = { 14, 30, 8 })
{
    PTBook made;
    made.root = OsTestMakeTemporaryFolder(bookID);
    int printPage = 1;
    OsDictionary documents;
    BookEntity::Properties p;
    p.assetID = bookID;
    p.title = "Pagination fixture";
    p.baseURL = *OsURL::parse("folira://" + bookID + "/");
    p.pageProgressionDirection = direction;
    p.bookLanguage = "en";
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        std::string href = "chapter" + std::to_string(i + 1) + ".xhtml";
        int first = printPage;
        std::ofstream(made.root / href) << ptChapter(int(i + 1), paragraphs[i], printPage);
        for (int n = first; n < printPage; ++n)
            p.physicalPages.push_back(PhysicalPageEntity::create(href + "#pg" + std::to_string(n), std::to_string(n)));
        auto document = DocumentEntity::create(href, int64_t(i), false, "c" + std::to_string(i + 1));
        p.linearDocuments.push_back(document);
        p.allDocuments.push_back(document);
        documents.set(href, OsDictionary { { "href", href }, { "mime", "application/xhtml+xml" }, { "fileSize", int64_t(0) } });
        made.hrefs.push_back(href);
        p.chapters.push_back(ChapterEntity::create(href, "Chapter " + std::to_string(i + 1), 0, int64_t(p.chapters.size())));
        if (i == 1)
            p.chapters.push_back(ChapterEntity::create(href + "#sec2", "Section 2", 1, int64_t(p.chapters.size())));
    }
    made.book = BookEntity::create(std::move(p));
    auto item = BEProtocolCacheItem::create();
    item->setBookID(bookID);
    item->setRootPath(made.root.string() + "/");
    item->setDocuments(documents);
    made.book->setProtocolCacheItem(item);
    return made;
}
