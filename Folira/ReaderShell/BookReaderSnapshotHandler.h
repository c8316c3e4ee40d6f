#pragma once

#include "OsObject.h"

#include <memory>

// Adopted by the reader's presenter.
class BookReaderSnapshotHandlingDelegate {
public:
    virtual ~BookReaderSnapshotHandlingDelegate() = default;
};

class BookReaderSnapshotHandling {
public:
    virtual ~BookReaderSnapshotHandling() = default;
    virtual std::shared_ptr<BookReaderSnapshotHandlingDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<BookReaderSnapshotHandlingDelegate>) = 0;
    // Whether the book is open only so that the shell can take its picture.
    virtual bool isAssetSnapshotEnabled() const = 0;
    virtual void setIsAssetSnapshotEnabled(bool) = 0;
};

// Starts with no delegate and snapshots off.
class BookReaderSnapshotHandler : public OsObject, public BookReaderSnapshotHandling {
public:
    BookReaderSnapshotHandler() = default;
    std::shared_ptr<BookReaderSnapshotHandlingDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<BookReaderSnapshotHandlingDelegate> delegate) override { m_delegate = std::move(delegate); }
    bool isAssetSnapshotEnabled() const override { return m_isAssetSnapshotEnabled; }
    void setIsAssetSnapshotEnabled(bool enabled) override { m_isAssetSnapshotEnabled = enabled; }
    std::string className() const override { return "Folira.BookReaderSnapshotHandler"; }

private:
    std::weak_ptr<BookReaderSnapshotHandlingDelegate> m_delegate;
    bool m_isAssetSnapshotEnabled { false };
};
