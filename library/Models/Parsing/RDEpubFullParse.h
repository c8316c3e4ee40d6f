#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class OsManagedObject;
class PLBookInfo;
class ZCEpubFolder;
class ZCNavPoint;

// The EPUB full parse: reads a package through the package parser and writes
// everything the readers need into the book record (metadata, paths, one
// document per manifest item with its spine position, contents, landmarks,
// page list, cover, display options, publisher data). Never saves the
// record's context.
class RDEpubFullParse {
public:
    // A complete parse of the record's package, with the parse policy: a
    // record parsed by the current parser, not dirty and not due is left as
    // it is. 0 on success, −1000 without bundle path, −999 for an
    // unsupported encryption, else the package parser's code.
    static int32_t parseBook(PLBookInfo&);
    // The full parse itself.
    static int32_t fullParse(PLBookInfo&);

    static bool isLegalEncryption(std::string const& algorithm);
    static bool isLegalCompression(std::string const& algorithm);

private:
    explicit RDEpubFullParse(PLBookInfo& book) : m_book(book) { }
    int32_t run();
    void fill(ZCEpubFolder&);
    int64_t constructEntity(std::string const& entityName, ZCNavPoint const& node, int64_t order, int64_t indentation,
        std::set<std::string>& anchors, std::vector<std::shared_ptr<OsManagedObject>>& created);
    void constructNavigation(std::string const& entityName, std::shared_ptr<ZCNavPoint> const& root, std::set<std::string>& anchors);
    void constructDocuments(ZCEpubFolder&, std::set<std::string> const& chapters, std::set<std::string> const& landmarks,
        std::set<std::string> const& physicalPages);
    void setKestraneDisplayOptionsFromParser(ZCEpubFolder&);

    PLBookInfo& m_book;
    bool m_illegalEncryption { false };
};
