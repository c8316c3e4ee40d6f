// folira-reader-probe paginate: how the pagination service pages a book.
//
//   folira-reader-probe paginate BOOK --size WxH [--layout paged|vertical|horizontal] [--rtl] [--columns 2]
//
// Prints the configuration key, then per document its ordinal, page count,
// first book page and whether its pagination came from the cache or from a
// web view; then the book's total, the chapters' first pages and the print
// edition's page names. The cache lives in the device folder, so a second
// run of the same configuration reads everything from it.

#include "BEProtocolCacheItem.h"
#include "BEStyleManaging.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BookContentLayoutProviding.h"
#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "BookProviding.h"
#include "ChapterEntity.h"
#include "DocumentEntity.h"
#include "DocumentPaginationEntity.h"
#include "HistoryEntity.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsURL.h"
#include "OsWebView.h"
#include "OsXMLDocument.h"
#include "OsZipArchive.h"
#include "PaginatingService.h"
#include "PhysicalPageEntity.h"
#include "StylesheetProvider.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct PaginateProbeLayout : BookContentLayout {
    std::string bookID;
    std::string key() const override { return bookID + "-reflowable-" + BookContentLayout::key(); }
    std::string logKey() const override { return "redacted-reflowable-" + BookContentLayout::key(); }
};

struct PaginateProbeBookProvider : BookProviding {
    std::shared_ptr<BookEntity> book;
    std::shared_ptr<BookEntity> bookEntity() const override { return book; }
};

struct PaginateProbeStyleManager : BEStyleManaging {
    std::string font() const override { return {}; }
    void setFont(std::string const&) override { }
    float fontSizeForFont(std::string const&, std::string const&) const override { return 17; }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }
};

struct PaginateProbeHistory : NavigationHistoryProviding {
    std::vector<HistoryEntity> historyList() const override { return {}; }
};

std::string paginateProbeResolve(std::string const& base, std::string const& href)
{
    // Hrefs of the navigation documents are relative to them; the engine's
    // hrefs are relative to the package document's folder.
    fs::path joined = (fs::path(base) / href).lexically_normal();
    return joined.generic_string();
}

