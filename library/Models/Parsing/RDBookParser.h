#pragma once

#include <cstdint>
#include <memory>
#include <string>

class PLBookInfo;

// Result codes of the book parsers (0 is success).
enum : int32_t {
    RDBookParserNotAPDF = -1,
    RDBookParserNoParser = -2,
    RDBookParserIllegalEncryption = -999,
    RDBookParserNoBundlePath = -1000,
};

// Fills one book record from the book's file. The front end picks the parser
// for the record's content type; the record store is its only caller and
// saves the record's context afterwards (a parser never does).
class ZCPackageFiles;

class RDBookParser {
public:
    virtual ~RDBookParser() = default;

    // The parser for the record's content type: EPUB (0) gets the EPUB
    // parser; a book of another plug-in (3) and a PDF (2, whose parser comes
    // with the PDF reader) get none, an unknown type none after a log line.
    static std::unique_ptr<RDBookParser> parserForBook(std::shared_ptr<PLBookInfo> const&);
    // The same, reading the package's own files from `files` (a book still
    // in its archive) rather than from the book's folder.
    static std::unique_ptr<RDBookParser> parserForBook(std::shared_ptr<PLBookInfo> const&, std::shared_ptr<ZCPackageFiles const> files);
    // Whether the file at the path is a book this front end can parse.
    static bool canParse(std::string const& path);

    std::shared_ptr<PLBookInfo> const& book() const { return m_book; }
    // The base class has nothing to parse with.
    virtual int32_t parse(bool skipAll) { (void)skipAll; return RDBookParserNoParser; }
    int32_t parse() { return parse(false); }
    // Whether the last parse listed a spine item more than once.
    virtual bool foundDuplicateSpineEntries() const { return false; }

    explicit RDBookParser(std::shared_ptr<PLBookInfo> book) : m_book(std::move(book)) { }

private:
    std::shared_ptr<PLBookInfo> m_book;
};
