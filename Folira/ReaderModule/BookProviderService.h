#pragma once

#include "BookProviding.h"
#include "EpubBookParserWrapper.h"

#include <memory>

class PLBookInfo;

// The open book for the reader module's services: the engine's entity of
// this opening, the book record it was made from, and the parser's caches.
class BookProviderService : public BookProviding {
public:
    BookProviderService(std::shared_ptr<BookEntity> bookEntity, std::shared_ptr<PLBookInfo> book, std::shared_ptr<EpubParsing> parser)
        : m_bookEntity(std::move(bookEntity))
        , m_book(std::move(book))
        , m_parser(std::move(parser))
    {
    }

    std::shared_ptr<BookEntity> bookEntity() const override { return m_bookEntity; }
    std::shared_ptr<PLBookInfo> const& book() const { return m_book; }
    std::optional<OsDictionary> cachedTocCfiIdMap() const override;

private:
    std::shared_ptr<BookEntity> m_bookEntity;
    std::shared_ptr<PLBookInfo> m_book;
    std::shared_ptr<EpubParsing> m_parser;
};
