#include "BookEntityType.h"

#include "DocumentAnchor.h"
#include "DocumentEntityType.h"

#include <algorithm>

namespace BookEntityTypeDetail {

std::string_view leadingSlashesRemoved(std::string_view s)
{
    while (s.starts_with('/'))
        s.remove_prefix(1);
    return s;
}

std::string_view pathWithoutLeadingSlash(std::string_view s)
{
    if (s.starts_with('/'))
        s.remove_prefix(1);
    return s;
}

} // namespace BookEntityTypeDetail

DocumentEntityList BookEntityType::sortedDocuments() const
{
    DocumentEntityList sorted = documents();
    std::stable_sort(sorted.begin(), sorted.end(), [](auto const& a, auto const& b) { return a->ordinal() < b->ordinal(); });
    return sorted;
}

std::optional<int64_t> BookEntityType::documentIndexForOrdinal(int64_t ordinal) const
{
    auto sorted = sortedDocuments();
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i]->ordinal() == ordinal)
            return int64_t(i);
    }
    return std::nullopt;
}

std::optional<int64_t> BookEntityType::documentOrdinalForIndex(int64_t index) const
{
    auto sorted = sortedDocuments();
    if (index < 0 || uint64_t(index) >= linearDocuments().size() || uint64_t(index) >= sorted.size())
        return std::nullopt;
    return sorted[size_t(index)]->ordinal();
}

bool BookEntityType::hrefReferencesTableOfContents(std::string_view href) const
{
    auto const& toc = tocHref();
    return toc && *toc == BookEntityTypeDetail::leadingSlashesRemoved(href);
}

bool BookEntityType::urlReferencesTableOfContents(OsURL const& url) const
{
    auto const& toc = tocHref();
    return toc && *toc == BookEntityTypeDetail::pathWithoutLeadingSlash(url.path());
}

bool BookEntityType::hrefReferencesNonLinearDocument(std::string_view href) const
{
    std::string documentHref(BookEntityTypeDetail::leadingSlashesRemoved(href));
    if (auto anchor = DocumentAnchor::create(documentHref))
        documentHref = anchor->documentHref();
    auto document = documentFor(documentHref);
    if (!document)
        return false;
    if (document->ordinal() == -1)
        return true;
    return !document->isLinear();
}

bool BookEntityType::urlReferencesNonLinearDocument(OsURL const& url) const
{
    return hrefReferencesNonLinearDocument(url.path());
}
