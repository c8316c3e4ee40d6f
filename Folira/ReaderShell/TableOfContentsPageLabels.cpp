#include "TableOfContentsPageLabels.h"

#include "LocationProviding.h"
#include "OsBundle.h"
#include "PageNumberProviding.h"

#include <cstdint>

namespace {
constexpr int64_t notFound = INT64_MAX;

// Fills the "%@" placeholders in order.
std::string format(std::string pattern, std::initializer_list<std::string> arguments)
{
    auto argument = arguments.begin();
    std::string out;
    for (size_t index = 0; index < pattern.size(); ++index) {
        if (pattern.compare(index, 2, "%@") == 0 && argument != arguments.end()) {
            out += *argument++;
            ++index;
        } else {
            out += pattern[index];
        }
    }
    return out;
}
}

std::string TableOfContentsPageLabels::details() const
{
    auto location = currentLocationProvider.lock();
    auto numbers = pageNumberProvider.lock();
    auto names = menuPageNumberProvider.lock();
    if (!location || !numbers || !names)
        return {};
    int64_t pageNumber = numbers->pageNumber(location->currentLocation());
    if (pageNumber == notFound)
        return {};
    auto pattern = OsBundle::mainBundle()->localizedString("%@ of %@", "");
    return format(pattern, { names->pageName(pageNumber), names->lastPageNumber() });
}

std::string TableOfContentsPageLabels::accessibleDetails() const
{
    return format(OsBundle::mainBundle()->localizedString("Page %@", ""), { details() });
}
