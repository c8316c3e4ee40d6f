// Links: folira_platform
// Extracting an EPUB-sized archive with OsZipArchive beside the unzip tool
// on the same file, and reading a deflated member by consecutive ranges.
//
// The archive (about 20 MB) is made once per run with the zip tool: a stored
// "mimetype" first, two hundred deflated XHTML chapters of varied text and
// stored images of random bytes, as EPUB packages are laid out.

#include "OsZipArchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace BenchZipDetail {

struct Fixture {
    fs::path root;
    fs::path archive;

    Fixture()
    {
        char pattern[] = "/tmp/folira-bench-zip-XXXXXX";
        root = mkdtemp(pattern);
        fs::path source = root / "source";
        fs::create_directories(source / "META-INF");
        fs::create_directories(source / "OEBPS/text");
        fs::create_directories(source / "OEBPS/images");
        std::ofstream(source / "mimetype", std::ios::binary) << "application/epub+zip";
        std::ofstream(source / "META-INF/container.xml")
            << "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
               "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";

        std::mt19937 random(2024);
        // Words of random letters: text that deflates about as well as prose.
        std::vector<std::string> words;
        for (int i = 0; i < 5000; ++i) {
            std::string word;
            int length = 2 + int(random() % 9);
            for (int k = 0; k < length; ++k)
                word += char('a' + random() % 26);
            words.push_back(word);
        }
        for (int chapter = 0; chapter < 200; ++chapter) {
            std::ofstream out(source / "OEBPS/text" / ("chapter" + std::to_string(chapter) + ".xhtml"));
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter "
                << chapter << "</title></head><body>\n";
            size_t written = 0;
            while (written < 100'000) {
                std::string paragraph = "<p>";
                for (int w = 0; w < 60; ++w)
                    paragraph += words[random() % words.size()] + (w % 12 == 11 ? ". " : " ");
                paragraph += "</p>\n";
                out << paragraph;
                written += paragraph.size();
            }
            out << "</body></html>\n";
        }
        for (int image = 0; image < 40; ++image) {
            std::ofstream out(source / "OEBPS/images" / ("image" + std::to_string(image) + ".jpg"), std::ios::binary);
            std::string bytes(250'000, '\0');
            for (auto& b : bytes)
                b = char(random());
            out << bytes;
        }

        archive = root / "book.epub";
        std::string command = "cd '" + source.string() + "' && zip -q -X -0 '" + archive.string() + "' mimetype && zip -q -X -r -n .jpg '"
            + archive.string() + "' META-INF OEBPS";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "bench_zip: the zip tool could not build the archive\n");
            std::exit(1);
        }
        fs::remove_all(source);
    }

    ~Fixture()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void reportSizes(benchmark::State& state)
{
    state.counters["archive_MB"] = double(fs::file_size(fixture().archive)) / 1e6;
}

} // namespace BenchZipDetail

static void BM_OsZipArchiveExtract(benchmark::State& state)
{
    auto& fixture = BenchZipDetail::fixture();
    auto destination = fixture.root / "extracted-os";
    OsZipArchive::ExtractOptions options;
    options.synchronize = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        state.ResumeTiming();
        auto archive = OsZipArchive::open(fixture.archive.string());
        if (!archive) {
            state.SkipWithError(archive.error().description().c_str());
            break;
        }
        auto status = (*archive)->extractToDirectory(destination.string(), options);
        if (!status) {
            state.SkipWithError(status.error().description().c_str());
            break;
        }
    }
    BenchZipDetail::reportSizes(state);
}
BENCHMARK(BM_OsZipArchiveExtract)->Arg(0)->Arg(1)->ArgName("synchronize")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

static void BM_UnzipToolExtract(benchmark::State& state)
{
    auto& fixture = BenchZipDetail::fixture();
    auto destination = fixture.root / "extracted-unzip";
    std::string command = "unzip -q -o '" + fixture.archive.string() + "' -d '" + destination.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
    BenchZipDetail::reportSizes(state);
}
BENCHMARK(BM_UnzipToolExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A 100 kB chapter read in 4 kB ranges, in order, as a paging reader asks.
static void BM_OsZipArchiveSequentialRanges(benchmark::State& state)
{
    auto& fixture = BenchZipDetail::fixture();
    auto archive = *OsZipArchive::open(fixture.archive.string());
    auto const* entry = archive->entryNamed("OEBPS/text/chapter7.xhtml");
    if (!entry) {
        state.SkipWithError("no chapter7.xhtml");
        return;
    }
    for (auto _ : state) {
        for (uint64_t offset = 0; offset < entry->uncompressedSize; offset += 4096) {
            auto range = archive->readRange(*entry, offset, 4096);
            benchmark::DoNotOptimize(range);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entry->uncompressedSize));
}
BENCHMARK(BM_OsZipArchiveSequentialRanges)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
