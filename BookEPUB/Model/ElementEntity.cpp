#include "ElementEntity.h"

std::optional<int64_t> ElementEntity::startingPageOffset() const
{
    auto const& offsets = pageOffsets();
    if (offsets.empty())
        return std::nullopt;
    return *offsets.begin();
}
