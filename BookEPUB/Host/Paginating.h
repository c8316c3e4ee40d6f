#pragma once

#include "OsPublisher.h"

#include <memory>

class BookPaginationEntity;

// The pagination of an open book, as far as the reader's settings read it.
class Paginating {
public:
    virtual ~Paginating() = default;
    virtual std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const = 0;
    virtual bool isPaginationComplete() const = 0;
    // The completion flag on every change.
    virtual OsPublisher<bool> paginationComplete() const = 0;
};
