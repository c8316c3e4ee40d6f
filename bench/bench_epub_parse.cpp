// Links: folira_bookrecord
// Parsing 1,000 generated EPUB packages (three chapters each, with an NCX and
// a navigation document) from unpacked folders.
//
// The floor reads the same package files (container, package document, NCX,
// navigation document) and hands each to libxml2's SAX parser with no
// callbacks, doing nothing else. The package-reader run does the full
// package parse of every book. The record half (parsing the same packages
// into book records) is added beside them and compares with the same floor.
#include "AssetEngineLibraryMgr.h"
#include "OsURL.h"
#include "PLEpubInfoSource.h"
#include "ZCEpubFolder.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace EpubParseBench {

constexpr int packageCount = 1000;
constexpr int chapterCount = 3;

void writeFile(std::filesystem::path const& path, std::string const& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string chapterFile(int i)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter "
        + std::to_string(i) + "</title></head><body><h1>Chapter " + std::to_string(i) + "</h1><p>Text.</p></body></html>\n";
}

void writePackage(std::filesystem::path const& folder, int book)
{
    writeFile(folder / "mimetype", "application/epub+zip");
    writeFile(folder / "META-INF/container.xml",
        "<?xml version=\"1.0\"?>\n<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
        "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n");
    std::string manifest, spine, navPoints, navItems;
    for (int c = 1; c <= chapterCount; ++c) {
        std::string n = std::to_string(c);
        manifest += "<item id=\"c" + n + "\" href=\"chapter" + n + ".xhtml\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"c" + n + "\"/>\n";
        navPoints += "<navPoint id=\"np" + n + "\" playOrder=\"" + n + "\"><navLabel><text>Chapter " + n
            + "</text></navLabel><content src=\"chapter" + n + ".xhtml\"/></navPoint>\n";
        navItems += "<li><a href=\"chapter" + n + ".xhtml\">Chapter " + n + "</a></li>\n";
        writeFile(folder / ("OEBPS/chapter" + n + ".xhtml"), chapterFile(c));
    }
    writeFile(folder / "OEBPS/content.opf",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Book " + std::to_string(book)
            + "</dc:title><dc:creator>Author</dc:creator><dc:language>en</dc:language>"
              "<dc:identifier id=\"id\">urn:uuid:00000000-0000-0000-0000-"
            + std::to_string(100000000000 + book) + "</dc:identifier>"
              "<meta property=\"dcterms:modified\">2024-01-01T00:00:00Z</meta></metadata>\n<manifest>\n"
              "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
              "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
            + manifest + "</manifest>\n<spine toc=\"ncx\">\n" + spine + "</spine>\n</package>\n");
    writeFile(folder / "OEBPS/toc.ncx",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
        "<head><meta name=\"dtb:uid\" content=\"x\"/></head><docTitle><text>Book</text></docTitle><navMap>\n"
            + navPoints + "</navMap></ncx>\n");
    writeFile(folder / "OEBPS/nav.xhtml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
        "<head><title>Contents</title></head><body><nav epub:type=\"toc\"><ol>\n"
            + navItems + "</ol></nav></body></html>\n");
}

// The generated corpus: written once per process, removed at exit.
std::vector<std::filesystem::path> const& packageFolders()
{
    static std::vector<std::filesystem::path> folders = [] {
        auto root = std::filesystem::temp_directory_path() / ("folira-bench-epub-" + std::to_string(::getpid()));
        std::vector<std::filesystem::path> result;
        for (int i = 0; i < packageCount; ++i) {
            auto folder = root / ("book" + std::to_string(i));
            writePackage(folder, i);
            result.push_back(folder);
        }
        static struct Cleanup {
            std::filesystem::path root;
            ~Cleanup()
            {
                std::error_code error;
                std::filesystem::remove_all(root, error);
            }
        } cleanup { root };
        return result;
    }();
    return folders;
}

