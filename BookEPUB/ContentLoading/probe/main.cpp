// folira-reader-probe: shows page N of a book as the reader engine renders it.
//
//   folira-reader-probe show BOOK --page N --png out.png [--chapter K] [--size WxH]
//       [--font FAMILY] [--font-size SCALE] [--theme white|sepia|gray|night] [--trace]
//
// BOOK is an .epub file or an unpacked book folder. The page goes through the
// whole road: reuse pool → content view host → content loader → layout and
// load through the book scheme → move to the page → snapshot. Needs a display
// (xvfb-run -a works). Pages and chapters count from 1.

#include "BEProtocolCacheItem.h"
#include "BEStyleManaging.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BookThemeEntity.h"
#include "BookContentLayoutProviding.h"
#include "ContentLoader.h"
#include "ContentLoaderViewReusePool.h"
#include "DocumentEntityType.h"
#include "OsCurrentValueSubject.h"
#include "OsImage.h"
#include "OsLog.h"
#include "OsRunLoop.h"
#include "OsUserDefaults.h"
#include "OsWebView.h"
#include "OsXMLDocument.h"
#include "OsZipArchive.h"
#include "NonPaginatingService.h"
#include "ReadingSettingsProviding.h"
#include "StylesheetProvider.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ProbeDocument : DocumentEntityType {
    std::string m_href, m_id, m_mime;
    int64_t m_ordinal { 0 };
    std::string const& href() const override { return m_href; }
    int64_t ordinal() const override { return m_ordinal; }
    std::string const& manifestId() const override { return m_id; }
    int64_t fileSize() const override { return 0; }
    std::string const& mime() const override { return m_mime; }
    bool isLinear() const override { return true; }
};

struct ProbeStyleManager : BEStyleManaging {
    std::string family;
    std::string font() const override { return family; }
    // An installed font: the reader's face for it is the local one.
    std::map<std::string, std::map<std::string, std::string>> fontFaceMappings() const override
    {
        if (family.empty())
            return {};
        return { { family, { { "normal", family } } } };
    }
    void setFont(std::string const& f) override { family = f; }
    float fontSizeForFont(std::string const&, std::string const&) const override { return 17; }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }
};

struct ProbeBook {
    std::string bookID;
    fs::path root;   // the package document's folder
    OsDictionary documents;
    std::vector<std::shared_ptr<ProbeDocument>> spine;
};

std::optional<ProbeBook> openBook(fs::path const& path, std::string& error)
{
    fs::path folder = path;
    if (fs::is_regular_file(path)) {
        auto archive = OsZipArchive::open(path.string());
        if (!archive) {
            error = "not a book: " + archive.error().description();
            return std::nullopt;
        }
        folder = fs::temp_directory_path() / ("folira-reader-probe-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        if (auto status = (*archive)->extractToDirectory(folder.string()); !status) {
            error = "cannot unpack: " + status.error().description();
            return std::nullopt;
        }
    }
    auto container = OsXMLDocument::createWithContentsOfFile((folder / "META-INF" / "container.xml").string());
    if (!container) {
        error = "no META-INF/container.xml";
        return std::nullopt;
    }
    auto rootfiles = (*container)->evaluateXPathToStrings("//*[local-name()='rootfile']/@full-path");
    if (!rootfiles || rootfiles->empty()) {
        error = "no package document";
        return std::nullopt;
    }
    fs::path opfPath = folder / (*rootfiles)[0];
    auto opf = OsXMLDocument::createWithContentsOfFile(opfPath.string());
    if (!opf) {
        error = "unreadable package document";
        return std::nullopt;
    }
    ProbeBook book;
    book.bookID = "PROBE-" + path.stem().string();
    book.root = opfPath.parent_path();
    std::map<std::string, std::pair<std::string, std::string>> items;
    auto manifest = (*opf)->evaluateXPath("//*[local-name()='manifest']/*[local-name()='item']");
    if (manifest) {
        for (auto const& item : *manifest) {
            auto id = item.attribute("id").value_or("");
            auto href = item.attribute("href").value_or("");
            auto mime = item.attribute("media-type").value_or("");
            items[id] = { href, mime };
            std::error_code ec;
            auto size = fs::file_size(book.root / href, ec);
            book.documents.set(href, OsDictionary { { "href", href }, { "mime", mime }, { "fileSize", int64_t(ec ? 0 : size) } });
        }
    }
    auto spine = (*opf)->evaluateXPathToStrings("//*[local-name()='spine']/*[local-name()='itemref']/@idref");
    if (spine) {
        for (auto const& idref : *spine) {
            auto found = items.find(idref);
            if (found == items.end())
                continue;
            auto document = std::make_shared<ProbeDocument>();
            document->m_href = found->second.first;
            document->m_mime = found->second.second;
            document->m_id = idref;
            document->m_ordinal = int64_t(book.spine.size());
            book.spine.push_back(document);
        }
    }
    if (book.spine.empty()) {
        error = "the book has no spine";
        return std::nullopt;
    }
    return book;
}

