#pragma once

#include <string>

// A sender of a search request that carries the text to look for.
class HXIntaroSearchQueryProvider {
public:
    virtual ~HXIntaroSearchQueryProvider() = default;
    virtual std::string intaroSearchQuery() const = 0;
};
