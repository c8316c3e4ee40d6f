#pragma once

#include <memory>

class BookEntity;

// The open book as the reader engine sees it.
class BookProviding {
public:
    virtual ~BookProviding() = default;
    virtual std::shared_ptr<BookEntity> bookEntity() const = 0;
};
