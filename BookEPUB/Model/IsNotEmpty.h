#pragma once

#include <ranges>

// The negation of emptiness, for every collection of the engine.
template<class Collection> bool isNotEmpty(Collection const& collection)
{
    return !std::ranges::empty(collection);
}
