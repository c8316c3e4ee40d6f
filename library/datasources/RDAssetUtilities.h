#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Type identifiers of the book kinds the program declares beside the
// platform's own EPUB and PDF types.
inline constexpr char const* kRDUTITypeEPUBFolder = "com.kestrane.folira.epub-folder";
inline constexpr char const* kRDUTITypeVerraEPUB = "com.kestrane.folira.verra-epub";
inline constexpr char const* kRDUTITypeVerra = "com.kestrane.folira.verra";
inline constexpr char const* kRDUTITypeVerraAlternate = "com.kestrane.folira.verra-alternate";
inline constexpr char const* kRDUTITypeVerraJQA = "com.kestrane.folira.verra-jqa";

// Asset content types and their file names and type identifiers.
class RDAssetUtilities {
public:
    // 1 EPUB ("epub"), 3 PDF ("pdf"), 4 rich-book package ("verra"); 0 for
    // anything else. Extensions compare without case.
    static int16_t contentTypeForExtension(std::string const& extension);
    static int16_t contentTypeForPath(std::string const& path);
    static std::optional<std::string> utiTypeForContentType(int16_t contentType);
    // Content types whose books are made of several files (audiobooks).
    static bool isAggregateContentType(int16_t contentType);
    // Declares the program's own book types with the platform (once).
    static void declareDocumentTypes();
};
