// Writes the seed inputs of every fuzz target into <folder>/<target>/, made
// with the same builders the tests use: EPUB packages and their documents,
// zip archives (plain, ZIP64, with links, lying sizes), property lists, JSON,
// keyed archives, predicates, URLs and CFIs.
#include "OsJSON.h"
#include "OsKeyedArchiver.h"
#include "OsPropertyList.h"
#include "OsTestEpubBuilder.h"
#include "OsTestZipWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::filesystem::path seedsRoot;

void seed(std::string const& target, std::string const& name, std::string_view bytes)
{
    auto folder = seedsRoot / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

void seed(std::string const& target, std::string const& name, OsData const& bytes)
{
    seed(target, name, std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

std::string readWhole(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void packageSeeds()
{
    OsTestEpubBuilder book;
    book.setNcx({ { "One", "chapter1.xhtml", "", "", "n1", { { "One.1", "chapter1.xhtml#s", "", "", "n2", {} } } } },
        { { "1", "chapter1.xhtml#p1", "normal", "1", "p1", {} } });
    book.setNavDocument({ { "One", "chapter1.xhtml", "", "", "", {} } }, { { "1", "chapter1.xhtml#p1", "", "", "", {} } },
        { { "Start", "chapter1.xhtml", "bodymatter", "", "", {} } });
    book.setDisplayOptions({ { "*", { { "specified-fonts", "true" } } }, { "slaten", { { "fixed-layout", "false" } } } });
    book.setEncryption({ { "OEBPS/font.otf", "http://www.idpf.org/2008/embedding" } });
    book.addItem("overlay", "overlay.smil", "application/smil+xml",
        OsTestEpubBuilder::smilDocument({ { "chapter1.xhtml#p1", "audio.mp3", "0:00:01.5", "0:00:03", "par1", "" },
            { "chapter1.xhtml#p2", "audio.mp3", "3s", "4500ms", "par2", "" } }));
    for (auto const& [path, content] : book.files()) {
        std::string name = std::filesystem::path(path).filename().string();
        if (path == "META-INF/container.xml")
            seed("container", "container.xml", content);
        else if (path == book.opfPath())
            seed("package", "content.opf", content);
        else if (name.ends_with(".ncx"))
            seed("ncx", name, content);
        else if (name.ends_with(".smil"))
            seed("smil", name, content);
        else if (path == "META-INF/encryption.xml")
            seed("encryption", name, content);
        else if (name.ends_with("display-options.xml"))
            seed("display_options", name, content);
        else if (name.ends_with(".xhtml"))
            seed(content.find("epub:type=\"toc\"") != std::string::npos ? "nav" : "xml_reader", name, content);
        if (name.ends_with(".xml") || name.ends_with(".opf") || name.ends_with(".xhtml"))
            seed("xml_parser", std::string(1, '\xE0') + name, std::string(1, '\xE0') + content);
    }
    seed("package", "fixed.opf", OsTestEpubBuilder().setVersion("2.0").setPackageAttributes("unique-identifier=\"x\" dir=\"rtl\"").opfXML());

    auto folder = std::filesystem::temp_directory_path() / ("folira-seeds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    book.writeZip(folder / "deflated.epub");
    book.writeZip(folder / "stored.epub", false);
    for (auto name : { "deflated.epub", "stored.epub" }) {
        seed("zip", name, readWhole(folder / name));
        seed("zip_extract", name, readWhole(folder / name));
    }
    std::filesystem::remove_all(folder);
}

void zipSeeds()
{
    OsTestZipWriter links;
    links.addStored("mimetype", "application/epub+zip").addDirectory("OEBPS").addDeflated("OEBPS/a.xhtml", "<p>text</p>");
    links.addSymlink("OEBPS/link.xhtml", "a.xhtml").addSymlink("OEBPS/out", "../../x");
    OsTestZipWriter zip64;
    OsTestZipMember member;
    member.name = "OEBPS/content.opf";
    member.data = OsData(4000, 'a');
    member.zip64 = true;
    zip64.add(member).setZip64EndRecords(true);
    OsTestZipWriter lying;
    OsTestZipMember big = member;
    big.zip64 = false;
    big.uncompressedSize = 1u << 30;
    big.dataDescriptor = true;
    lying.add(big).addStored("..\\evil", "x").setComment("comment").setPrefix(OsData(64, 'S'));
    for (auto const& [name, writer] : { std::pair { "links.zip", &links }, std::pair { "zip64.zip", &zip64 }, std::pair { "lying.zip", &lying } }) {
        seed("zip", name, writer->data());
        seed("zip_extract", name, writer->data());
    }
}

void valueSeeds()
{
    OsValue value = OsDictionary {
        { "Books", OsArray { OsDictionary { { "Path", "Book.epub" }, { "uniqueId", "urn:uuid:1" }, { "importDate", OsDate { 700000000.5 } } } } },
        { "count", 18446744073709551615ull },
        { "ratio", 0.25 },
        { "data", OsData { 0, 1, 2, 255 } },
        { "flag", true },
        { "text", "caf\xC3\xA9 \xF0\x9F\x93\x96" },
    };
    seed("plist", "library.xml", *OsPropertyListSerialize(value, OsPropertyListFormat::XML));
    seed("plist", "library.bplist", *OsPropertyListSerialize(value, OsPropertyListFormat::Binary));
    seed("plist", "array.bplist", *OsPropertyListSerialize(OsArray { 1, -1, 1.5, "a", OsArray {}, OsDictionary {} }, OsPropertyListFormat::Binary));
    seed("json", "library.json", *OsJSONSerialize(OsValue(OsArray { 1, -2, 3.5e300, "\\u00e9\"", nullptr, true })));
    seed("json", "nested.json", std::string_view(R"({"a":[{"b":{"c":[1,2,{"d":"\ud83d\udcd6"}]}}],"e":-0.0,"f":1e-320})"));

    OsArchiveValue::Dictionary dictionary { { "title", OsArchiveValue("Book") }, { "date", OsArchiveValue(OsDate { 1.0 }) },
        { "list", OsArchiveValue(OsArchiveValue::Array { OsArchiveValue(1), OsArchiveValue("x"), OsArchiveValue(OsData { 1, 2 }) }) } };
    if (auto archive = OsKeyedArchiver::archivedDataWithRootObject(OsArchiveValue(dictionary)))
        seed("keyed_unarchiver", "dictionary.bplist", *archive);
    if (auto archive = OsKeyedArchiver::archivedDataWithRootObject(OsArchiveValue(OsURL::fileURL("/tmp/book.epub"))))
        seed("keyed_unarchiver", "url.bplist", *archive);
}

void textSeeds()
{
    char const* predicates[] = {
        "title == 'Book' AND (assetID BEGINSWITH[cd] \"urn\" OR rating > 3)",
        "ANY collections.name IN {'a', 'b'} && NOT (date < $DATE)",
        "%K CONTAINS[c] %@ OR SUBQUERY(items, $x, $x.size > 10).@count > 0",
        "title LIKE '*x?' AND size BETWEEN {1, 5} AND tags.@count == 0 AND TRUEPREDICATE",
    };
    int index = 0;
    for (auto text : predicates)
        seed("predicate", "p" + std::to_string(index++), std::string_view(text));
    char const* urls[] = {
        "https://user:pw@example.com:8080/a/b%20c/../d?q=1&r=%E2%82%AC#frag",
        "file:///home/reader/Books/Some%20Book.epub/",
        "folira://open?assetID=urn:uuid:1234&cfi=epubcfi(/6/4!/4/2:10)",
        "../chapter2.xhtml#p3",
        "mailto:someone@example.com",
    };
    index = 0;
    for (auto text : urls)
        seed("url", "u" + std::to_string(index++), std::string_view(text));
    char const* cfis[] = {
        "epubcfi(/6/4[chap01ref]!/4[body01]/10[para05]/3:10)",
        "epubcfi(/6/2!/4/2/1:0[;s=a^,b])",
        "epubcfi(/6/14[xchap05ref]!/4,/2/1:1,/3:4)",
        "epubcfi(/6/8!/4/2~23202311.125@10:20)",
    };
    index = 0;
    for (auto text : cfis)
        seed("cfi", "c" + std::to_string(index++), std::string_view(text));
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
        return 2;
    }
    seedsRoot = argv[1];
    packageSeeds();
    zipSeeds();
    valueSeeds();
    textSeeds();
    return 0;
}
