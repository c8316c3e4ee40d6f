#pragma once

#include <optional>
#include <string>
#include <string_view>

// An href split into its document path and its optional fragment.
class DocumentAnchor {
public:
    // Splits at every "#", dropping empty pieces: one piece is the document
    // href, two are the document href and the anchor name. No piece, or
    // more than two, is logged (to "PaginatingService.DocumentAnchor") and
    // gives nothing.
    static std::optional<DocumentAnchor> create(std::string_view href);

    std::string const& documentHref() const { return m_documentHref; }
    std::optional<std::string> const& anchorName() const { return m_anchorName; }

private:
    DocumentAnchor(std::string documentHref, std::optional<std::string> anchorName)
        : m_documentHref(std::move(documentHref))
        , m_anchorName(std::move(anchorName))
    {
    }

    std::string m_documentHref;
    std::optional<std::string> m_anchorName;
};
