#pragma once

#include "OsPassthroughSubject.h"

#include <memory>
#include <string>
#include <vector>

// The terms a reader searched for last in a book, newest first, shared by
// every open book.
class SearchRecentsPersisting {
public:
    virtual ~SearchRecentsPersisting() = default;

    // Sends the whole list after every change.
    virtual std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> publisher() const = 0;
    virtual std::vector<std::string> recentSearchTerms() const = 0;
    virtual void add(std::string const& searchTerm) = 0;
    virtual void clearSearchTerms() = 0;
};
