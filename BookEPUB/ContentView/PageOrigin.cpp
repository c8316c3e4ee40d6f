#include "PageOrigin.h"

#include "BookContentLayoutProviding.h"
#include "DocumentPaginationEntity.h"
#include "PagePaginationEntity.h"

std::optional<DocumentRelativePoint> pageOrigin(std::vector<PageLocation> const& locations, DocumentPaginationEntity const& document)
{
    auto& log = ContentLayoutControllerLogger();
    if (locations.empty()) {
        log.error("Cannot determine offset without any page locations");
        return std::nullopt;
    }
    auto const& pages = document.pages();
    std::vector<PageLocation> selected;
    for (auto const& location : locations)
        if (location.documentOrdinal == document.ordinal())
            selected.push_back(location);
    if (!selected.empty()) {
        std::optional<DocumentRelativePoint> choice;
        for (auto const& location : selected) {
            if (location.pageOffset < 0 || size_t(location.pageOffset) >= pages.size() || !pages[size_t(location.pageOffset)])
                continue;
            auto origin = pages[size_t(location.pageOffset)]->pageRect().originCorner();
            if (!choice || origin.value.x < choice->value.x || origin.value.y < choice->value.y)
                choice = origin;
        }
        if (!choice) {
            std::string text = "[";
            for (size_t i = 0; i < locations.size(); ++i)
                text += (i ? ", " : "") + locations[i].description();
            log.error("Unable to find a pageOrigin for pages intersecting locations: {}", text + "]");
        }
        return choice;
    }
    if (pages.empty())
        return std::nullopt;
    auto const& page = document.ordinal() < locations.front().documentOrdinal ? pages.back() : pages.front();
    if (!page)
        return std::nullopt;
    return page->pageRect().originCorner();
}
