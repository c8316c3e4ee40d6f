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
#include "BenchBookGenerator.h"
#include "OsURL.h"
#include "OsZipArchive.h"
#include "PLEpubInfoSource.h"
#include "ZCEpubFolder.h"
#include "ZCPackageFiles.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>
#include <filesystem>
#include <fstream>
#include <optional>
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


// Zipped books, as people have them: the floor inflates the container,
// package document, NCX and navigation document out of each archive and
// hands them to libxml2; the record run turns each archive into a book
// record the way the library does. The run reports its time over the floor's,
// both measured in the same iteration.
namespace EpubParseBench {

struct ZippedBook {
    std::filesystem::path path;
    std::string assetID;
};

std::vector<ZippedBook> const& zippedBooks()
{
    static std::vector<ZippedBook> books = [] {
        registeredURLs(); // the device folder and the library manager
        auto root = packageFolders().front().parent_path() / "zipped";
        std::vector<ZippedBook> result;
        for (int i = 0; i < packageCount; ++i)
            result.push_back({ BenchBookGenerator::writeBook(root, i), "BENCHZIP" + std::to_string(i) });
        return result;
    }();
    return books;
}

uint16_t le16(unsigned char const* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(unsigned char const* p) { return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16; }

// The floor's own minimal archive reader: the central directory, then each
// wanted member inflated into `out`.
bool inflateMember(std::string const& archive, std::string_view wanted, std::string& out)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(archive.data());
    size_t end = archive.size() >= 22 ? archive.size() - 22 : 0;
    while (end > 0 && le32(bytes + end) != 0x06054b50)
        --end;
    if (le32(bytes + end) != 0x06054b50)
        return false;
    size_t at = le32(bytes + end + 16);
    for (uint16_t count = le16(bytes + end + 10); count > 0 && at + 46 <= archive.size(); --count) {
        uint16_t method = le16(bytes + at + 10);
        uint32_t compressed = le32(bytes + at + 20), size = le32(bytes + at + 24);
        uint16_t nameLength = le16(bytes + at + 28), extra = le16(bytes + at + 30), comment = le16(bytes + at + 32);
        uint32_t local = le32(bytes + at + 42);
        std::string_view name(archive.data() + at + 46, nameLength);
        at += 46 + nameLength + extra + comment;
        if (name != wanted)
            continue;
        size_t data = local + 30 + le16(bytes + local + 26) + le16(bytes + local + 28);
        out.resize(size);
        if (method == 0) {
            std::memcpy(out.data(), archive.data() + data, size);
            return true;
        }
        z_stream stream {};
        inflateInit2(&stream, -15);
        stream.next_in = const_cast<Bytef*>(bytes + data);
        stream.avail_in = compressed;
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = size;
        int status = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        return status == Z_STREAM_END;
    }
    return false;
}

int parseZippedPackageFilesWithLibxml2(std::filesystem::path const& path)
{
    static xmlSAXHandler handler = [] {
        xmlSAXHandler h {};
        h.initialized = XML_SAX2_MAGIC;
        return h;
    }();
    static char const* const members[] = { "META-INF/container.xml", "OEBPS/content.opf", "OEBPS/toc.ncx", "OEBPS/nav.xhtml" };
    std::string archive;
    if (!readWholeFile(path, archive))
        return 0;
    int parsed = 0;
    std::string bytes;
    for (char const* member : members) {
        if (!inflateMember(archive, member, bytes))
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

// The package files of one zipped book, as an import reads them: straight
// from the archive, for the folder the book is to be unpacked into
// (unpacking the rest is the import benchmark's business).
std::optional<PLEpubInfoSource::BookFile> zippedBookFile(ZippedBook const& book, std::filesystem::path const& unpackRoot)
{
    auto archive = OsZipArchive::open(book.path.string());
    if (!archive)
        return std::nullopt;
    auto folder = unpackRoot / book.path.filename();
    auto url = OsURL::fileURL(folder.string(), true);
    AssetEngine::sharedInstance()->libraryMgr()->setAssetIDForAssetAtURL(book.assetID, url);
    return PLEpubInfoSource::BookFile { url, std::make_shared<ZCPackageArchiveFiles>(*archive, folder.string()) };
}

// Turns every zipped book into a record of a new store, one at a time or in
// one batch; answers the failures.
int zippedBooksIntoRecords(std::vector<ZippedBook> const& books, std::filesystem::path const& unpackRoot, bool batched)
{
    auto source = newStore();
    auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
    int failures = 0;
    std::vector<PLEpubInfoSource::BookFile> files;
    for (auto const& book : books) {
        auto file = zippedBookFile(book, unpackRoot);
        if (!file) {
            ++failures;
            continue;
        }
        if (batched) {
            files.push_back(std::move(*file));
            continue;
        }
        auto record = source->bookInfoForURL(file->url, file->files, context);
        failures += !record || !*record;
    }
    for (auto const& record : source->bookInfosForBookFiles(files, context))
        failures += !record || !*record;
    return failures;
}

} // namespace EpubParseBench

// Each iteration times the floor and the record run over the same books;
// the counter is the record time over the floor's. `batched`: the records are
// written many to a transaction, as an import of many books writes them.
static void BM_ZippedPackagesIntoRecords(benchmark::State& state, bool batched)
{
    using Clock = std::chrono::steady_clock;
    auto const& books = EpubParseBench::zippedBooks();
    auto unpackRoot = books.front().path.parent_path().parent_path() / "unpacked";
    int failures = 0;
    double floorSeconds = 0;
    double recordSeconds = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(unpackRoot);
        auto floorStart = Clock::now();
        for (auto const& book : books)
            failures += EpubParseBench::parseZippedPackageFilesWithLibxml2(book.path) != 4;
        floorSeconds += std::chrono::duration<double>(Clock::now() - floorStart).count();
        auto recordStart = Clock::now();
        failures += EpubParseBench::zippedBooksIntoRecords(books, unpackRoot, batched);
        double seconds = std::chrono::duration<double>(Clock::now() - recordStart).count();
        recordSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(unpackRoot);
    if (failures)
        state.SkipWithError("a zipped book did not become a record");
    state.counters["floor_ms"] = floorSeconds * 1000 / double(state.iterations());
    state.counters["records_vs_floor"] = recordSeconds / floorSeconds;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(books.size()));
}
BENCHMARK_CAPTURE(BM_ZippedPackagesIntoRecords, OneAtATime, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ZippedPackagesIntoRecords, Batched, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