std::string paginateProbeText(OsXMLNode const& node)
{
    std::string text = node.textContent(), out;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::shared_ptr<BookEntity> paginateProbeOpenBook(fs::path const& path, bool rightToLeft, fs::path& root, std::string& error)
{
    fs::path folder = path;
    if (fs::is_regular_file(path)) {
        auto archive = OsZipArchive::open(path.string());
        if (!archive) {
            error = "not a book: " + archive.error().description();
            return nullptr;
        }
        folder = fs::temp_directory_path() / ("folira-reader-probe-paginate-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        if (auto status = (*archive)->extractToDirectory(folder.string()); !status) {
            error = "cannot unpack: " + status.error().description();
            return nullptr;
        }
    }
    auto container = OsXMLDocument::createWithContentsOfFile((folder / "META-INF" / "container.xml").string());
    std::vector<std::string> rootfiles;
    if (container) {
        if (auto found = (*container)->evaluateXPathToStrings("//*[local-name()='rootfile']/@full-path"))
            rootfiles = *found;
    }
    if (rootfiles.empty()) {
        error = "no package document";
        return nullptr;
    }
    fs::path opfPath = folder / rootfiles[0];
    auto opf = OsXMLDocument::createWithContentsOfFile(opfPath.string());
    if (!opf) {
        error = "unreadable package document";
        return nullptr;
    }
    root = opfPath.parent_path();
    std::string bookID = "probe-" + path.stem().string();
    std::transform(bookID.begin(), bookID.end(), bookID.begin(), [](unsigned char c) { return std::isalnum(c) ? char(std::tolower(c)) : '-'; });

    BookEntity::Properties p;
    p.assetID = bookID;
    p.baseURL = *OsURL::parse("folira://" + bookID + "/");
    auto direction = (*opf)->evaluateXPathToStrings("//*[local-name()='spine']/@page-progression-direction");
    // The spine's direction, unless right to left is asked for.
    if (rightToLeft || (direction && !direction->empty() && (*direction)[0] == "rtl"))
        p.pageProgressionDirection = PageProgressDirection::rightToLeft;
    auto language = (*opf)->evaluateXPathToStrings("//*[local-name()='metadata']/*[local-name()='language']");
    if (language && !language->empty())
        p.bookLanguage = (*language)[0];

    struct Item { std::string href, mime, properties; };
    std::map<std::string, Item> items;
    OsDictionary documents;
    std::string navHref, ncxHref;
    if (auto manifest = (*opf)->evaluateXPath("//*[local-name()='manifest']/*[local-name()='item']")) {
        for (auto const& node : *manifest) {
            Item item { node.attribute("href").value_or(""), node.attribute("media-type").value_or(""), node.attribute("properties").value_or("") };
            items[node.attribute("id").value_or("")] = item;
            documents.set(item.href, OsDictionary { { "href", item.href }, { "mime", item.mime }, { "fileSize", int64_t(0) } });
            if (item.properties.find("nav") != std::string::npos)
                navHref = item.href;
            if (item.mime == "application/x-dtbncx+xml")
                ncxHref = item.href;
        }
    }
    if (auto spine = (*opf)->evaluateXPath("//*[local-name()='spine']/*[local-name()='itemref']")) {
        int64_t ordinal = 0;
        for (auto const& node : *spine) {
            auto found = items.find(node.attribute("idref").value_or(""));
            if (found == items.end())
                continue;
            bool nonLinear = node.attribute("linear").value_or("yes") == "no";
            auto document = DocumentEntity::create(found->second.href, ordinal++, nonLinear, found->first, 0, found->second.mime);
            p.allDocuments.push_back(document);
            if (!nonLinear)
                p.linearDocuments.push_back(document);
        }
    }
    if (p.linearDocuments.empty()) {
        error = "the book has no spine";
        return nullptr;
    }
    // Contents and page list: the navigation document, else the NCX.
    if (!navHref.empty()) {
        std::string base = fs::path(navHref).parent_path().generic_string();
        if (auto nav = OsXMLDocument::createWithContentsOfFile((root / navHref).string())) {
            auto toc = (*nav)->evaluateXPath("//*[local-name()='nav'][@*[local-name()='type']='toc']//*[local-name()='a']");
            if (toc)
                for (auto const& a : *toc) {
                    int64_t level = 0;
                    for (auto parent = a.parent(); parent; parent = parent->parent())
                        if (parent->localName() == "ol")
                            ++level;
                    p.chapters.push_back(ChapterEntity::create(paginateProbeResolve(base, a.attribute("href").value_or("")), paginateProbeText(a),
                        std::max<int64_t>(0, level - 1), int64_t(p.chapters.size())));
                }
            auto pages = (*nav)->evaluateXPath("//*[local-name()='nav'][@*[local-name()='type']='page-list']//*[local-name()='a']");
            if (pages)
                for (auto const& a : *pages)
                    p.physicalPages.push_back(PhysicalPageEntity::create(paginateProbeResolve(base, a.attribute("href").value_or("")), paginateProbeText(a)));
        }
    } else if (!ncxHref.empty()) {
        std::string base = fs::path(ncxHref).parent_path().generic_string();
        if (auto ncx = OsXMLDocument::createWithContentsOfFile((root / ncxHref).string())) {
            if (auto points = (*ncx)->evaluateXPath("//*[local-name()='navPoint']"))
                for (auto const& point : *points) {
                    auto src = point.evaluateXPathToStrings("*[local-name()='content']/@src");
                    auto label = point.evaluateXPathToStrings("*[local-name()='navLabel']/*[local-name()='text']");
                    if (src && !src->empty())
                        p.chapters.push_back(ChapterEntity::create(paginateProbeResolve(base, (*src)[0]), label && !label->empty() ? (*label)[0] : "",
                            0, int64_t(p.chapters.size())));
                }
            if (auto targets = (*ncx)->evaluateXPath("//*[local-name()='pageTarget']"))
                for (auto const& target : *targets) {
                    auto src = target.evaluateXPathToStrings("*[local-name()='content']/@src");
                    auto label = target.evaluateXPathToStrings("*[local-name()='navLabel']/*[local-name()='text']");
                    if (src && !src->empty() && label && !label->empty())
                        p.physicalPages.push_back(PhysicalPageEntity::create(paginateProbeResolve(base, (*src)[0]), (*label)[0]));
                }
        }
    }
    auto book = BookEntity::create(std::move(p));
    auto item = BEProtocolCacheItem::create();
    item->setBookID(bookID);
    item->setRootPath(root.string() + "/");
    item->setDocuments(documents);
    book->setProtocolCacheItem(item);
    return book;
}

int paginateProbeUsage()
{
    std::fprintf(stderr, "usage: folira-reader-probe paginate BOOK --size WxH [--layout paged|vertical|horizontal] [--rtl] [--columns 2]\n");
    return 2;
}

} // namespace

