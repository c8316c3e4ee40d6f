#pragma once

#include "OsResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The readable text of one spine document (its body, without scripts and
// styles) with what is needed to name any stretch of it by a CFI, read from
// the document's file without showing it.
class BookSearchText {
public:
    // One text node: where its text lies in `text`, its CFI path from the
    // document element (e.g. "/4/2[intro]/1") and the run text before it.
    struct Node {
        size_t start { 0 };
        size_t length { 0 };
        std::string path;
        size_t runOffset { 0 };
    };
    struct Match {
        size_t location { 0 };  // UTF-16 units in text
        size_t length { 0 };
    };

    // XHTML bytes in; a document that is not well-formed is refused.
    static OsResult<BookSearchText> make(std::string const& xhtml);

    std::u16string const& text() const { return m_text; }
    std::vector<Node> const& nodes() const { return m_nodes; }

    // Every occurrence of the term, ignoring letter case, in text order; a
    // match never overlaps the one before.
    std::vector<Match> find(std::u16string const& foldedTerm) const;
    // The range CFI of a match: "epubcfi(<package steps>!<common>,<start>,<end>)".
    std::optional<std::string> rangeCFI(Match const&, std::string const& packageSteps) const;
    // The text around a match, white space collapsed and cut at word
    // boundaries, with where the match lies in it (UTF-16 units).
    std::pair<std::string, Match> passage(Match const&, size_t before = 60, size_t after = 100) const;

private:
    std::u16string m_text;
    std::u16string m_folded;
    std::vector<Node> m_nodes;
};

// "/6/<2(spine+1)>/<2(ordinal+1)>[manifest id]": the steps to a spine
// document, as the engine's page scripts write them.
std::string BookSearchPackageSteps(uint64_t spineIndexInPackage, int64_t ordinal, std::string const& manifestID);
