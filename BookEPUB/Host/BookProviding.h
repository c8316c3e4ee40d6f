#pragma once

#include "OsValue.h"

#include <memory>
#include <optional>

class BookEntity;

// The open book as the reader engine sees it.
class BookProviding {
public:
    virtual ~BookProviding() = default;
    virtual std::shared_ptr<BookEntity> bookEntity() const = 0;
    // The table-of-contents targets of the book (CFI → element identifier),
    // as the package parser cached them; nothing when none are known.
    virtual std::optional<OsDictionary> cachedTocCfiIdMap() const { return std::nullopt; }
    // Whether copied text carries a citation.
    virtual bool areCitationsAllowed() const { return false; }
};