int folira_reader_probe_paginate(int argc, char** argv)
{
    if (argc < 3)
        return paginateProbeUsage();
    fs::path bookPath = argv[2];
    double width = 600, height = 800;
    std::string layoutName = "paged";
    bool rtl = false;
    int64_t columns = 1;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--size") {
            auto text = next();
            if (std::sscanf(text.c_str(), "%lfx%lf", &width, &height) != 2 || width < 100 || height < 100 || width > 4000 || height > 4000)
                return paginateProbeUsage();
        } else if (arg == "--layout") {
            layoutName = next();
            if (layoutName != "paged" && layoutName != "vertical" && layoutName != "horizontal")
                return paginateProbeUsage();
        } else if (arg == "--rtl") {
            rtl = true;
        } else if (arg == "--columns") {
            columns = std::atoll(next().c_str());
            if (columns < 1 || columns > 2)
                return paginateProbeUsage();
        } else {
            return paginateProbeUsage();
        }
    }
    OsRunLoop::main();
    if (!OsWebView::isAvailable()) {
        std::fprintf(stderr, "folira-reader-probe: no display (run under xvfb-run -a)\n");
        return 1;
    }
    OsLogStore::setStandardErrorLevel(OsLogLevel::Fault);
    std::string error;
    fs::path root;
    auto book = paginateProbeOpenBook(bookPath, rtl, root, error);
    if (!book) {
        std::fprintf(stderr, "folira-reader-probe: %s\n", error.c_str());
        return 1;
    }
    auto provider = std::make_shared<PaginateProbeBookProvider>();
    provider->book = book;
    auto layout = std::make_shared<PaginateProbeLayout>();
    layout->bookID = book->assetID();
    layout->size = { width, height };
    layout->columns = columns;
    layout->layoutMode = layoutName == "vertical" ? BEBookLayoutMode::verticalScroll
        : layoutName == "horizontal"               ? BEBookLayoutMode::horizontalScroll
                                                   : BEBookLayoutMode::paged;
    auto stylesheets = StylesheetProvider::create(book, nullptr, layout, nullptr, std::make_shared<PaginateProbeStyleManager>(), nullptr);

    auto started = std::chrono::steady_clock::now();
    auto service = PaginatingService::create(provider, nullptr, layout, stylesheets, std::make_shared<PaginateProbeHistory>());
    std::set<int64_t> fromCache;
    for (auto const& document : service->bookPaginationEntity()->documents())
        if (document->paginationComplete())
            fromCache.insert(document->ordinal());
    std::vector<int64_t> ordinals;
    for (auto const& document : book->documents())
        ordinals.push_back(document->ordinal());
    bool done = false;
    service->paginate(ordinals, [&] { done = true; });
    if (!OsRunLoop::main().runUntil([&] { return done; }, OsSeconds(600))) {
        std::fprintf(stderr, "folira-reader-probe: pagination did not finish in time\n");
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto pagination = service->bookPaginationEntity();
    std::printf("key %s\n", layout->key().c_str());
    for (auto const& document : pagination->documents()) {
        auto entity = book->documentFor(document->ordinal());
        char const* source = fromCache.contains(document->ordinal()) ? "cache" : (document->paginationFailed() ? "failed" : "web view");
        std::printf("document %lld %s: %lld pages, starts at book page %lld, size %gx%g, from %s\n", (long long)document->ordinal(),
            entity ? entity->href().c_str() : "?", (long long)document->pageCount(), (long long)document->startingPageOffset() + 1,
            document->contentSize().width, document->contentSize().height, source);
    }
    std::printf("book %lld pages in %zu documents (%zu from the cache, %lld loaded in a web view) in %.2f s\n",
        (long long)pagination->pageCount(), pagination->documents().size(), fromCache.size(), (long long)service->operationsStarted(), seconds);
    for (auto const& chapter : pagination->chapters())
        std::printf("chapter \"%s\": document %lld page %lld\n", chapter->name().c_str(), (long long)chapter->firstLocation().documentOrdinal,
            (long long)chapter->firstLocation().pageOffset + 1);
    std::string names;
    for (auto const& document : pagination->documents())
        for (auto const& page : document->pages()) {
            auto name = page->firstPhysicalPageName();
            if (!name)
                continue;
            if (!names.empty())
                names += " ";
            names += *name;
            if (auto last = page->lastPhysicalPageName())
                names += "-" + *last;
        }
    if (!names.empty())
        std::printf("physical page names, page by page: %s\n", names.c_str());
    return 0;
}