// The four plain themes a person can pick on the command line.
BookThemeEntity probeTheme(std::string const& name)
{
    std::string background = "#ffffff", text = "#111111";
    if (name == "sepia")
        background = "#f8f1e3", text = "#4f321c";
    else if (name == "gray")
        background = "#5a5a5c", text = "#eaeaea";
    else if (name == "night")
        background = "#121212", text = "#b0b0b0";
    BookThemeEntity theme;
    theme.identifier = name;
    theme.backgroundColor = *OsColor::colorWithHexString(background);
    theme.textColor = *OsColor::colorWithHexString(text);
    theme.linkColor = OsColor::systemBlueColor();
    theme.hasDarkBackground = name == "gray" || name == "night";
    return theme;
}

// Reading settings that hold one theme for the whole run.
struct ProbeReadingSettings : ReadingSettingsProviding {
    BookThemeEntity theme;
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return theme; }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override
    {
        return OsCurrentValueSubject<BookThemeEntity>::create(theme)->eraseToAnyPublisher();
    }
    float fontSize() const override { return 1; }
    OsPublisher<float> fontSizePublisher() const override { return OsCurrentValueSubject<float>::create(1)->eraseToAnyPublisher(); }
    PageTurnStyle pageTurnStyle() const override { return PageTurnStyle::slide; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override
    {
        return OsCurrentValueSubject<PageTurnStyle>::create(PageTurnStyle::slide)->eraseToAnyPublisher();
    }
};

int usage()
{
    std::fprintf(stderr, "usage: folira-reader-probe show BOOK --page N --png out.png [--chapter K] [--size WxH] "
                         "[--font FAMILY] [--font-size SCALE] [--theme white|sepia|gray|night] [--trace]\n");
    return 2;
}

} // namespace

