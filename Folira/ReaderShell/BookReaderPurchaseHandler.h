#pragma once

#include "OsObject.h"

#include <memory>

class BookReaderPurchaseHandlingDelegate {
public:
    virtual ~BookReaderPurchaseHandlingDelegate() = default;
};

class BookReaderPurchaseHandling {
public:
    virtual ~BookReaderPurchaseHandling() = default;
    virtual std::shared_ptr<BookReaderPurchaseHandlingDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<BookReaderPurchaseHandlingDelegate>) = 0;
};

// The reader's purchases; its delegate is the reader's data manager. It
// starts without one.
class BookReaderPurchaseHandler : public OsObject, public BookReaderPurchaseHandling {
public:
    BookReaderPurchaseHandler() = default;
    std::shared_ptr<BookReaderPurchaseHandlingDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<BookReaderPurchaseHandlingDelegate> delegate) override { m_delegate = std::move(delegate); }
    std::string className() const override { return "Folira.BookReaderPurchaseHandler"; }

private:
    std::weak_ptr<BookReaderPurchaseHandlingDelegate> m_delegate;
};
