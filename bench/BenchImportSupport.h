#pragma once

// Builds a library by importing generated EPUB files one after another,
// through the program's own library build and import coordinator. Shared by
// the import and launch benchmarks.
#include "RDAppImportCoordinator.h"
#include "RDLibrary.h"
#include "RDLibraryBuild.h"

#include "OsDispatch.h"
#include "OsRunLoop.h"

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace BenchImportSupport {
// A stored (uncompressed) zip archive, "mimetype" first, as EPUB wants.
inline void writeStoredZip(std::filesystem::path const& path, std::vector<std::pair<std::string, std::string>> const& members)
{
    std::string archive;
    std::string directory;
    auto put16 = [](std::string& out, uint16_t value) { out.append({ char(value & 0xff), char(value >> 8) }); };
    auto put32 = [&](std::string& out, uint32_t value) {
        put16(out, uint16_t(value & 0xffff));
        put16(out, uint16_t(value >> 16));
    };
    for (auto const& [name, data] : members) {
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<Bytef const*>(data.data()), uInt(data.size())));
        uint32_t offset = uint32_t(archive.size());
        put32(archive, 0x04034b50);
        put16(archive, 20), put16(archive, 0), put16(archive, 0), put16(archive, 0), put16(archive, 0);
        put32(archive, crc), put32(archive, uint32_t(data.size())), put32(archive, uint32_t(data.size()));
        put16(archive, uint16_t(name.size())), put16(archive, 0);
        archive += name + data;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, 0), put16(directory, 0), put16(directory, 0);
        put32(directory, crc), put32(directory, uint32_t(data.size())), put32(directory, uint32_t(data.size()));
        put16(directory, uint16_t(name.size())), put16(directory, 0), put16(directory, 0), put16(directory, 0), put16(directory, 0);
        put32(directory, 0), put32(directory, offset);
        directory += name;
    }
    uint32_t directoryOffset = uint32_t(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0), put16(archive, 0), put16(archive, uint16_t(members.size())), put16(archive, uint16_t(members.size()));
    put32(archive, uint32_t(directory.size())), put32(archive, directoryOffset), put16(archive, 0);
    std::ofstream(path, std::ios::binary) << archive;
}

inline std::filesystem::path writeBook(std::filesystem::path const& folder, int number)
{
    std::string n = std::to_string(number);
    auto path = folder / ("Book " + n + ".epub");
    writeStoredZip(path,
        {
            { "mimetype", "application/epub+zip" },
            { "META-INF/container.xml",
                "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>" },
            { "OEBPS/content.opf",
                "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">"
                "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Book " + n + "</dc:title><dc:creator>Writer " + n
                    + "</dc:creator><dc:language>en</dc:language><dc:identifier id=\"id\">urn:uuid:bench-" + n + "</dc:identifier></metadata>"
                      "<manifest><item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
                      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/></manifest>"
                      "<spine><itemref idref=\"c1\"/></spine></package>" },
            { "OEBPS/c1.xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head><body><p>Chapter of book " + n + "</p></body></html>" },
            { "OEBPS/nav.xhtml",
                "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>n</title></head>"
                "<body><nav epub:type=\"toc\"><ol><li><a href=\"c1.xhtml\">One</a></li></ol></nav></body></html>" },
        });
    return path;
}

// Imports `count` generated books into the library of the device folder
// FOLIRA_HOME names (set before the first platform call), one after
// another; answers each import's duration in seconds (negative: failed).
inline std::vector<double> importBooks(std::filesystem::path const& sourceFolder, int count)
{
    std::filesystem::create_directories(sourceFolder);
    auto build = RDLibraryBuild::run();
    auto coordinator = RDAppImportCoordinator::create();
    coordinator->setLibrary(build.library);
    bool loaded = false;
    build.library->performWhenLoaded([&] { loaded = true; });
    OsRunLoop::main().runUntil([&] { return loaded; }, std::chrono::seconds(60));
    std::vector<double> durations;
    for (int number = 1; number <= count; ++number) {
        auto path = writeBook(sourceFolder, number);
        bool done = false;
        bool succeeded = false;
        auto start = std::chrono::steady_clock::now();
        coordinator->importBookFromURL(OsURL::fileURL(path.string()), false, false, false, false, nullptr,
            [&](std::optional<RDLibraryAsset> result) {
                done = true;
                succeeded = result.has_value();
            });
        OsRunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(60));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        durations.push_back(succeeded ? seconds : -1);
        std::filesystem::remove(path);
    }
    return durations;
}
}