int folira_reader_probe_paginate(int argc, char** argv);

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "paginate")
        return folira_reader_probe_paginate(argc, argv);
    if (argc < 3 || std::string(argv[1]) != "show")
        return usage();
    fs::path bookPath = argv[2];
    int64_t page = 1, chapter = 0;
    std::string png, font, theme = "white";
    double width = 600, height = 800, fontScale = 1;
    bool trace = false;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--page")
            page = std::max<int64_t>(1, std::atoll(next().c_str()));
        else if (arg == "--chapter")
            chapter = std::max<int64_t>(1, std::atoll(next().c_str()));
        else if (arg == "--png")
            png = next();
        else if (arg == "--size") {
            auto text = next();
            if (std::sscanf(text.c_str(), "%lfx%lf", &width, &height) != 2 || width < 100 || height < 100 || width > 4000 || height > 4000)
                return usage();
        } else if (arg == "--font")
            font = next();
        else if (arg == "--font-size")
            fontScale = std::atof(next().c_str());
        else if (arg == "--theme")
            theme = next();
        else if (arg == "--trace")
            trace = true;
        else
            return usage();
    }
    if (png.empty() || !(fontScale > 0.2 && fontScale < 5))
        return usage();
    OsRunLoop::main();
    if (!OsWebView::isAvailable()) {
        std::fprintf(stderr, "folira-reader-probe: no display (run under xvfb-run -a)\n");
        return 1;
    }
    OsLogStore::setStandardErrorLevel(trace ? OsLogLevel::Info : OsLogLevel::Fault);
    std::string error;
    auto book = openBook(bookPath, error);
    if (!book) {
        std::fprintf(stderr, "folira-reader-probe: %s\n", error.c_str());
        return 1;
    }

    auto cacheItem = BEProtocolCacheItem::create();
    cacheItem->setBookID(book->bookID);
    cacheItem->setRootPath(book->root.string() + "/");
    cacheItem->setDocuments(book->documents);

    OsUserDefaults::standardUserDefaults()->setBool(true, "YQT.UseWebViewReusePool");
    auto service = std::make_shared<NonPaginatingService>();
    auto layout = std::make_shared<BookContentLayout>();
    layout->size = { width, height };
    layout->textSize = fontScale;
    if (!font.empty())
        layout->family = font;
    auto styleManager = std::make_shared<ProbeStyleManager>();
    styleManager->family = font;
    auto readingSettings = std::make_shared<ProbeReadingSettings>();
    readingSettings->theme = probeTheme(theme);
    readingSettings->theme.fontFamily = font;
    auto stylesheets = StylesheetProvider::create(nullptr, readingSettings, layout, nullptr, styleManager, nullptr);
    auto stylesheetSet = stylesheets->stylesheetSet();
    auto pool = ContentLoaderViewReusePool::create(BookType::reflowable, service, layout, stylesheets,
        BEContentBlockingRuleRemoteContentBlocked, [] { });
    auto loader = ContentLoader::create(layout, service, stylesheets, pool);

    // Without --chapter, the first chapter that has the page.
    std::vector<int64_t> candidates;
    if (chapter > 0) {
        if (chapter > int64_t(book->spine.size())) {
            std::fprintf(stderr, "folira-reader-probe: the book has %zu chapters\n", book->spine.size());
            return 1;
        }
        candidates.push_back(chapter - 1);
    } else {
        for (int64_t i = 0; i < int64_t(book->spine.size()); ++i)
            candidates.push_back(i);
    }

    for (auto index : candidates) {
        auto entity = book->spine[size_t(index)];
        auto document = std::make_shared<ContentLoaderDocument>();
        document->m_assetID = book->bookID;
        document->m_href = entity->m_href;
        document->m_manifestID = entity->m_id;
        document->m_ordinal = entity->m_ordinal;
        document->m_protocolCacheItem = cacheItem;
        document->m_documentEntity = entity;

        std::optional<ContentLoadingOutcome> outcome;
        loader->load(document, layout, stylesheetSet, styleManager, [&](ContentLoadingOutcome o) { outcome = o; });
        if (!OsRunLoop::main().runUntil([&] { return outcome.has_value(); }, OsSeconds(60))) {
            std::fprintf(stderr, "folira-reader-probe: %s did not load in time\n", entity->m_href.c_str());
            return 1;
        }
        if (auto const* failure = std::get_if<ContentLoadingError>(&*outcome)) {
            std::fprintf(stderr, "folira-reader-probe: %s failed: %s\n", entity->m_href.c_str(), ContentLoadingErrorName(*failure));
            return 1;
        }
        auto web = loader->contentView() ? loader->contentView()->webView() : nullptr;
        if (!web) {
            std::fprintf(stderr, "folira-reader-probe: no web view\n");
            return 1;
        }
        std::optional<int64_t> pages;
        web->updatePageCount([&](OsResult<int64_t> count) { pages = count ? *count : 0; });
        OsRunLoop::main().runUntil([&] { return pages.has_value(); }, OsSeconds(20));
        int64_t count = pages.value_or(0);
        std::printf("chapter %lld %s: %lld pages\n", (long long)(index + 1), entity->m_href.c_str(), (long long)count);
        if (page > count && index != candidates.back())
            continue;
        int64_t target = std::min(page, std::max<int64_t>(1, count));
        double stride = web->pageLength() > 0 ? web->pageLength() + web->gapBetweenPages() : width;
        std::optional<bool> moved;
        loader->move(RelativeValue<DocumentEntityID, OsPoint> { document->documentEntityID(), { stride * double(target - 1), 0 } },
            [&](bool done) { moved = done; });
        OsRunLoop::main().runUntil([&] { return moved.has_value(); }, OsSeconds(20));
        std::optional<bool> painted;
        web->doAfterNextPresentationUpdate([&](OsStatus) { painted = true; });
        OsRunLoop::main().runUntil([&] { return painted.has_value(); }, OsSeconds(10));
        std::optional<OsResult<OsImage>> image;
        loader->takeSnapshot([&](OsResult<OsImage> result) { image = std::move(result); });
        OsRunLoop::main().runUntil([&] { return image.has_value(); }, OsSeconds(20));
        if (!image || !*image) {
            std::fprintf(stderr, "folira-reader-probe: no snapshot\n");
            return 1;
        }
        if (auto status = (*image)->writePNGToFile(png); !status) {
            std::fprintf(stderr, "folira-reader-probe: cannot write %s: %s\n", png.c_str(), status.error().description().c_str());
            return 1;
        }
        std::printf("page %lld of chapter %lld written to %s (state %s)\n", (long long)target, (long long)(index + 1), png.c_str(),
            be_contentViewStateDescriptionForState(int32_t(be_contentViewState(*web))).c_str());
        return 0;
    }
    return 1;
}
