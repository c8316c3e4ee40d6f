#include "DocumentAnchor.h"

#include "OsLog.h"

#include <vector>

namespace DocumentAnchorDetail {

OsLog const& anchorLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "PaginatingService.DocumentAnchor");
    return log;
}

} // namespace DocumentAnchorDetail

std::optional<DocumentAnchor> DocumentAnchor::create(std::string_view href)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= href.size()) {
        size_t hash = href.find('#', start);
        if (hash == std::string_view::npos)
            hash = href.size();
        if (hash > start)
            pieces.push_back(href.substr(start, hash - start));
        start = hash + 1;
    }
    switch (pieces.size()) {
    case 0:
        DocumentAnchorDetail::anchorLog().error("No document href in href '{}'", OsPrivate(std::string(href)));
        return std::nullopt;
    case 1:
        return DocumentAnchor(std::string(pieces[0]), std::nullopt);
    case 2:
        return DocumentAnchor(std::string(pieces[0]), std::string(pieces[1]));
    default:
        DocumentAnchorDetail::anchorLog().error("Invalid amount of components in href '{}'", OsPrivate(std::string(href)));
        return std::nullopt;
    }
}
