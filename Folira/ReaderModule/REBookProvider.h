#pragma once

#include "BookEntityType.h"
#include "OsResult.h"

#include <memory>
#include <vector>

class BookEntity;
class DocumentEntity;
class PhysicalPageEntity;
class PLBookInfo;
class RDDocument;

inline constexpr char const* REBookProviderErrorDomain = "REBookProviderErrorDomain";

enum class REBookProviderError : int64_t {
    // The record has no asset identifier or no book folder: there is nothing to open.
    MissingAssetID = 1,
};

// Builds the reader engine's view of an open book from the plug-in readers'
// book record. Every call reads the record, so it must run on the queue of
// the record's context.
class REBookProvider {
public:
    // A new entity for one opening of the book (a new session identifier each
    // time), with the book's protocol cache item already set.
    static OsResult<std::shared_ptr<BookEntity>> bookEntity(PLBookInfo&);
    // One spine document as the engine sees it.
    static std::shared_ptr<DocumentEntity> documentEntity(RDDocument const&);
    // The table-of-contents entries in their order in the whole table.
    static ChapterEntityList chapterEntities(PLBookInfo const&);
    // The print edition's page markers in page-list order.
    static std::vector<std::shared_ptr<PhysicalPageEntity>> physicalPageEntities(PLBookInfo const&);
};
