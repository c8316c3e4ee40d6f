#include "RDRootBarItemsProvider.h"

std::optional<std::string> RDRootBarItemsProvider::customCollectionIDFromItemIdentifier(std::string const& identifier)
{
    static constexpr std::string_view prefix = "custom:";
    if (identifier.size() <= prefix.size() || identifier.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return identifier.substr(prefix.size());
}
