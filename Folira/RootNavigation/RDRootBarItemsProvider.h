#pragma once

#include <optional>
#include <string>

// The root-bar item identifiers of the library's shelves.
struct RDRootBarItemsProvider {
    static constexpr char const* LibraryAllIdentifier = "library";
    static constexpr char const* LibraryBooksIdentifier = "library.books";
    static constexpr char const* LibraryAudiobooksIdentifier = "library.audiobooks";
    static constexpr char const* LibraryPDFIdentifier = "library.pdfs";
    static constexpr char const* LibraryDownloadedIdentifier = "library.downloaded";
    static constexpr char const* LibraryWantToReadIdentifier = "library.wanttoread";
    static constexpr char const* LibraryFinishedIdentifier = "library.finished";
    static constexpr char const* LibraryMySamplesIdentifier = "library.samples";
    static std::string itemIdentifierForCustomCollectionID(std::string const& collectionID) { return "custom:" + collectionID; }
    static std::optional<std::string> customCollectionIDFromItemIdentifier(std::string const& identifier);
};