bool readWholeFile(std::filesystem::path const& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The floor: read the container, package document, NCX and navigation
// document of one unpacked package and parse each with libxml2 (SAX, no
// callbacks, no network, no entity loading). Answers the number of files
// parsed without error.
int parsePackageFilesWithLibxml2(std::filesystem::path const& folder)
{
    static xmlSAXHandler handler = [] {
        xmlSAXHandler h {};
        h.initialized = XML_SAX2_MAGIC;
        return h;
    }();
    static char const* const files[] = { "META-INF/container.xml", "OEBPS/content.opf", "OEBPS/toc.ncx", "OEBPS/nav.xhtml" };
    int parsed = 0;
    std::string bytes;
    for (char const* name : files) {
        if (!readWholeFile(folder / name, bytes))
            continue;
        xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
        xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        int error = xmlParseChunk(context, bytes.data(), int(bytes.size()), 1);
        if (error == 0 && context->wellFormed)
            ++parsed;
        xmlFreeParserCtxt(context);
    }
    return parsed;
}

} // namespace EpubParseBench

static void BM_EpubPackageFilesFloor(benchmark::State& state)
{
    auto const& folders = EpubParseBench::packageFolders();
    int failures = 0;
    for (auto _ : state) {
        for (auto const& folder : folders)
            failures += EpubParseBench::parsePackageFilesWithLibxml2(folder) != 4;
    }
    if (failures)
        state.SkipWithError("floor failed to parse a package");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(folders.size()));
}
BENCHMARK(BM_EpubPackageFilesFloor)->Unit(benchmark::kMillisecond);

static void BM_EpubPackageReader(benchmark::State& state)
{
    auto const& folders = EpubParseBench::packageFolders();
    int failures = 0;
    for (auto _ : state) {
        for (auto const& folder : folders) {
            auto epub = ZCEpubFolder::create(folder.string(), folder.string());
            failures += epub->parse(0) != 0 || epub->countDocumentsInReadingOrder() != EpubParseBench::chapterCount;
            benchmark::DoNotOptimize(epub);
        }
    }
    if (failures)
        state.SkipWithError("package reader failed on a package");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(folders.size()));
}
BENCHMARK(BM_EpubPackageReader)->Unit(benchmark::kMillisecond);

// The record half: each iteration parses every package into a book record of
// a new, empty store (a store that already holds the records would only look
// them up), once a book at a time as a reader opening books does, and once
// through the batch entry point that a library build uses.
namespace EpubParseBench {

std::vector<OsURL> const& registeredURLs()
{
    static std::vector<OsURL> urls = [] {
        auto const& folders = packageFolders();
        // Stores go to a device folder of their own, never the user's.
        auto home = folders.front().parent_path() / "home";
        std::filesystem::create_directories(home);
        ::setenv("FOLIRA_HOME", home.c_str(), 1);
        auto manager = AssetEngineLibraryMgr::create();
        AssetEngine::sharedInstance()->setLibraryMgr(manager);
        std::vector<OsURL> result;
        for (size_t i = 0; i < folders.size(); ++i) {
            result.push_back(OsURL::fileURL(folders[i].string()));
            manager->setAssetIDForAssetAtURL("BENCH" + std::to_string(i), result.back());
        }
        return result;
    }();
    return urls;
}

std::shared_ptr<PLEpubInfoSource> newStore()
{
    static int run = 0;
    return PLEpubInfoSource::create("Bench" + std::to_string(::getpid()) + "-" + std::to_string(run++));
}

} // namespace EpubParseBench

static void BM_EpubPackagesIntoRecords(benchmark::State& state)
{
    auto const& urls = EpubParseBench::registeredURLs();
    int failures = 0;
    for (auto _ : state) {
        auto source = EpubParseBench::newStore();
        auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
        for (auto const& url : urls) {
            auto book = source->bookInfoForURL(url, context);
            failures += !book || !*book;
        }
    }
    if (failures)
        state.SkipWithError("a package did not become a record");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(urls.size()));
}
BENCHMARK(BM_EpubPackagesIntoRecords)->Unit(benchmark::kMillisecond);

static void BM_EpubPackagesIntoRecordsBatched(benchmark::State& state)
{
    auto const& urls = EpubParseBench::registeredURLs();
    int failures = 0;
    for (auto _ : state) {
        auto source = EpubParseBench::newStore();
        auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
        for (auto const& book : source->bookInfosForURLs(urls, context))
            failures += !book || !*book;
    }
    if (failures)
        state.SkipWithError("a package did not become a record");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(urls.size()));
}
BENCHMARK(BM_EpubPackagesIntoRecordsBatched)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
