#pragma once

// Generated EPUB 3 files as a collection holds them: zipped, text members
// deflated, with a cover picture (a PNG of noise, stored), an NCX and a
// navigation document, 25 to 55 KB each. The same number always gives the
// same bytes, so runs and peers read identical files.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace BenchBookGenerator {

struct Member {
    std::string name;
    std::string data;
    bool deflate { true };
};

// A small deterministic generator (xorshift), seeded by the book's number.
class Noise {
public:
    explicit Noise(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) { }
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int below(int bound) { return int(next() % uint64_t(bound)); }

private:
    uint64_t m_state;
};

inline std::string rawDeflate(std::string const& data)
{
    z_stream stream {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string zipArchive(std::vector<Member> const& members)
{
    std::string archive;
    std::string directory;
    auto put16 = [](std::string& out, uint16_t value) { out.append({ char(value & 0xff), char(value >> 8) }); };
    auto put32 = [&](std::string& out, uint32_t value) {
        put16(out, uint16_t(value & 0xffff));
        put16(out, uint16_t(value >> 16));
    };
    for (auto const& member : members) {
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<Bytef const*>(member.data.data()), uInt(member.data.size())));
        std::string stored = member.deflate ? rawDeflate(member.data) : member.data;
        uint16_t method = member.deflate ? 8 : 0;
        uint32_t offset = uint32_t(archive.size());
        put32(archive, 0x04034b50);
        put16(archive, 20), put16(archive, 0), put16(archive, method), put16(archive, 0), put16(archive, 0x5821);
        put32(archive, crc), put32(archive, uint32_t(stored.size())), put32(archive, uint32_t(member.data.size()));
        put16(archive, uint16_t(member.name.size())), put16(archive, 0);
        archive += member.name + stored;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, method), put16(directory, 0), put16(directory, 0x5821);
        put32(directory, crc), put32(directory, uint32_t(stored.size())), put32(directory, uint32_t(member.data.size()));
        put16(directory, uint16_t(member.name.size())), put16(directory, 0), put16(directory, 0), put16(directory, 0), put16(directory, 0);
        put32(directory, 0), put32(directory, offset);
        directory += member.name;
    }
    uint32_t directoryOffset = uint32_t(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0), put16(archive, 0), put16(archive, uint16_t(members.size())), put16(archive, uint16_t(members.size()));
    put32(archive, uint32_t(directory.size())), put32(archive, directoryOffset), put16(archive, 0);
    return archive;
}

// A PNG of coloured noise (which does not compress), its rows stored.
inline std::string noisePNG(Noise& noise, int width, int height)
{
    auto be32 = [](std::string& out, uint32_t value) {
        out.append({ char(value >> 24), char((value >> 16) & 0xff), char((value >> 8) & 0xff), char(value & 0xff) });
    };
    auto chunk = [&](std::string& out, char const* type, std::string const& data) {
        be32(out, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, uint32_t(crc32(0, reinterpret_cast<Bytef const*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    be32(header, uint32_t(width));
    be32(header, uint32_t(height));
    header.append({ 8, 2, 0, 0, 0 });
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width * 3; ++x)
            raw += char(noise.next() & 0xff);
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<Bytef const*>(raw.data()), uLong(raw.size()), 1);
    compressed.resize(size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", compressed);
    chunk(png, "IEND", "");
    return png;
}

inline std::string words(Noise& noise, int count)
{
    static char const* const vocabulary[] = { "the", "river", "light", "across", "evening", "silent", "harbour", "letter", "window", "garden",
        "remember", "slowly", "between", "morning", "stone", "voice", "under", "winter", "yellow", "return", "small", "house", "road", "again" };
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += vocabulary[noise.below(int(std::size(vocabulary)))];
    }
    return text;
}

// The members of book `number` (3 to 6 chapters).
inline std::vector<Member> bookMembers(int number)
{
    Noise noise(uint64_t(number) + 1);
    std::string const n = std::to_string(number);
    int const chapters = 3 + noise.below(4);
    std::string manifest, spine, navPoints, navItems;
    std::vector<Member> members;
    members.push_back({ "mimetype", "application/epub+zip", false });
    members.push_back({ "META-INF/container.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
        "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n" });
    for (int c = 1; c <= chapters; ++c) {
        std::string const k = std::to_string(c);
        manifest += "<item id=\"c" + k + "\" href=\"text/chapter" + k + ".xhtml\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"c" + k + "\"/>\n";
        navPoints += "<navPoint id=\"np" + k + "\" playOrder=\"" + k + "\"><navLabel><text>Chapter " + k
            + "</text></navLabel><content src=\"text/chapter" + k + ".xhtml\"/></navPoint>\n";
        navItems += "<li><a href=\"text/chapter" + k + ".xhtml\">Chapter " + k + "</a></li>\n";
        std::string body;
        for (int p = 0, paragraphs = 8 + noise.below(10); p < paragraphs; ++p)
            body += "<p>" + words(noise, 40 + noise.below(60)) + ".</p>\n";
        members.push_back({ "OEBPS/text/chapter" + k + ".xhtml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter " + k
                + "</title><link rel=\"stylesheet\" href=\"../style.css\"/></head><body><h1>Chapter " + k + "</h1>\n" + body + "</body></html>\n" });
    }
    members.push_back({ "OEBPS/style.css", "body { margin: 0 5%; line-height: 1.4 } h1 { text-align: center }\n" });
    members.push_back({ "OEBPS/images/cover.png", noisePNG(noise, 96, 60 + noise.below(100)), false });
    members.push_back({ "OEBPS/content.opf",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"bookid\">\n"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Generated Book " + n + "</dc:title><dc:creator>Writer "
            + std::to_string(number % 997) + "</dc:creator><dc:language>en</dc:language><dc:identifier id=\"bookid\">urn:uuid:6e1c0000-0000-4000-8000-"
            + std::string(12 - std::min<size_t>(12, n.size()), '0') + n + "</dc:identifier>"
            "<meta property=\"dcterms:modified\">2024-01-01T00:00:00Z</meta><meta name=\"cover\" content=\"cover-image\"/></metadata>\n<manifest>\n"
            "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
            "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
            "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n"
            "<item id=\"cover-image\" href=\"images/cover.png\" media-type=\"image/png\" properties=\"cover-image\"/>\n"
            + manifest + "</manifest>\n<spine toc=\"ncx\">\n" + spine + "</spine>\n</package>\n" });
    members.push_back({ "OEBPS/toc.ncx",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
        "<head><meta name=\"dtb:uid\" content=\"" + n + "\"/></head><docTitle><text>Generated Book " + n + "</text></docTitle><navMap>\n"
            + navPoints + "</navMap></ncx>\n" });
    members.push_back({ "OEBPS/nav.xhtml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
        "<head><title>Contents</title></head><body><nav epub:type=\"toc\"><ol>\n" + navItems + "</ol></nav></body></html>\n" });
    return members;
}

inline std::filesystem::path writeBook(std::filesystem::path const& folder, int number)
{
    std::filesystem::create_directories(folder);
    auto path = folder / ("Generated Book " + std::to_string(number) + ".epub");
    std::ofstream(path, std::ios::binary) << zipArchive(bookMembers(number));
    return path;
}

}
